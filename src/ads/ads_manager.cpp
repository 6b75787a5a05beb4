/*
 * Keeps one ads manager per thread that stands between the game and the ad network. Requests go
 * out through it, guarded against repeats; answers come back through the handlers set in
 * WireEvents, while Update polls the network each frame. The handlers keep the loaded flags that
 * decide whether an ad can be shown. The button scripts reach the manager through Instance and do
 * nothing with the network when there is none.
 */
#include "ads/ads_manager.h"

#include "ads/analytics.h"

namespace bloom {

void Interstitial_Units::LoadInterstitial() {
    // One request at a time, and none while an ad is waiting. loading_ is lowered by the
    // interstitialLoaded handler, on success and on failure, so a failed load can be asked for
    // again.
    if (!network_ || loading_ || isInterstitial_loaded) return;
    loading_ = true;
    network_->LoadInterstitial(ad_interstitialID);
}

void Interstitial_Units::ShowInterstitial() {
    if (!network_ || !isInterstitial_loaded) return;
    // An ad is used up by showing it. The flag goes down before the call, so a network that
    // reports a new ad from within it is not overwritten.
    isInterstitial_loaded = false;
    network_->ShowInterstitial();
}

thread_local AdsManager* AdsManager::Instance = nullptr;
thread_local bool AdsManager::adShowned = false;

void AdsManager::SetNetwork(std::shared_ptr<AdNetwork> network) {
    network_ = std::move(network);
    // A plain pointer into what network_ owns, so the two must be changed together.
    INT_LevelWin.network_ = network_.get();
    if (Instance == this) WireEvents();
}

void AdsManager::Awake() {
    // One for the run, kept across scene loads.
    if (Instance != nullptr && Instance != this) {
        world().Destroy(&gameObject());
        return;
    }
    Instance = this;
    adShowned = false;
    INT_LevelWin.ad_interstitialID = interstitialID;
    WireEvents();
}

void AdsManager::OnDestroy() {
    // A duplicate destroyed by Awake also comes through here and must not clear the surviving
    // manager's state.
    if (Instance != this) return;
    Instance = nullptr;
    adShowned = false;
    // The network is shared and may outlive the manager, so its handlers are taken away.
    if (network_) network_->SetEvents({});
}

void AdsManager::WireEvents() {
    if (!network_) return;
    // The handlers hold a Ref and test it before use, because the network can report after this
    // object is gone.
    engine::Ref<AdsManager> self(this);
    AdNetwork::Events e;
    e.interstitialLoaded = [self](bool loaded) {
        if (!self) return;
        self->INT_LevelWin.loading_ = false;
        self->INT_LevelWin.isInterstitial_loaded = loaded;
    };
    e.interstitialClosed = [] { adShowned = false; };
    e.rewardedAvailability = [self](bool available) {
        if (self) self->AvailabilityChanged(available);
    };
    e.rewardedClosed = [self](bool completed, int amount) {
        if (!self) return;
        if (completed && self->onRewardEarned) self->onRewardEarned(amount);
        // The next video may load at once, whatever the guard against repeated asks says.
        self->StopCoroutine("DelayedLoading");
        // Without the stop above, the old timer could lower this flag for the new request before
        // its own 2 seconds were up. The request below still goes out only if the network has
        // already reported the watched video as unavailable.
        self->isRewardLoading = false;
        self->CreateAndLoadRewardedAd();
    };
    network_->SetEvents(std::move(e));
}

void AdsManager::Start() {
    CreateAndLoadRewardedAd();
}

void AdsManager::Update() {
    if (network_) network_->Poll();
}

void AdsManager::AvailabilityChanged(bool available) {
    // Stored before the buttons are told, so that later readers, such as a button waking up, see
    // the same state.
    videoReady_ = available;
    for (ShowRewardedVideoScript1* button :
         world().FindObjectsOfType<ShowRewardedVideoScript1>(true))
        button->RewardedVideoAvailabilityChangedEvent(available);
}

// Sends nothing while a video is ready or within 2 seconds of the last request: asks at 0 s and 1
// s make one request, and an ask at 3 s makes another if no video has come.
void AdsManager::CreateAndLoadRewardedAd() {
    if (!network_ || isRewardLoading || videoReady_) return;
    isRewardLoading = true;
    StartCoroutine(DelayedLoading(), "DelayedLoading");
    network_->LoadRewarded(rewardedID);
}

// The guard ends by time and not by an answer, so a network that never replies does not block
// later requests.
engine::Routine AdsManager::DelayedLoading() {
    co_await engine::RealSeconds(2);
    isRewardLoading = false;
}

void AdsManager::ShowRewardedAd() {
    if (network_ && videoReady_) network_->ShowRewarded();
}

// --- interstitials for the level flow ---------------------------------------------------

void ShowInterstitialScript1::LoadInterstitialButtonClicked() {
    AdsManager* ads = AdsManager::Instance;
    if (!ads || ads->interstitialsOff) return;
    if (!ads->INT_LevelWin.IsInitLoaded()) ads->INT_LevelWin.LoadInterstitial();
}

void ShowInterstitialScript1::ShowInterstitialButtonClicked() {
    AdsManager* ads = AdsManager::Instance;
    if (!ads || ads->interstitialsOff || !ads->INT_LevelWin.IsInitLoaded()) return;
    // Set before showing, because the closed handler clears it: a close reported from within the
    // call would otherwise leave it true.
    AdsManager::adShowned = true;
    ads->INT_LevelWin.ShowInterstitial();
    engine::Store& store = ads->world().store();
    // The count is kept in the store and flushed at once, so it carries on across runs; the first
    // ad ever shown reports 1.
    const int shown = store.GetInt(kShowAdFrequency, 0) + 1;
    store.SetInt(kShowAdFrequency, shown);
    store.Flush();
    GameAnalytics::AdFrequency(shown);
}

// --- rewarded videos --------------------------------------------------------------------

void ShowRewardedVideoScript1::Awake() {
    // Availability changes reach only buttons that exist at the time, so a new one reads the
    // current state itself.
    if (AdsManager::Instance)
        RewardedVideoAvailabilityChangedEvent(AdsManager::Instance->isVideoAdAvailable());
}

void ShowRewardedVideoScript1::RewardedVideoAvailabilityChangedEvent(bool canShowAd) {
    if (videoIcon) videoIcon->SetActive(canShowAd);
}

namespace {
// Checks the connection before the video, so an offline player gets the network message and no
// load is requested. True means only that the video was asked to show; the reward comes later
// through onRewardEarned, and only if it was watched to the end.
bool RequestVideo(const char* noneTitle, const char* noneText) {
    AdsManager* ads = AdsManager::Instance;
    if (!ads) return false;
    engine::Device& device = ads->world().device();
    if (!device.IsOnline()) {
        device.ShowMessage(ad_messages::kNetworkTitle, ad_messages::kNoInternet);
        return false;
    }
    if (!ads->isVideoAdAvailable()) {
        device.ShowMessage(noneTitle, noneText);
        ads->CreateAndLoadRewardedAd();  // perhaps there is one by the next request
        return false;
    }
    ads->ShowRewardedAd();
    return true;
}
}  // namespace

bool ShowRewardedVideoScript1::ShowRewardedVideoButtonClicked() {
    return RequestVideo(ad_messages::kVideoAdsTitle, ad_messages::kNoAds);
}

// Differs from the button above only in the texts shown when no video is ready.
bool ShowRewardedVideoScript1::ShowPanelVideoButtonClicked() {
    return RequestVideo(ad_messages::kVideoAdTitle, ad_messages::kNoVideoAds);
}

}  // namespace bloom
