#include "ads/ad_services.h"

#include "ads/ads_manager.h"
#include "ads/remote_settings.h"
#include "profile/init_script.h"

namespace bloom {

void InstallAdServices(engine::World& world, AdServices services) {
    world.Build([&](engine::World& w) -> engine::GameObject& {
        engine::GameObject& root = w.CreateObject("Services");
        if (!w.FindObjectOfType<RemoteSettings>(true)) {
            w.CreateObject("RemoteSettings", &root)
                .AddComponent<RemoteSettings>()
                .SetSource(std::move(services.settings));
        }
        if (!w.FindObjectOfType<AnalyticsU>(true)) {
            auto& analytics = w.CreateObject("Analytics", &root).AddComponent<AnalyticsU>();
            for (auto& sink : services.analytics) analytics.AddSink(std::move(sink));
        }
        if (!w.FindObjectOfType<AdsManager>(true)) {
            auto& ads = w.CreateObject("AdsManager", &root).AddComponent<AdsManager>();
            ads.SetNetwork(std::move(services.network));
            ads.interstitialsOff = services.interstitialsOff;
            ads.onRewardEarned = [](int amount) {
                if (InitScript::Instance) InitScript::Instance->CheckRewardedAds(amount);
            };
        }
        return root;
    });
}

}  // namespace bloom
