#pragma once
// The player profile: balances of lives, gems and tickets, the boost stock, per-level
// results and the flags of tutorials, rewards and the rating prompt, all kept in the
// persistent store. One object for the whole run, reachable as InitScript::Instance; the
// balances are class-wide so that every screen reads the same values. Every change of a
// balance is written and flushed before the operation returns.

#include <set>
#include <string>
#include <vector>

#include "ads/rewarded_ads.h"
#include "engine/engine.h"
#include "level/level_data.h"
#include "profile/boost_type.h"
#include "profile/store_keys.h"

namespace engine {
class CanvasScaler;
}

namespace bloom {

class InitScript : public engine::Component {
  public:
    InitScript();

    static thread_local InitScript* Instance;
    static thread_local int Lifes;
    static thread_local int Gems;
    static thread_local int Tickets;
    static thread_local float RestLifeTimer;
    /// Local date and time ("YYYY-MM-DDTHH:MM:SS") from which time away is credited.
    static thread_local std::string DateOfExit;
    static thread_local bool mapScrolling;
    static thread_local int rateIncrementer;
    static thread_local int rateTemp;
    /// The chest states, four digits per block of 15 levels, blocks separated by ",".
    static thread_local std::string levelRewards;
    static thread_local std::vector<std::string> levelRewardArrays;

    int CapOfLife = 5;
    float TotalTimeForRestLifeHours = 0;
    float TotalTimeForRestLifeMin = 15;
    float TotalTimeForRestLifeSec = 60;
    int FirstGems = 20;
    int FirstTickets = 2;
    bool losingLifeEveryGame = false;
    int ratePerCount = 5;
    /// Where the rating button sends the player.
    std::string RateURL = "https://play.google.com/store/apps/details?id=com.bloomchain.game";
    engine::Ref<engine::GameObject> rate;
    engine::Ref<engine::CanvasScaler> scaler;
    /// The global popup canvas, "CanvasGlobal".
    engine::Ref<engine::GameObject> canvasGlobal;
    /// Level starts counted for the interstitial advertisement.
    int adCounter = 0;
    /// The ingredient kinds a COLLECT level can ask for.
    std::vector<IngredientKind> collectedIngredients;

    /// The refill period in seconds (hours, minutes and seconds parts added).
    float RefillPeriod() const;

    // --- currencies and boosts --------------------------------------------------------
    void AddGems(int count);
    /// No balance check: callers check the price first.
    void SpendGems(int count);
    void AddTickets(int count);
    void SpendTickets(int count);
    /// The price is the caller's to spend; rewards pass 0.
    void BuyBoost(BoostType boostType, int price, int count);
    void SpendBoost(BoostType boostType);
    int BoostCount(BoostType boostType) const;
    /// Takes a balance the online profile holds, as it is: written to `store` and to the
    /// class-wide balance, without a report or a flush (the sync flushes once it is done).
    /// Works without an InitScript in the scene.
    static void TakeOnlineLifes(engine::Store& store, int count);
    static void TakeOnlineGems(engine::Store& store, int count);
    static void TakeOnlineTickets(engine::Store& store, int count);
    static void TakeOnlineBoost(engine::Store& store, BoostType boostType, int count);

    // --- per-level results ------------------------------------------------------------
    static std::string GetLevelKey(int level);
    /// Writes the star key without flushing.
    void SaveLevelStarsCount(int level, int stars);
    /// Stored stars of one level, 0 ... 3 (a damaged value is clamped, and logged once).
    int LoadLevelStars(int level) const;
    /// Sum of the stored stars of startLevel ... endLevel; 0 when start > end.
    int GetStarCount(int startLevel, int endLevel) const;

    /// Back to the first-launch values (logging out of the online profile).
    void DataReset();

    // --- lives (lives.cpp) ------------------------------------------------------------
    /// Clamps a balance above the cap (e.g. after a rewarded video) and returns it.
    int GetLife();
    void AddLife(int count);
    /// Never drives the balance below 0.
    void SpendLife(int count);
    void RestoreLifes();
    /// One life for a rewarded video, above the cap if need be.
    void RestoreLifesOnAds();
    /// 2 gems per missing life.
    int LifeShopPrice() const;
    /// Opens "CanvasGlobal/LiveShop" with its price when a life is missing.
    bool OpenLifeShop();
    /// Refills every life for LifeShopPrice gems; false when the gems do not reach.
    bool BuyLifeShop();
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

    // --- rewarded videos (src/ads/rewarded_ads.cpp) -------------------------------------
    /// What the video being asked for pays; the panel asking sets it.
    RewardedAdsType currentReward = RewardedAdsType::GetLifes;
    /// Asks for a rewarded video; returns whether one started.
    bool ShowRewardedAds();
    /// Pays a video watched to its end, by currentReward (`amount`: the gems it earned).
    void CheckRewardedAds(int amount);

    // --- map ----------------------------------------------------------------------------
    /// The map's level-selected listener: opens the start dialog of that level.
    void OnLevelClicked(int number);

    // --- rewards and rating (rewards.cpp) ---------------------------------------------
    void GetLevelRewards();
    void CheckStatus(int blockEnd);
    void SendLevelsRewardParse();
    /// Takes a status string as the online profile sends it back.
    void GetLevelRewardsFromParse(int levelNum);
    void RateInitialize();
    void RateUsCheck();
    /// The rating popup became visible.
    void OnRatePopupShown();
    /// The rating popup's rate button.
    void OnRateButton();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

  private:
    void WriteFirstLaunch();
    void LoadBalances();
    void StoreLifes();
    void SaveLifeState(bool alwaysTimer);
    /// The stored switches: music and sound volumes, reduced motion.
    void ApplyVolumes();
    void ScheduleFullLivesNotification();
    void Report(const char* key, int value) const;
    engine::Routine ShowRateLater();

    bool leftControl_ = false;
    int levelSelectedListener_ = 0;
    mutable std::set<std::string> reportedBadKeys_;
};

}  // namespace bloom
