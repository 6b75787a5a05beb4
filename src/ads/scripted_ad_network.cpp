/*
 * Plays the ad network from a few flags. Loads answer within the call, while a shown ad is only
 * marked and then closed by the next Poll. A load asked while no video is to be had is remembered,
 * and SetVideo answers it once the script offers one.
 */
#include "ads/scripted_ad_network.h"

namespace bloom {

void ScriptedAdNetwork::SetInterstitialFill(bool fill) {
    fill_ = fill;
}

void ScriptedAdNetwork::SetVideo(Video video, int amount) {
    video_ = video;
    amount_ = amount;
    // Withdrawing a loaded video turns it back into an open request, so a later Watch or Skip
    // makes it available again without a new load.
    if (video_ == Video::None && videoReady_) {
        videoReady_ = false;
        videoWanted_ = true;
        RewardedAvailability(false);
    } else if (video_ != Video::None && videoWanted_) {
        videoWanted_ = false;
        videoReady_ = true;
        RewardedAvailability(true);
    }
}

void ScriptedAdNetwork::LoadInterstitial(const std::string&) {
    asked_.push_back("LoadInterstitial");
    // Set before the report, so that a listener may show the ad at once.
    interstitialReady_ = fill_;
    InterstitialLoaded(fill_);
}

void ScriptedAdNetwork::ShowInterstitial() {
    asked_.push_back("ShowInterstitial");
    // The request is recorded even when nothing is loaded, but no close follows.
    if (!interstitialReady_) return;
    interstitialReady_ = false;
    interstitialShown_ = true;
}

void ScriptedAdNetwork::LoadRewarded(const std::string&) {
    asked_.push_back("CreateAndLoadRewardedAd");
    if (video_ == Video::None) {
        videoWanted_ = true;
        RewardedAvailability(false);
        return;
    }
    videoReady_ = true;
    RewardedAvailability(true);
}

void ScriptedAdNetwork::ShowRewarded() {
    asked_.push_back("ShowRewardedAd");
    if (!videoReady_) return;
    videoReady_ = false;
    videoShown_ = true;
    RewardedAvailability(false);
}

void ScriptedAdNetwork::Poll() {
    if (interstitialShown_) {
        // Cleared before the report, so a show asked for by the listener is not wiped out.
        interstitialShown_ = false;
        InterstitialClosed();
    }
    if (videoShown_) {
        videoShown_ = false;
        // Judged by the script at closing time: after SetVideo(Watch, 10) it reports true and 10,
        // after Skip false and 0.
        const bool watched = video_ == Video::Watch;
        RewardedClosed(watched, watched ? amount_ : 0);
    }
}

}  // namespace bloom
