#pragma once
// The reward screens around the map: the star chests of a block of 15 levels, the daily
// ticket, the seven-day offer countdown, the rating popup and the prize wheel.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine {
class Text;
class Image;
}  // namespace engine

namespace bloom {

/// The chest panel of the block of levels rewardLevel - 14 ... rewardLevel.
class LevelReward : public engine::Component {
  public:
    LevelReward();
    static thread_local LevelReward* Instance;

    int rewardLevel = 15;
    engine::Ref<engine::Text> levelCount;
    engine::Ref<engine::Text> StarCount;
    std::array<engine::Ref<engine::GameObject>, 4> tickMark;
    std::array<engine::Ref<engine::GameObject>, 4> collectBtn;
    std::array<engine::Ref<engine::GameObject>, 4> collectBlcokBtn;

    void RewardStatus();
    void EnableButtonsOnReward(int n);
    /// Pays chest k (1 ... 4) and marks it collected.
    void CollectButton(int k);
    static void DisableObjects(const std::array<engine::Ref<engine::GameObject>, 4>& objects,
                               bool hideAll, int k);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    int BlockStars() const;
};

/// One free ticket on the first check of a new calendar day.
class DailyMissionScript : public engine::Component {
  public:
    DailyMissionScript();
    static thread_local DailyMissionScript* Instance;
    void DailyChallegeUpdate();

  protected:
    void Start() override;
    void OnDestroy() override;
};

/// The countdown of the seven-day offer cycle.
class OfferTimer : public engine::Component {
  public:
    int chstartDay = 0;
    int dayOfChallenge = 1;
    engine::Ref<engine::Text> Timertext;

    /// "Day 0" + days left, then hours, minutes and seconds left, without leading zeros.
    static std::string Label(int dayOfChallenge, int hour, int minute, int second);

  protected:
    void OnEnable() override;
    void Update() override;
};

/// The rating popup: showing it starts the next 24 hours; its button rates.
class UIRatePopup : public engine::Component {
  public:
    UIRatePopup();

  protected:
    void OnEnable() override;
};

class Example_3Rewards;

/// The prize wheel: a light runs round the eight slots, slowing down, and stops on the slot
/// the world's generator drew; then the result handler takes it.
class PrizeWheel : public engine::Component {
  public:
    PrizeWheel();

    /// The slot lights, in the order of the prize table.
    std::array<engine::Ref<engine::GameObject>, 8> slots;
    engine::Ref<engine::GameObject> selector;
    engine::Ref<Example_3Rewards> rewards;
    float spinSeconds = 3.5f;
    bool spinning = false;
    int lastSlot = -1;

    /// Spends a ticket and spins; false without a ticket or while spinning.
    bool Spin();
    /// Buys `count` tickets for 2 gems each; false when the gems do not reach.
    bool BuyTickets(int count);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine Spinning(int slot);
    void Light(int slot);
    void SetSpinning(bool on);
};

/// What the wheel's stop pays.
class Example_3Rewards : public engine::Component {
  public:
    Example_3Rewards();

    engine::Ref<PrizeWheel> Game;
    int rewardValue = -1;
    std::function<void(const std::string&)> OnResult;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> resultText;
    engine::Ref<engine::GameObject> claimButton;

    void CollectReward(int index);
    /// Pays the prize of rewardValue (nothing for a value off the table).
    void OnClaimBtn();
};

}  // namespace bloom
