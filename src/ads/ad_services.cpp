/*
 * Puts the settings, analytics and ad objects into a world, adding only those it lacks. The scene
 * is searched first, and each missing service gets its own object under a new "Services" root,
 * which is created even when nothing is missing. The parts of the AdServices set are moved into
 * the new components; those for a service already present are dropped with the set. Rewards earned
 * from videos are routed from the ads manager to InitScript.
 */
#include "ads/ad_services.h"

#include "ads/ads_manager.h"
#include "ads/remote_settings.h"
#include "profile/init_script.h"

namespace bloom {

namespace {

// Which of the run-long services the scene already has, found in one walk of the whole
// scene (inactive objects included).
struct ServicesPresent {
    bool settings = false, analytics = false, ads = false;
    bool all() const { return settings && analytics && ads; }
};

// Walks depth first, an object's own components before its children. Results only ever turn from
// false to true, and the check before each child ends the walk at every level once all three are
// found.
void LookForServices(const engine::GameObject& object, ServicesPresent& found) {
    for (auto& c : object.components()) {
        found.settings = found.settings || engine::ComponentAs<RemoteSettings>(c.get());
        found.analytics = found.analytics || engine::ComponentAs<AnalyticsU>(c.get());
        found.ads = found.ads || engine::ComponentAs<AdsManager>(c.get());
    }
    for (auto& child : object.children()) {
        if (found.all()) return;
        LookForServices(*child, found);
    }
}

}  // namespace

void InstallAdServices(engine::World& world, AdServices services) {
    world.Build([&](engine::World& w) -> engine::GameObject& {
        ServicesPresent found;
        LookForServices(w.sceneRoot(), found);
        engine::GameObject& root = w.CreateObject("Services");
        if (!found.settings) {
            w.CreateObject("RemoteSettings", &root)
                .AddComponent<RemoteSettings>()
                .SetSource(std::move(services.settings));
        }
        if (!found.analytics) {
            auto& analytics = w.CreateObject("Analytics", &root).AddComponent<AnalyticsU>();
            for (auto& sink : services.analytics) analytics.AddSink(std::move(sink));
        }
        if (!found.ads) {
            auto& ads = w.CreateObject("AdsManager", &root).AddComponent<AdsManager>();
            // Works whether or not the component has already awoken: SetNetwork wires the events
            // itself once the manager is the Instance, and otherwise Awake does it.
            ads.SetNetwork(std::move(services.network));
            ads.interstitialsOff = services.interstitialsOff;
            ads.onRewardEarned = [](int amount) {
                // InitScript is looked up when the reward arrives, not at installation, so it may
                // be created later. With no instance at that moment the reward is not paid.
                if (InitScript::Instance) InitScript::Instance->CheckRewardedAds(amount);
            };
        }
        return root;
    });
}

}  // namespace bloom
