#pragma once
// What the game hands to an ad network and hears back from it. The network loads and
// shows interstitials and rewarded videos; everything it reports comes through Events,
// on the main thread (a network that works elsewhere queues its reports for Poll, which
// the adapter calls every frame). A real provider's SDK is one more subclass.

#include <functional>
#include <string>

namespace bloom {

class AdNetwork {
  public:
    struct Events {
        /// A requested interstitial is ready (true) or could not be had (false).
        std::function<void(bool loaded)> interstitialLoaded;
        /// The interstitial on screen was closed.
        std::function<void()> interstitialClosed;
        /// A rewarded video became ready to show (true), or stopped being (false).
        std::function<void(bool available)> rewardedAvailability;
        /// The rewarded video on screen ended: watched to its end (paying `amount`) or not.
        std::function<void(bool completed, int amount)> rewardedClosed;
    };

    virtual ~AdNetwork() = default;
    void SetEvents(Events events) { events_ = std::move(events); }

    virtual void LoadInterstitial(const std::string& unitId) = 0;
    /// Shows the loaded interstitial; nothing when none is loaded.
    virtual void ShowInterstitial() = 0;
    virtual void LoadRewarded(const std::string& unitId) = 0;
    /// Shows the loaded rewarded video; nothing when none is loaded.
    virtual void ShowRewarded() = 0;
    /// Delivers what has happened since the last call (main thread, every frame).
    virtual void Poll() {}

  protected:
    void InterstitialLoaded(bool loaded) const {
        if (events_.interstitialLoaded) events_.interstitialLoaded(loaded);
    }
    void InterstitialClosed() const {
        if (events_.interstitialClosed) events_.interstitialClosed();
    }
    void RewardedAvailability(bool available) const {
        if (events_.rewardedAvailability) events_.rewardedAvailability(available);
    }
    void RewardedClosed(bool completed, int amount) const {
        if (events_.rewardedClosed) events_.rewardedClosed(completed, amount);
    }

  private:
    Events events_;
};

}  // namespace bloom
