/*
 * Holds the player's profile while the game runs: lifes, gems, tickets, boosts and stars per
 * level, backed by the engine's store. Awake checks the stored values, writes the starting ones on
 * a first launch, loads the balances into statics and then sets up the canvas and volumes. Later
 * changes go to the static and the store together, are flushed and are reported online. Boost
 * stocks have no static and are read from the store each time. A click on a level arrives through
 * the LevelsMap subscription and opens the play menu.
 */
#include "profile/init_script.h"

#include <climits>
#include <cmath>
#include <optional>
#include <string_view>

#include "ads/analytics.h"
#include "engine/ui.h"
#include "level/level_manager.h"
#include "online/social_controller.h"
#include "profile/game_log.h"
#include "profile/levels_map.h"
#include "profile/store_keys.h"
#include "rules/object_names.h"

namespace bloom {

// "Level.%03d.StarsCount" without printf: the map reads every level's key each time it
// shows, and formatting through printf cost more than the lookup itself.
std::string keys::LevelStarsKey(int level) {
    // As "%03d": at least three characters with the sign, zeros between the sign and digits.
    const bool negative = level < 0;
    // Widened to long long because the lowest int has no positive counterpart. Level 7 gives
    // "Level.007.StarsCount", -5 gives "Level.-05.StarsCount", and 1234 keeps its four digits.
    std::string digits = std::to_string(negative ? -static_cast<long long>(level) : level);
    const size_t width = negative ? 2 : 3;
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return (negative ? "Level.-" : "Level.") + digits + ".StarsCount";
}

std::string keys::LevelScoreKey(int level) {
    return "Score" + std::to_string(level);
}

std::string keys::LevelRewardKey(int blockEnd, int chest) {
    return "LevelReward" + std::to_string(blockEnd) + "_" + std::to_string(chest);
}

std::string keys::LevelXKey(int index) {
    return "Level_X_" + std::to_string(index);
}

std::string keys::LevelYKey(int index) {
    return "Level_Y_" + std::to_string(index);
}

// These strings are keys of saved profiles: after changing one, the stock stored under the old
// name would no longer be found.
const char* ToString(BoostType type) {
    switch (type) {
        case BoostType::ExtraMoves:
            return "ExtraMoves";
        case BoostType::Stripes:
            return "Stripes";
        case BoostType::ExtraTime:
            return "ExtraTime";
        case BoostType::Bomb:
            return "Bomb";
        case BoostType::Colorful_bomb:
            return "Colorful_bomb";
        case BoostType::Shovel:
            return "Shovel";
        case BoostType::Energy:
            return "Energy";
        case BoostType::None:
            break;
    }
    return "None";
}

// None is not in kAllBoosts, so its name is tested apart; an unknown name gives an empty optional,
// which differs from None.
std::optional<BoostType> BoostTypeFromName(std::string_view name) {
    for (BoostType b : kAllBoosts)
        if (name == ToString(b)) return b;
    if (name == "None") return BoostType::None;
    return std::nullopt;
}

// These statics are per thread: a balance loaded on one thread is not seen on another.
thread_local InitScript* InitScript::Instance = nullptr;
thread_local int InitScript::Lifes = 0;
thread_local int InitScript::Gems = 0;
thread_local int InitScript::Tickets = 0;
thread_local float InitScript::RestLifeTimer = 0;
thread_local std::string InitScript::DateOfExit;
thread_local bool InitScript::mapScrolling = false;
thread_local int InitScript::rateIncrementer = 0;
thread_local int InitScript::rateTemp = 0;
thread_local std::string InitScript::levelRewards;
thread_local std::vector<std::string> InitScript::levelRewardArrays;

namespace {

constexpr const char* kMainMenu = "MainMenu";
constexpr const char* kRate = "Rate";

// A stored integer that is of another type reads as the default of either sentinel.
bool HoldsOtherType(const engine::Store& store, const std::string& key) {
    // Two reads are needed because a sentinel may be a real value: a stored INT_MIN passes the
    // first comparison but gives INT_MIN, not INT_MAX, in the second, so it still counts as an
    // integer.
    return store.HasKey(key) && store.GetInt(key, INT_MIN) == INT_MIN &&
           store.GetInt(key, INT_MAX) == INT_MAX;
}

// Every one of the game's keys that holds a value of another type than the game keeps
// there is named in the log; reading it gives its default, and the other keys are read
// as they are.
void LogKeysOfTheWrongType(const engine::Store& store) {
    for (const engine::StoreEntry& entry : store.All()) {
        const std::optional<keys::KeyType> expected = keys::TypeOfKey(entry.key);
        if (!expected) continue;
        // The cast relies on KeyType listing its members in the same order as the alternatives of
        // the stored value.
        const auto held = static_cast<keys::KeyType>(entry.value.index());
        if (held == *expected) continue;
        GameLog::Write("profile: " + entry.key + " holds " + keys::ToString(held) + ", not " +
                       keys::ToString(*expected) + "; it reads as its default");
    }
}

// A balance as stored, made usable: a value of another type reads as `def`, one outside
// lo ... hi is clamped. Either is logged once, written back and flushed by the caller.
int ReadBalance(engine::Store& store, const std::string& key, int def, int lo, int hi,
                bool& repaired) {
    if (HoldsOtherType(store, key)) {
        // Named in the log as the profile was opened.
        store.SetInt(key, def);
        // The flag is only ever raised here, so one variable can be passed through a row of calls
        // and tell at the end whether a flush is due.
        repaired = true;
        return def;
    }
    const int v = store.GetInt(key, def);
    if (v < lo || v > hi) {
        // With limits 0 and 5, a stored 9 becomes 5 and a stored -3 becomes 0.
        const int fixed = v < lo ? lo : hi;
        const std::string why = v < lo && hi == INT_MAX ? " is negative"
                                                        : ", outside " + std::to_string(lo) +
                                                              " ... " + std::to_string(hi);
        GameLog::Write("profile: " + key + " holds " + std::to_string(v) + why + "; it reads as " +
                       std::to_string(fixed));
        store.SetInt(key, fixed);
        repaired = true;
        return fixed;
    }
    return v;
}

}  // namespace

InitScript::InitScript() {
    Bind("DataReset", [this] { DataReset(); });
    Bind("OpenLifeShop", [this] { OpenLifeShop(); });
    Bind("BuyLifeShop", [this] { BuyLifeShop(); });
    Bind("RestoreLifesOnAds", [this] { RestoreLifesOnAds(); });
    Bind("OnApplicationPause", [this](const std::vector<std::string>& args) {
        OnApplicationPause(!args.empty() && args[0] == "true");
    });
    Bind("OnApplicationQuit", [this] { OnApplicationQuit(); });
    // Arguments arrive as text: "25" adds 25 gems, while text that does not start with a number
    // makes atoi return 0. An empty list is ignored.
    Bind("AddGems", [this](const std::vector<std::string>& args) {
        if (!args.empty()) AddGems(std::atoi(args[0].c_str()));
    });
    Bind("OnLevelClicked", [this](const std::vector<std::string>& args) {
        if (!args.empty()) OnLevelClicked(std::atoi(args[0].c_str()));
    });
}

// The time to regain one life, in seconds: 0 hours, 15 minutes and 30 seconds make 930.
// LoadBalances uses it as the upper limit of the countdown.
float InitScript::RefillPeriod() const {
    return TotalTimeForRestLifeHours * 3600 + TotalTimeForRestLifeMin * 60 +
           TotalTimeForRestLifeSec;
}

void InitScript::Awake() {
    Instance = this;
    engine::Store& store = world().store();
    // Has to come before any repair, because ReadBalance replaces a value of the wrong type
    // without logging it.
    LogKeysOfTheWrongType(store);
    // The first launch writes the starting values over the profile: it runs only when
    // "Lauched" is absent or really 0. One of another type is a damaged flag on a profile
    // that has been launched, and a 0 on a profile that holds balances is no first launch
    // either: resetting would lose them.
    const bool hasBalances =
        store.HasKey(keys::kGems) || store.HasKey(keys::kLifes) || store.HasKey(keys::kTickets);
    if (HoldsOtherType(store, keys::kLauched)) {
        store.SetInt(keys::kLauched, 1);
        store.Flush();
    } else if (store.GetInt(keys::kLauched) == 0) {
        if (hasBalances) {
            GameLog::Write(std::string("profile: ") + keys::kLauched +
                           " is missing or damaged on a played profile; the balances are kept");
            store.SetInt(keys::kLauched, 1);
            store.Flush();
        } else {
            WriteFirstLaunch();
        }
    }
    // Comes after the launch check, so it reads either the kept profile or the starting values
    // just written.
    LoadBalances();

    // The canvas is looked up afresh, whereas rate and scaler keep an object they already have.
    canvasGlobal.reset();
    if (engine::GameObject* global = world().FindIncludingInactive(names::kCanvasGlobal)) {
        canvasGlobal = global;
        if (!rate)
            if (engine::Transform* r = global->transform().Find(kRate)) rate = &r->gameObject();
        if (!scaler) scaler = global->GetComponent<engine::CanvasScaler>();
    }
    if (rate) rate->SetActive(false);
    ApplyVolumes();
    world().device().CancelAllNotifications();
    // OnLevelClicked ignores clicks while a child of this canvas is active, so a popup left open
    // here would block the map.
    if (canvasGlobal)
        for (const auto& child : canvasGlobal->children())
            if (child->name != kMainMenu) child->SetActive(false);
    GetLevelRewards();
    if (scaler && LevelManager::AspectValue(world().screenWidth(), world().screenHeight()) <= 1.5f)
        scaler->referenceResolution = {2006, 2048};
}

// DataReset also runs this in the middle of a game, so the statics are set along with the store;
// otherwise the next AddGems would add to the old balance and save that.
void InitScript::WriteFirstLaunch() {
    engine::Store& store = world().store();
    Lifes = CapOfLife;
    Gems = FirstGems;
    Tickets = FirstTickets;
    store.SetInt(keys::kLifes, Lifes);
    store.SetInt(keys::kGems, Gems);
    store.SetInt(keys::kTickets, Tickets);
    store.SetInt(keys::kMusic, 1);
    store.SetInt(keys::kSound, 1);
    store.SetInt(keys::kCurrentUnlockedLevel, 1);
    store.SetInt(keys::kLauched, 1);
    for (const char* key : keys::kTutorials) store.SetInt(key, 0);
    for (const char* key : keys::kUnlocks) store.SetInt(key, 0);
    store.Flush();
}

void InitScript::LoadBalances() {
    engine::Store& store = world().store();
    bool repaired = false;
    Gems = ReadBalance(store, keys::kGems, 0, 0, INT_MAX, repaired);
    Lifes = ReadBalance(store, keys::kLifes, 0, 0, CapOfLife, repaired);
    Tickets = ReadBalance(store, keys::kTickets, 0, 0, INT_MAX, repaired);
    // Called only for the repair; the value is dropped because BoostCount reads the store itself.
    for (BoostType b : kAllBoosts) (void)ReadBalance(store, ToString(b), 0, 0, INT_MAX, repaired);

    RestLifeTimer = store.GetFloat(keys::kRestLifeTimer, 0);
    const float period = RefillPeriod();
    // NaN compares false with both limits and would slip through them, hence the separate
    // finiteness test. With a period of 930 seconds, a stored 1200 starts over at 0.
    if (!std::isfinite(RestLifeTimer) || RestLifeTimer < 0 || RestLifeTimer > period) {
        GameLog::Write(std::string("profile: ") + keys::kRestLifeTimer +
                       " is outside 0 ... the refill period; the countdown starts over");
        RestLifeTimer = 0;
        store.SetFloat(keys::kRestLifeTimer, 0);
        repaired = true;
    }
    DateOfExit = store.GetString(keys::kDateOfExit, "");
    if (repaired) store.Flush();
}

void InitScript::OnEnable() {
    // The callback captures this object, so the handle is kept for OnDisable to remove it;
    // otherwise the map could call into a destroyed component.
    levelSelectedListener_ = LevelsMap::SubscribeLevelSelected(
        [this](const LevelReachedEventArgs& e) { OnLevelClicked(e.Number); });
}

void InitScript::OnDisable() {
    LevelsMap::UnsubscribeLevelSelected(levelSelectedListener_);
    // Another InitScript may have become the Instance since; then the shared life state is its to
    // save, not this one's.
    if (Instance == this) SaveLifeState(true);
}

void InitScript::OnDestroy() {
    // A newer Instance must not be cleared by the end of an older one.
    if (Instance == this) Instance = nullptr;
}

void InitScript::Update() {
    // Developer shortcut: left Control + U gives one star to every level of the map.
    engine::Input& input = world().input();
    if (input.GetKeyDown(engine::Key::LeftControl)) leftControl_ = true;
    if (input.GetKeyUp(engine::Key::LeftControl)) leftControl_ = false;
    if (leftControl_ && input.GetKeyUp(engine::Key::U)) {
        if (engine::GameObject* levels = world().FindIncludingInactive("Levels")) {
            const int n = static_cast<int>(levels->children().size());
            for (int i = 1; i < n; ++i) SaveLevelStarsCount(i, 1);
            // SaveLevelStarsCount sets values without flushing, so one flush covers the whole
            // loop.
            world().store().Flush();
        }
    }
}

void InitScript::Report(const char* key, int value) const {
    SocialController::SendUserBoostDataInGame(key, std::to_string(value));
}

// --- currencies and boosts ---------------------------------------------------------------

void InitScript::AddGems(int count) {
    // The report carries the new total, not the change: 40 gems plus 10 sends 50.
    Gems += count;
    world().store().SetInt(keys::kGems, Gems);
    world().store().Flush();
    Report("Gems_", Gems);
}

// The count is not compared with the balance here, so the caller must make sure that enough gems
// are left.
void InitScript::SpendGems(int count) {
    world().audio().PlayOneShot("cash");
    Gems -= count;
    world().store().SetInt(keys::kGems, Gems);
    world().store().Flush();
    Report("Gems_", Gems);
}

void InitScript::AddTickets(int count) {
    Tickets += count;
    world().store().SetInt(keys::kTickets, Tickets);
    world().store().Flush();
    Report("Tickets_", Tickets);
}

void InitScript::SpendTickets(int count) {
    Tickets -= count;
    world().store().SetInt(keys::kTickets, Tickets);
    world().store().Flush();
    Report("Tickets_", Tickets);
}

// None has no stock, and without this test "None" would be used as a store key.
int InitScript::BoostCount(BoostType boostType) const {
    if (boostType == BoostType::None) return 0;
    return world().store().GetInt(ToString(boostType));
}

// The online value replaces the balance instead of adding to it. The static is updated as well,
// since AddLifes-style changes start from it; nothing is flushed or reported here, so saving to
// disk is left to the caller.
void InitScript::TakeOnlineLifes(engine::Store& store, int count) {
    store.SetInt(keys::kLifes, count);
    Lifes = store.GetInt(keys::kLifes);
}

void InitScript::TakeOnlineGems(engine::Store& store, int count) {
    store.SetInt(keys::kGems, count);
    Gems = store.GetInt(keys::kGems);
}

void InitScript::TakeOnlineTickets(engine::Store& store, int count) {
    store.SetInt(keys::kTickets, count);
    Tickets = store.GetInt(keys::kTickets);
}

void InitScript::TakeOnlineBoost(engine::Store& store, BoostType boostType, int count) {
    store.SetInt(ToString(boostType), count);
}

// The unnamed second argument has no effect, and no currency is taken here. Two bombs plus a count
// of 3 stores 5 under "Bomb" and reports "5" as "Boost_3".
void InitScript::BuyBoost(BoostType boostType, int, int count) {
    if (boostType == BoostType::None) return;
    const int stock = BoostCount(boostType) + count;
    world().store().SetInt(ToString(boostType), stock);
    world().store().Flush();
    SocialController::SendUserBoostDataInGame(
        "Boost_" + std::to_string(static_cast<int>(boostType)), std::to_string(stock));
}

// Takes one from the stock without checking it, so callers make sure there is one. The level given
// to the analytics is the one OnLevelClicked stored last.
void InitScript::SpendBoost(BoostType boostType) {
    if (boostType == BoostType::None) return;
    const int stock = BoostCount(boostType) - 1;
    world().store().SetInt(ToString(boostType), stock);
    world().store().Flush();
    SocialController::SendUserBoostDataInGame(
        "Boost_" + std::to_string(static_cast<int>(boostType)), std::to_string(stock));
    GameAnalytics::BoosterUsed(ToString(boostType), world().store().GetInt(keys::kOpenLevel));
}

// --- per-level results -------------------------------------------------------------------

std::string InitScript::GetLevelKey(int level) {
    return keys::LevelStarsKey(level);
}

// Stores the count as given, even if it is lower than the one before. The range is checked on
// reading, in LoadLevelStars, and flushing is up to the caller.
void InitScript::SaveLevelStarsCount(int level, int stars) {
    world().store().SetInt(GetLevelKey(level), stars);
    GameLog::Write("Stars count " + std::to_string(stars) + " of level " + std::to_string(level) +
                   " saved.");
}

int InitScript::LoadLevelStars(int level) const {
    const engine::Store& store = world().store();
    const std::string key = GetLevelKey(level);
    if (!store.HasKey(key)) return 0;
    const bool otherType = HoldsOtherType(store, key);
    const int v = otherType ? 0 : store.GetInt(key);
    if (!otherType && v >= 0 && v <= 3) return v;
    // A stored 5 reads as 3 and a stored -1 as 0. The store itself is left unchanged, so the same
    // bad value turns up on each read.
    const int fixed = otherType ? 0 : (v < 0 ? 0 : 3);
    // The insert succeeds only the first time for a key, which keeps the map's repeated reads from
    // filling the log.
    if (reportedBadKeys_.insert(key).second)
        GameLog::Write("profile: " + key +
                       (otherType ? " is not a whole number"
                                  : " holds " + std::to_string(v) + ", outside 0 ... 3") +
                       "; it reads as " + std::to_string(fixed));
    return fixed;
}

// Both ends are included: levels 1 to 3 with 3, 2 and 0 stars give 5. A start beyond the end gives
// 0.
int InitScript::GetStarCount(int startLevel, int endLevel) const {
    int sum = 0;
    for (int level = startLevel; level <= endLevel; ++level) sum += LoadLevelStars(level);
    return sum;
}

void InitScript::DataReset() {
    WriteFirstLaunch();
}

void InitScript::OnLevelClicked(int number) {
    if (engine::IsPointerOverUI(world())) return;
    if (canvasGlobal) {
        for (const auto& child : canvasGlobal->children())
            if (child->activeSelf()) return;  // a popup is open
    }
    // Stored before LoadLevel and the menu run, so that whatever they read under this key is
    // already the new level.
    world().store().SetInt(keys::kOpenLevel, number);
    world().store().Flush();
    if (LevelManager* lm = LevelManager::THIS) {
        lm->LoadLevel();
        lm->MenuPlayEvent();
    }
    if (canvasGlobal)
        if (engine::Transform* menu = canvasGlobal->transform().Find(names::kMenuPlay))
            menu->gameObject().SetActive(true);
}

void InitScript::ApplyVolumes() {
    engine::Store& store = world().store();
    // The stored integer is the volume itself: the 1 written at first launch gives 1.0, and 0 is
    // silence.
    world().audio().SetMusicVolume(static_cast<float>(store.GetInt(keys::kMusic)));
    world().audio().SetSoundVolume(static_cast<float>(store.GetInt(keys::kSound)));
    world().reducedMotion = store.GetInt(keys::kReducedMotion) != 0;
}

}  // namespace bloom
