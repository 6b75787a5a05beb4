#pragma once
// The ad network adapter and the game's side of it. AdsManager (one for the run) owns the
// network and its interstitial unit; ShowInterstitialScript1 loads and shows interstitials
// for the level flow; ShowRewardedVideoScript1 asks for rewarded videos and keeps a video
// button's icon in step with their availability.

#include <functional>
#include <memory>
#include <string>

#include "ads/ad_network.h"
#include "engine/engine.h"

namespace bloom {

/// Store key: interstitials shown so far.
inline constexpr const char* kShowAdFrequency = "ShowAdFrequency";

class Interstitial_Units {
  public:
    std::string ad_interstitialID;
    bool isInterstitial_loaded = false;

    bool IsInitLoaded() const { return isInterstitial_loaded; }
    void LoadInterstitial();
    void ShowInterstitial();

  private:
    friend class AdsManager;
    AdNetwork* network_ = nullptr;
    bool loading_ = false;
};

class AdsManager final : public engine::Component {
  public:
    static thread_local AdsManager* Instance;
    /// An interstitial is on screen: the map waits for it to close.
    static thread_local bool adShowned;

    // The network's identifiers (configuration values; the stand-in ignores them).
    std::string appID = "bloomchain.desktop";
    std::string interstitialID = "interstitial.level_end";
    std::string rewardedID = "rewarded.video";

    Interstitial_Units INT_LevelWin;
    bool isRewardLoading = false;
    /// A player who paid for no ads: interstitials are neither loaded nor shown. Rewarded
    /// videos stay, since the player asks for those.
    bool interstitialsOff = false;
    /// Pays a video watched to its end (the profile's CheckRewardedAds).
    std::function<void(int amount)> onRewardEarned;

    /// Before the object wakes; without one no ad can be had.
    void SetNetwork(std::shared_ptr<AdNetwork> network);
    AdNetwork* network() const { return network_.get(); }

    bool isVideoAdAvailable() const { return videoReady_; }
    void ShowRewardedAd();
    void CreateAndLoadRewardedAd();
    /// Clears isRewardLoading after two seconds.
    engine::Routine DelayedLoading();

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void WireEvents();
    void AvailabilityChanged(bool available);

    std::shared_ptr<AdNetwork> network_;
    bool videoReady_ = false;
};

class ShowInterstitialScript1 {
  public:
    /// If no interstitial is loaded, loads one.
    static void LoadInterstitialButtonClicked();
    /// If one is loaded: shows it, counts it under "ShowAdFrequency" and reports the count.
    static void ShowInterstitialButtonClicked();
};

class ShowRewardedVideoScript1 final : public engine::Component {
  public:
    /// The picture that tells a video can be watched; shown exactly while one can.
    engine::Ref<engine::GameObject> videoIcon;

    void RewardedVideoAvailabilityChangedEvent(bool canShowAd);

    /// The free-gems request: the network message offline, the video when there is one,
    /// else "No Ads Available". Returns whether a video started.
    static bool ShowRewardedVideoButtonClicked();
    /// A panel's video button: as above, but "No Video Ads Available" when there is none.
    static bool ShowPanelVideoButtonClicked();

  protected:
    void Awake() override;
};

/// The device's messages of the ad requests.
namespace ad_messages {
inline constexpr const char* kNetworkTitle = "Network";
inline constexpr const char* kNoInternet = "No Internet Access";
inline constexpr const char* kVideoAdsTitle = "Video Ads";
inline constexpr const char* kNoAds = "No Ads Available";
inline constexpr const char* kVideoAdTitle = "Video Ad";
inline constexpr const char* kNoVideoAds = "No Video Ads Available";
}  // namespace ad_messages

}  // namespace bloom
