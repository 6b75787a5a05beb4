/*
 * Runs the panels that hand out rewards: level chests, the daily ticket, the offer countdown, the
 * rating popup and the prize wheel. They read and change gems, tickets and boosts through
 * InitScript, and keep chest states and day numbers in the store so that these outlast the panel.
 * The chest and wheel panels stop map scrolling when enabled and may release it when disabled. A
 * wheel prize takes two steps: Spin leads to CollectReward, which records the slot, and OnClaimBtn
 * pays it.
 */
#include "profile/reward_panels.h"

#include <algorithm>

#include "ads/analytics.h"
#include "engine/ui.h"
#include "level/level_manager.h"
#include "profile/game_log.h"
#include "profile/init_script.h"
#include "profile/reward_tables.h"
#include "rules/global_canvas.h"

namespace bloom {

namespace {

// A panel going away lets the map be dragged again only as a popup's close does: on the map,
// with no other popup of the global canvas left open.
void MapScrollsIfUncovered(engine::World& w, const engine::GameObject& panel) {
    const LevelManager* lm = LevelManager::THIS;
    // With no level controller the map is taken to be showing.
    const bool onMap = !lm || lm->gameStatus() == GameState::Map;
    // The closing panel is passed along so that it is not itself counted as an open popup.
    InitScript::mapScrolling = onMap && !OpenGlobalPopup(w, &panel);
}

// A day number within the year, so it falls back to 1 at New Year. Code comparing two of them has
// to allow for a negative difference.
int Today(engine::World& w) {
    return w.device().Now().DayOfYear();
}

// A missing or non-numeric argument gives 0. CollectButton and BuyTickets refuse that value, but
// for CollectReward it is the first slot.
int IntArg(const std::vector<std::string>& args) {
    return args.empty() ? 0 : std::atoi(args[0].c_str());
}

void Show(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

}  // namespace

// --- chests ------------------------------------------------------------------------------

thread_local LevelReward* LevelReward::Instance = nullptr;

LevelReward::LevelReward() {
    Bind("CollectButton",
         [this](const std::vector<std::string>& args) { CollectButton(IntArg(args)); });
}

void LevelReward::Awake() {
    Instance = this;
}

void LevelReward::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// Stars of the 15 levels ending at rewardLevel: 30 covers levels 16 to 30. At three stars a level
// that makes the 45 shown in the label.
int LevelReward::BlockStars() const {
    return InitScript::Instance ? InitScript::Instance->GetStarCount(rewardLevel - 14, rewardLevel)
                                : 0;
}

void LevelReward::OnEnable() {
    if (levelCount)
        levelCount->text = std::to_string(rewardLevel - 14) + "-" + std::to_string(rewardLevel);
    if (StarCount) StarCount->text = std::to_string(BlockStars()) + "/45";
    RewardStatus();
    InitScript::mapScrolling = false;
}

void LevelReward::OnDisable() {
    MapScrollsIfUncovered(world(), gameObject());
}

// With hideAll set, k is ignored and all four go dark. Otherwise only object k, counted from 1, is
// switched on and the others are left as they are.
void LevelReward::DisableObjects(const std::array<engine::Ref<engine::GameObject>, 4>& objects,
                                 bool hideAll, int k) {
    if (hideAll) {
        for (const auto& o : objects) Show(o, false);
    } else if (k >= 1 && k <= 4) {
        Show(objects[static_cast<std::size_t>(k - 1)], true);
    }
}

// Rebuilds the panel from nothing, so it can run both on opening and after a collection. Ticks and
// collect buttons are hidden first, because the next step only switches on those that apply. With
// 2 chests earned, the blocked buttons of 1 and 2 are hidden and those of 3 and 4 shown.
void LevelReward::RewardStatus() {
    DisableObjects(tickMark, true, 0);
    DisableObjects(collectBtn, true, 0);
    const int n = ChestsEarned(BlockStars());
    if (n >= 1) EnableButtonsOnReward(n);
    for (int k = 1; k <= 4; ++k) Show(collectBlcokBtn[static_cast<std::size_t>(k - 1)], k > n);
    if (InitScript::Instance) InitScript::Instance->GetLevelRewards();
}

// The stored value of a chest is 0 before it is seen as earned, 2 when it is ready to collect and
// 1 once collected.
void LevelReward::EnableButtonsOnReward(int n) {
    engine::Store& store = world().store();
    for (int k = 1; k <= n && k <= 4; ++k) {
        const std::string key = keys::LevelRewardKey(rewardLevel, k);
        const auto i = static_cast<std::size_t>(k - 1);
        if (store.GetInt(key) == 1) {
            Show(tickMark[i], true);
            Show(collectBlcokBtn[i], false);
        } else {
            Show(collectBtn[i], true);
        }
        // This step makes an earned chest payable: CollectButton accepts nothing but 2, so
        // RewardStatus must have run before a tap can succeed.
        if (store.GetInt(key) == 0) {
            store.SetInt(key, 2);
            store.Flush();
        }
    }
}

void LevelReward::CollectButton(int k) {
    InitScript* profile = InitScript::Instance;
    if (!profile) return;
    // The number comes from the button's argument and is used as an array index below, so it is
    // limited to 1 to 4 first.
    if (k < 1 || k > 4) {
        GameLog::Write("Please Enter a value in button parameter");
        profile->SendLevelsRewardParse();
        return;
    }
    engine::Store& store = world().store();
    const std::string key = keys::LevelRewardKey(rewardLevel, k);
    // Only an earned chest that is still closed pays: a second tap pays nothing.
    if (store.GetInt(key) != 2) {
        GameLog::Write("profile: chest " + std::to_string(k) + " of levels up to " +
                       std::to_string(rewardLevel) + " is not ready to collect");
        return;
    }
    const ChestReward& chest = kChests[static_cast<std::size_t>(k - 1)];
    profile->AddGems(chest.gems);
    for (const BoostPrize& b : chest.boosts)
        if (b.count > 0) profile->BuyBoost(b.type, 0, b.count);
    // Marked as collected before RewardStatus runs, so that the refresh shows the tick in place of
    // the collect button.
    store.SetInt(key, 1);
    store.Flush();
    RewardStatus();
    profile->SendLevelsRewardParse();
}

// --- daily ticket ------------------------------------------------------------------------

thread_local DailyMissionScript* DailyMissionScript::Instance = nullptr;

DailyMissionScript::DailyMissionScript() {
    Bind("DailyChallegeUpdate", [this] { DailyChallegeUpdate(); });
}

void DailyMissionScript::Start() {
    Instance = this;
    engine::Store& store = world().store();
    // On the first run today becomes the starting day, so DailyChallegeUpdate gives no ticket
    // until the day number changes.
    if (!store.HasKey(keys::kOnLoadData) || store.GetInt(keys::kOnLoadData) == 0) {
        store.SetInt(keys::kOnLoadData, 1);
        store.SetInt(keys::kChStartDay, Today(world()));
        store.Flush();
    }
}

void DailyMissionScript::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void DailyMissionScript::DailyChallegeUpdate() {
    engine::Store& store = world().store();
    const int today = Today(world());
    // Any other day number is a new day, an earlier one too: the year has turned.
    if (today - store.GetInt(keys::kChStartDay) == 0) return;
    // The new day is stored before the ticket is added, so another call on the same day returns
    // early.
    store.SetInt(keys::kChStartDay, today);
    store.Flush();
    if (InitScript::Instance) InitScript::Instance->AddTickets(1);
}

// --- offer countdown ---------------------------------------------------------------------

std::string OfferTimer::Label(int dayOfChallenge, int hour, int minute, int second) {
    return "Day 0" + std::to_string(7 - dayOfChallenge) + ":" + std::to_string(24 - hour) + ":" +
           std::to_string(60 - minute) + ":" + std::to_string(60 - second);
}

// Works out which day of the seven-day offer it is. If it started on day 97 and today is day 100,
// d is 3 and dayOfChallenge is 4.
void OfferTimer::OnEnable() {
    if (!Timertext) Timertext = GetComponent<engine::Text>();
    engine::Store& store = world().store();
    const int today = Today(world());
    if (!store.HasKey(keys::kOfferStartDay) || store.GetInt(keys::kOnDataStart) == 0) {
        store.SetInt(keys::kOnDataStart, 1);
        store.SetInt(keys::kOfferStartDay, today);
    }
    int d = today - store.GetInt(keys::kOfferStartDay);
    // After the seventh day the offer starts again from today. A negative difference, as at the
    // turn of the year, restarts it too.
    if (d > 6 || d < 0) {
        store.SetInt(keys::kOfferStartDay, today);
        d = 0;
    }
    store.Flush();
    chstartDay = store.GetInt(keys::kOfferStartDay);
    dayOfChallenge = d + 1;
}

void OfferTimer::Update() {
    const engine::LocalDateTime now = world().device().Now();
    // Only the clock parts are read anew each frame; dayOfChallenge stays as OnEnable set it.
    if (Timertext) Timertext->text = Label(dayOfChallenge, now.hour, now.minute, now.second);
}

// --- rating popup ------------------------------------------------------------------------

UIRatePopup::UIRatePopup() {
    Bind("Rate", [] {
        if (InitScript::Instance) InitScript::Instance->OnRateButton();
    });
}

void UIRatePopup::OnEnable() {
    if (InitScript::Instance) InitScript::Instance->OnRatePopupShown();
}

// --- prize wheel -------------------------------------------------------------------------

PrizeWheel::PrizeWheel() {
    Bind("Spin", [this] { Spin(); });
    Bind("BuyTickets", [this](const std::vector<std::string>& args) { BuyTickets(IntArg(args)); });
}

void PrizeWheel::OnEnable() {
    AnalyticsU::changeScreen("Spin Wheel");
    InitScript::mapScrolling = false;
}

void PrizeWheel::OnDisable() {
    MapScrollsIfUncovered(world(), gameObject());
    // Closing the wheel during a spin must not leave the level controller's flag set.
    SetSpinning(false);
}

// The level controller's flag is the one the video requests check.
void PrizeWheel::SetSpinning(bool on) {
    // Both flags change together here, so spinning should not be set directly elsewhere.
    spinning = on;
    if (LevelManager::THIS) LevelManager::THIS->spinning = on;
}

bool PrizeWheel::BuyTickets(int count) {
    InitScript* profile = InitScript::Instance;
    // A ticket costs 2 gems, so 3 need 6. The count is checked before the gems, because a negative
    // one would pass the price test.
    if (!profile || count < 1 || InitScript::Gems < 2 * count) return false;
    profile->SpendGems(2 * count);
    profile->AddTickets(count);
    GameAnalytics::BoosterBought(std::to_string(count), "Spins");
    return true;
}

bool PrizeWheel::Spin() {
    InitScript* profile = InitScript::Instance;
    // Every refusal comes before SpendTickets, so a spin that does not start costs nothing.
    if (spinning || !profile || InitScript::Tickets < 1) return false;
    profile->SpendTickets(1);
    SetSpinning(true);
    // Hidden during the spin so that the button does not offer a claim before the wheel has
    // stopped.
    if (rewards && rewards->claimButton) rewards->claimButton->SetActive(false);
    // The result is fixed before the animation starts; Spinning merely travels to it.
    const int slot = world().random().Range(0, static_cast<int>(slots.size()));
    StartCoroutine(Spinning(slot), "Spinning");
    return true;
}

// Moves the selector onto the slot by copying its anchored position. A missing selector or slot
// object skips the highlight without stopping the spin.
void PrizeWheel::Light(int slot) {
    const auto& at = slots[static_cast<std::size_t>(slot)];
    if (!selector || !at) return;
    auto* mine = selector->GetComponent<engine::RectTransform>();
    auto* there = at->GetComponent<engine::RectTransform>();
    if (mine && there) mine->anchoredPosition = there->anchoredPosition;
    selector->SetActive(true);
}

engine::Routine PrizeWheel::Spinning(int slot) {
    const int n = static_cast<int>(slots.size());
    // Before the first stop lastSlot is negative and the run begins at slot 0.
    const int from = lastSlot < 0 ? 0 : lastSlot;
    // Three rounds, then on to the drawn slot; each hop a little slower than the last.
    const int hops = 3 * n + ((slot - from) % n + n) % n;
    const float first = 0.03f;
    // Chosen so that the first and last waits average spinSeconds / hops, which keeps the whole
    // spin close to spinSeconds however many hops there are. With 24 hops and 3 seconds, last is 6
    // / 24 - 0.03 = 0.22.
    const float last = 2 * spinSeconds / static_cast<float>(hops) - first;
    for (int i = 1; i <= hops; ++i) {
        Light((from + i) % n);
        world().audio().PlayOneShot("click");
        co_await engine::Seconds(first + (last - first) * static_cast<float>(i) / hops);
    }
    // The next spin sets off from the slot where this one stopped.
    lastSlot = slot;
    SetSpinning(false);
    if (rewards) rewards->CollectReward(slot);
}

Example_3Rewards::Example_3Rewards() {
    Bind("OnClaimBtn", [this] { OnClaimBtn(); });
    Bind("CollectReward",
         [this](const std::vector<std::string>& args) { CollectReward(IntArg(args)); });
}

// Records and shows the result without paying anything. An index outside the table gives a text
// such as "12()" and leaves the icon alone; OnClaimBtn later pays nothing for it.
void Example_3Rewards::CollectReward(int index) {
    rewardValue = index;
    const bool known = index >= 0 && index < static_cast<int>(std::size(kWheelSlots));
    const std::string text = std::to_string(index) + "(" +
                             (known ? kWheelSlots[static_cast<std::size_t>(index)].name : "") + ")";
    if (OnResult) OnResult(text);
    if (resultText)
        resultText->text = known ? kWheelSlots[static_cast<std::size_t>(index)].name : text;
    if (icon && known) icon->sprite = kWheelSlots[static_cast<std::size_t>(index)].icon;
    if (claimButton) claimButton->SetActive(true);
}

void Example_3Rewards::OnClaimBtn() {
    InitScript* profile = InitScript::Instance;
    // Copied first, because the field is cleared before the prize is looked up.
    const int index = rewardValue;
    // One claim per stop: the prize cannot be taken twice.
    rewardValue = -1;
    if (claimButton) claimButton->SetActive(false);
    if (!profile || index < 0 || index >= static_cast<int>(std::size(kWheelSlots))) return;
    const WheelSlot& s = kWheelSlots[static_cast<std::size_t>(index)];
    // Gems and boosts are tested separately, so a slot may hold either or both.
    if (s.gems > 0) profile->AddGems(s.gems);
    if (s.boost.count > 0) profile->BuyBoost(s.boost.type, 0, s.boost.count);
    if (resultText) resultText->text = std::string("Got ") + s.name;
}

}  // namespace bloom
