#pragma once
// Our own ad network for builds without a provider: it works offline and draws its
// "advertisements" in the game's window. An interstitial is a full-screen card promoting
// one of the game's own features, closable after a countdown; a rewarded "video" is an
// animated card with a progress bar that pays only when it runs to its end. Loads take a
// moment and, when asked, every n-th load fails, so the "no ads" paths can be seen.

#include <memory>
#include <string>

#include "ads/ad_network.h"
#include "engine/engine.h"

namespace bloom {

struct StandInAdOptions {
    /// How long a load takes, in real seconds.
    float loadSeconds = 0.8f;
    /// Every n-th load (interstitial or video) fails; 0: none does.
    int failEvery = 0;
    /// Until the interstitial's close button shows.
    float closeAfterSeconds = 3;
    /// Length of a rewarded video.
    float videoSeconds = 5;
    /// Gems a video watched to its end pays.
    int rewardAmount = 5;
};

class StandInAdNetwork : public AdNetwork {
  public:
    /// The canvas the cards are drawn on, above every screen of the game.
    static constexpr const char* kCanvasName = "AdCanvas";
    static constexpr int kSortingOrder = 1000;

    StandInAdNetwork(engine::World& world, StandInAdOptions options = {});
    ~StandInAdNetwork() override;

    void LoadInterstitial(const std::string& unitId) override;
    void ShowInterstitial() override;
    void LoadRewarded(const std::string& unitId) override;
    void ShowRewarded() override;
    void Poll() override;

    /// The player's close button on the card on screen (what a tap on it does).
    void CloseCard();

    int loads() const { return loads_; }
    const StandInAdOptions& options() const { return options_; }

  private:
    enum class Load { None, Loading, Ready };
    struct Slot {
        Load state = Load::None;
        double readyAt = 0;
        bool willFail = false;
    };
    enum class Showing { Nothing, Interstitial, Video };

    double Now() const;
    void StartLoad(Slot& slot);
    engine::GameObject& Canvas();
    engine::GameObject& BuildInterstitialCard(engine::GameObject& canvas);
    engine::GameObject& BuildVideoCard(engine::GameObject& canvas);
    void FillPromotion();
    void EndShow(bool completed);

    engine::World& world_;
    StandInAdOptions options_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
    Slot interstitial_, video_;
    int loads_ = 0;
    int promotion_ = 0;
    Showing showing_ = Showing::Nothing;
    double shownAt_ = 0;
    engine::Ref<engine::GameObject> canvas_, interstitialCard_, videoCard_;
};

}  // namespace bloom
