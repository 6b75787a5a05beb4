// The profile's part of the rewards: the star chests of every block of 15 levels and their
// status string, and the rating prompt's daily check.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "online/social_controller.h"
#include "profile/game_log.h"
#include "profile/game_total_levels.h"
#include "profile/init_script.h"
#include "profile/reward_tables.h"

namespace bloom {

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
// A tick is 100 nanoseconds, so a day is 864,000,000,000 ticks. The LL keeps the whole product in
// 64 bits.
constexpr int64_t kDayTicks = 24LL * 3600 * kTicksPerSecond;

// Empty parts between separators are kept, because a part's position tells which block it belongs
// to. Only an empty last part is dropped: "2200,0000," gives two parts, not three.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == sep) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// A stored moment in ticks: whole digits within the calendar (years 1 to 9999).
std::optional<int64_t> ParseTicks(const std::string& text) {
    // The largest 64-bit value has 19 digits. A 19-digit text above it is clamped by strtoll and
    // then fails the calendar limit below.
    if (text.empty() || text.size() > 19) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    const int64_t ticks = std::strtoll(text.c_str(), nullptr, 10);
    if (ticks > engine::LocalDateTime::Last().Ticks()) return std::nullopt;
    return ticks;
}

}  // namespace

// The thresholds in kChests rise, so a count of n means chests 1 to n. With 37 stars, 15, 25 and
// 35 are reached and the result is 3.
int ChestsEarned(int stars) {
    int n = 0;
    for (const ChestReward& chest : kChests)
        if (stars >= chest.stars) ++n;
    return n;
}

// Raises earned chests from 0 to 2 and leaves every other state alone, so repeated calls are
// harmless to a chest already at 1 or 2. For blockEnd 30 the stars of levels 16 to 30 count.
void InitScript::CheckStatus(int blockEnd) {
    engine::Store& store = world().store();
    const int earned = ChestsEarned(GetStarCount(blockEnd - 14, blockEnd));
    bool changed = false;
    for (int k = 1; k <= earned; ++k) {
        const std::string key = keys::LevelRewardKey(blockEnd, k);
        if (store.GetInt(key) == 0) {
            store.SetInt(key, 2);
            changed = true;
        }
    }
    if (changed) store.Flush();
}

void InitScript::GetLevelRewards() {
    engine::Store& store = world().store();
    std::string text;
    // The limit lies one block past the last level so that an incomplete last block is included:
    // with 40 levels the ends are 15, 30 and 45. Each block adds its four states and a comma, such
    // as "2200,".
    for (int end = kChestBlock; end <= GameTotalLevels::totalLevelsNum + kChestBlock;
         end += kChestBlock) {
        CheckStatus(end);
        for (int k = 1; k <= 4; ++k)
            text += std::to_string(store.GetInt(keys::LevelRewardKey(end, k)));
        text += ",";
    }
    levelRewards = text;
    if (!text.empty()) levelRewardArrays = Split(text, ',');
}

void InitScript::SendLevelsRewardParse() {
    // Rebuilds the string first, so chests earned since the last call are sent too.
    GetLevelRewards();
    SocialController::SendLevelsRewardData("level_Reward", levelRewards);
}

// Reads the format GetLevelRewards writes, where position alone names the chest: the third
// character of the second part goes to LevelReward30_3. Stored states are overwritten, even by a
// lower one.
void InitScript::GetLevelRewardsFromParse(int) {
    engine::Store& store = world().store();
    if (!levelRewards.empty()) {
        const std::vector<std::string> parts = Split(levelRewards, ',');
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const int end = kChestBlock * static_cast<int>(i + 1);
            for (std::size_t j = 0; j < parts[i].size() && j < 4; ++j) {
                const char c = parts[i][j];
                // Only the three chest states are taken; anything else leaves the chest.
                if (c < '0' || c > '2') {
                    GameLog::Write("profile: chest status '" + std::string(1, c) + "' for " +
                                   keys::LevelRewardKey(end, static_cast<int>(j + 1)) +
                                   " is not 0, 1 or 2; the chest is left as it is");
                    continue;
                }
                store.SetInt(keys::LevelRewardKey(end, static_cast<int>(j + 1)), c - '0');
            }
        }
        store.Flush();
    }
    // Has to follow the import: a 0 just taken over for a chest that the stars have earned becomes
    // 2 again.
    for (int end = kChestBlock; end <= GameTotalLevels::totalLevelsNum; end += kChestBlock)
        CheckStatus(end);
}

// --- rating prompt -----------------------------------------------------------------------

void InitScript::RateInitialize() {
    engine::Store& store = world().store();
    const int64_t now = world().device().Now().Ticks();
    if (!ParseTicks(store.GetString(keys::kLastRateTimeTicks))) {
        if (store.HasKey(keys::kLastRateTimeTicks))
            GameLog::Write(std::string("profile: ") + keys::kLastRateTimeTicks +
                           " cannot be read; the rating prompt counts as a week ago");
        // Backdating by a week lets the day's wait in RateUsCheck count as over at once. The floor
        // of 0 matters because ParseTicks rejects a minus sign.
        store.SetString(keys::kLastRateTimeTicks,
                        std::to_string(std::max<int64_t>(now - 7 * kDayTicks, 0)));
        store.Flush();
    }
    RateUsCheck();
}

void InitScript::RateUsCheck() {
    engine::Store& store = world().store();
    const int64_t now = world().device().Now().Ticks();
    // An unreadable time counts as now, which leaves a full day to wait and so no prompt.
    const int64_t last = ParseTicks(store.GetString(keys::kLastRateTimeTicks)).value_or(now);
    // Whole seconds left until a day since the last prompt has passed.
    if ((last + kDayTicks - now) / kTicksPerSecond > 0) return;
    if (!store.HasKey(keys::kRateUsOpened)) {
        store.SetInt(keys::kRateUsOpened, 0);
        store.Flush();
    }
    // The counter is reset only once a prompt is due, so a check that fails here, for example
    // offline, keeps the count for the next one.
    if (store.GetInt(keys::kRateUsOpened) != 0 || rateIncrementer < ratePerCount ||
        !world().device().IsOnline())
        return;
    rateIncrementer = 0;
    rateTemp = 0;
    // The prompt time is not stored here but in OnRatePopupShown, so scheduling alone does not
    // start the next day's wait.
    StartCoroutine(ShowRateLater(), "ShowRateLater");
}

engine::Routine InitScript::ShowRateLater() {
    co_await engine::RealSeconds(0.2f);
    // Tested after the wait, since the popup may have gone in the meantime.
    if (rate) rate->SetActive(true);
}

void InitScript::OnRatePopupShown() {
    world().store().SetString(keys::kLastRateTimeTicks,
                              std::to_string(world().device().Now().Ticks()));
    world().store().Flush();
}

void InitScript::OnRateButton() {
    engine::Device& device = world().device();
    if (device.IsOnline()) {
        device.OpenLink(RateURL);
        // Any value but 0 makes RateUsCheck return early. Offline the flag stays as it was, so the
        // prompt can come back.
        world().store().SetInt(keys::kRateUsOpened, 1);
        world().store().Flush();
    } else {
        device.ShowMessage("Network", "No Internet Access");
    }
}

}  // namespace bloom
