// The level controller's advertisements: an interstitial made ready when a level starts and
// offered on the way back to the map, by the outcome's counter and the remote settings.

#include "ads/ad_placement.h"
#include "ads/ads_manager.h"
#include "level/level_manager.h"
#include "profile/init_script.h"

namespace bloom {

namespace {
PlacementFacts Facts(engine::World& world, bool slotEnabled, int counter) {
    PlacementFacts f;
    f.openLevel = world.store().GetInt(keys::kOpenLevel);
    f.online = world.device().IsOnline();
    f.adsEnabled = RemoteData::isAdsEnabled;
    f.slotEnabled = slotEnabled;
    f.counter = counter;
    f.startLevel = RemoteData::adsStartlevel;
    return f;
}
}  // namespace

void LevelManager::PreloadInterstitial() {
    if (RemoteData::isAdsEnabled) ShowInterstitialScript1::LoadInterstitialButtonClicked();
}

void LevelManager::ShowAdAt_Win() {
    const PlacementFacts f =
        Facts(world(), RemoteData::isAds_WinEnabled, RemoteData::adsWinCounter);
    if (CountLevelEndForInterstitial(winAdsIncrement, f))
        ShowInterstitialScript1::ShowInterstitialButtonClicked();
}

void LevelManager::ShowAdAt_Fail() {
    const PlacementFacts f =
        Facts(world(), RemoteData::isAds_FailEnabled, RemoteData::adsFailCounter);
    if (CountLevelEndForInterstitial(failAdsIncrement, f))
        ShowInterstitialScript1::ShowInterstitialButtonClicked();
}

}  // namespace bloom
