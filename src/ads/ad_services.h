#pragma once
// The outside services of this layer as one set: where the remote settings come from,
// the ad network, and where analytics go. The host (window or headless run) picks them;
// InstallAdServices puts the objects that live for the whole run into the world.

#include <memory>
#include <vector>

#include "ads/ad_network.h"
#include "ads/analytics.h"
#include "ads/settings_source.h"
#include "engine/engine.h"

namespace bloom {

struct AdServices {
    std::unique_ptr<SettingsSource> settings;  // null: the defaults
    std::shared_ptr<AdNetwork> network;        // null: no ad can be had
    std::vector<std::shared_ptr<AnalyticsSink>> analytics;
    /// A player who paid for no interstitials.
    bool interstitialsOff = false;
};

/// Creates "RemoteSettings", "AdsManager" and "Analytics" (each only if the world has none).
void InstallAdServices(engine::World& world, AdServices services);

}  // namespace bloom
