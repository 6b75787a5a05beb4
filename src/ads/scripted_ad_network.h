#pragma once
// The headless runs' ad network: it answers as the scenario says and records every load
// and show it was asked for. Interstitials fill at once and the player closes a shown one
// on the next frame; rewarded videos are watched to the end, skipped, or not to be had.

#include <string>
#include <vector>

#include "ads/ad_network.h"

namespace bloom {

class ScriptedAdNetwork : public AdNetwork {
  public:
    enum class Video { Watch, Skip, None };

    void SetInterstitialFill(bool fill);
    /// `amount`: what a video watched to the end pays.
    void SetVideo(Video video, int amount = 0);

    void LoadInterstitial(const std::string& unitId) override;
    void ShowInterstitial() override;
    void LoadRewarded(const std::string& unitId) override;
    void ShowRewarded() override;
    void Poll() override;

    /// Every load or show asked, oldest first, by the adapter's operation name.
    const std::vector<std::string>& asked() const { return asked_; }

  private:
    bool fill_ = true;
    Video video_ = Video::None;
    int amount_ = 0;
    std::vector<std::string> asked_;
    bool interstitialReady_ = false;
    bool interstitialShown_ = false;
    bool videoWanted_ = false;  // a load asked while none could be had
    bool videoReady_ = false;
    bool videoShown_ = false;
};

}  // namespace bloom
