/*
 * Moves the player's progress between the device's store and the online service, in both
 * directions. A login sends the first batch of levels and then a snapshot of boosts, currencies
 * and the unlocked level; later batches go out through SendSplitData, one per call. What comes
 * back is checked value by value before it reaches the store, and the stored kOnfirstLogin flag
 * decides whether received boosts and currencies are taken at all. The maps of UserData are
 * defined here as well, one set per thread.
 */
#include "online/user_updated_data.h"

#include "online/social_controller.h"
#include "online/sync_values.h"
#include "online/user_data.h"
#include "profile/boost_type.h"
#include "profile/game_log.h"
#include "profile/init_script.h"
#include "profile/store_keys.h"

namespace bloom {

thread_local std::map<int, int> UserData::levelStars;
thread_local std::map<int, int> UserData::levelScores;
thread_local std::map<std::string, std::string> UserData::boosters;
thread_local std::map<std::string, std::string> UserData::leveRewards;
thread_local std::map<std::string, std::string> UserData::otherdata_Server;

// Empties the calling thread's maps; they are thread_local, so another thread's copies keep their
// contents.
void UserData::Clear() {
    levelStars.clear();
    levelScores.clear();
    boosters.clear();
    leveRewards.clear();
    otherdata_Server.clear();
}

thread_local UserUpdatedData* UserUpdatedData::Instance = nullptr;

namespace {

// The snapshot's order of boosts.
constexpr int kSnapshotBoosts[] = {3, 5, 0, 6, 2, 4, 1};

}  // namespace

void UserUpdatedData::Awake() {
    Instance = this;
    engine::Store& store = world().store();
    // A stored flag is left alone, so a restart does not reopen the full merge in
    // GetBoosterdataFromServer.
    if (!store.HasKey(keys::kOnfirstLogin)) {
        store.SetInt(keys::kOnfirstLogin, 0);
        store.Flush();
    }
}

void UserUpdatedData::OnDestroy() {
    // Another component may have taken Instance in its own Awake, and that pointer must survive
    // this one's end.
    if (Instance == this) Instance = nullptr;
}

void UserUpdatedData::Log(const std::string& line) const {
    GameLog::Write("online profile: " + line);
}

// Both ends are included. A range that ends before it starts sends nothing, which the callers rely
// on: with level 1 unlocked the login asks for 1 to 0.
void UserUpdatedData::SendLevels(int from, int to) {
    engine::Store& store = world().store();
    for (int level = from; level <= to; ++level)
        SocialController::SendUserLevelData(level, store.GetInt(keys::LevelScoreKey(level)),
                                            store.GetInt(keys::LevelStarsKey(level)));
}

void UserUpdatedData::UpdateDataOnFbLogin() {
    if (dataUpdated) return;
    // Up just while the levels go out, so a call arriving meanwhile returns at once; lowered
    // afterwards so that a later login uploads again.
    dataUpdated = true;
    int unlocked = world().store().GetInt(keys::kCurrentUnlockedLevel);
    // With 57 unlocked this sends 1 to 56. From a full batch upwards it sends exactly the first
    // batch and leaves the rest to SendSplitData.
    SendLevels(1, unlocked >= sync::kLevelBatch ? sync::kLevelBatch : unlocked - 1);
    dataUpdated = false;
    SetBoosterdatatoServer();
}

void UserUpdatedData::SetBoosterdatatoServer() {
    engine::Store& store = world().store();
    // A vector keeps the order of insertion; a map would sort the keys and lose the order the
    // service expects.
    std::vector<std::pair<std::string, int>> snapshot;
    for (int boost : kSnapshotBoosts)
        snapshot.emplace_back(sync::kBoostKeyPrefix + std::to_string(boost),
                              store.GetInt(ToString(static_cast<BoostType>(boost))));
    snapshot.emplace_back(sync::kGemsKey, store.GetInt(keys::kGems));
    snapshot.emplace_back(sync::kLifesKey, store.GetInt(keys::kLifes));
    snapshot.emplace_back(sync::kTicketsKey, store.GetInt(keys::kTickets));
    snapshot.emplace_back(sync::kUserLevelsKey, store.GetInt(keys::kCurrentUnlockedLevel));
    for (const auto& [key, value] : snapshot)
        SocialController::SendUserBoostData(key, std::to_string(value));
}

void UserUpdatedData::SendSplitData(int currentUpdatedLevels) {
    const int n = currentUpdatedLevels;
    // Takes whole batch ends alone: with batches of 100, neither 0 nor 150 sends anything.
    if (n < sync::kLevelBatch || n > sync::kMaxLevels || n % sync::kLevelBatch != 0) return;
    int unlocked = world().store().GetInt(keys::kCurrentUnlockedLevel);
    // For n = 100, 350 unlocked sends 101 to 200 and 157 unlocked sends 101 to 156. With 80
    // unlocked the end is 79, before the start, so nothing goes out.
    SendLevels(n + 1, std::min(n + sync::kLevelBatch, unlocked - 1));
}

void UserUpdatedData::GetBoosterdataFromServer(
    const std::map<std::string, std::string>& boosterData,
    const std::map<std::string, std::string>& levelsReward,
    const std::map<std::string, std::string>&) {
    engine::Store& store = world().store();
    // A received value is taken only when the service itself would accept it.
    auto accepted = [&](const std::string& key, const std::string& value) {
        // An empty value is dropped without a log line; a refused one is logged with its reason.
        if (value.empty()) return false;
        std::string why = sync::CheckValue(key, value, levelCount);
        if (why.empty()) return true;
        Log("skipped " + key + ": " + why);
        return false;
    };
    // While the flag is 0 the received values replace the device's. This method does not change
    // the flag, so a further call merges again until it is set elsewhere.
    if (store.GetInt(keys::kOnfirstLogin) == 0) {
        for (const auto& [key, value] : boosterData) {
            if (!accepted(key, value)) continue;
            // The result is dereferenced unchecked, so accepted() has to come first.
            int number = static_cast<int>(*sync::ParseDecimal(value));
            if (key.rfind(sync::kBoostKeyPrefix, 0) == 0) {
                // The boost's number is the key's last character, so "Boost_3" gives 3. This holds
                // for one-digit numbers.
                InitScript::TakeOnlineBoost(store, static_cast<BoostType>(key.back() - '0'),
                                            number);
            } else if (key == sync::kLifesKey) {
                InitScript::TakeOnlineLifes(store, number);
            } else if (key == sync::kGemsKey) {
                InitScript::TakeOnlineGems(store, number);
            } else if (key == sync::kTicketsKey) {
                InitScript::TakeOnlineTickets(store, number);
            } else if (key == sync::kUserLevelsKey) {
                UserMaxLevel = number;
                store.SetInt(keys::kCurrentUnlockedLevel, number);
            }
        }
        for (const auto& [key, value] : levelsReward) {
            if (key != sync::kLevelRewardKey || !accepted(key, value)) continue;
            // Stored in the static member first, so the text is kept even when no InitScript
            // exists to read it now.
            InitScript::levelRewards = value;
            if (InitScript::Instance) InitScript::Instance->GetLevelRewardsFromParse(0);
        }
    } else if (auto it = boosterData.find(sync::kUserLevelsKey);
               it != boosterData.end() && accepted(it->first, it->second)) {
        // After the first login the device's own values stand, and the online level is just noted
        // in UserMaxLevel.
        UserMaxLevel = static_cast<int>(*sync::ParseDecimal(it->second));
    }
    store.Flush();
}

void UserUpdatedData::GetLeveldataFromServer(const std::map<int, int>& Levelstars,
                                             const std::map<int, int>& Levelscores) {
    engine::Store& store = world().store();
    // Stars and scores are checked separately, so a level with bad stars can still get its score.
    // Accepted values overwrite the stored ones, whatever the first-login flag says.
    for (const auto& [level, stars] : Levelstars) {
        if (level < 1 || level > levelCount || stars < 0 || stars > sync::kMaxStars) {
            Log("skipped the stars of level " + std::to_string(level));
            continue;
        }
        store.SetInt(keys::LevelStarsKey(level), stars);
    }
    for (const auto& [level, score] : Levelscores) {
        if (level < 1 || level > levelCount || score < 0 || score > sync::kMaxScore) {
            Log("skipped the score of level " + std::to_string(level));
            continue;
        }
        store.SetInt(keys::LevelScoreKey(level), score);
    }
    store.Flush();
}

}  // namespace bloom
