#pragma once
// The keys and value checks the game and the online service share. Both sides accept a
// profile value only when it passes these checks: the service refuses the request, the
// game's first-login merge skips the value. Header-only so that the service can use it
// without linking the game.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bloom::sync {

inline constexpr const char* kGemsKey = "Gems_";
inline constexpr const char* kTicketsKey = "Tickets_";
inline constexpr const char* kLifesKey = "Lifes_";
inline constexpr const char* kBoostKeyPrefix = "Boost_";
inline constexpr const char* kUserLevelsKey = "UserLevels_";
inline constexpr const char* kLevelRewardKey = "level_Reward";

/// The boost kinds 0 (ExtraMoves) ... 6 (Energy), reported as "Boost_" + n.
inline constexpr int kBoostKinds = 7;
/// A balance or boost stock above this is no honest value.
inline constexpr std::int64_t kMaxBalance = 99999;
/// A best score above this is no honest value.
inline constexpr std::int64_t kMaxScore = 100000000;
inline constexpr int kMaxStars = 3;
/// The level uploads run in batches of 100 up to level 2500: no level set is longer.
inline constexpr int kMaxLevels = 2500;
inline constexpr int kLevelBatch = 100;
/// The chest status: one group of digits per fifteen levels, separated by commas.
inline constexpr std::size_t kMaxRewardText = 2 * kMaxLevels;
/// The avatar pictures a player can choose from.
inline constexpr int kAvatarCount = 8;

/// Decimal text (an optional minus sign and 1-18 digits) as a number; nothing otherwise.
inline std::optional<std::int64_t> ParseDecimal(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

enum class KeyKind { Unknown, Balance, UnlockedLevel, RewardText };

inline KeyKind KindOfKey(std::string_view key) {
    if (key == kGemsKey || key == kTicketsKey || key == kLifesKey) return KeyKind::Balance;
    if (key == kUserLevelsKey) return KeyKind::UnlockedLevel;
    if (key == kLevelRewardKey) return KeyKind::RewardText;
    std::string_view prefix = kBoostKeyPrefix;
    if (key.size() == prefix.size() + 1 && key.substr(0, prefix.size()) == prefix) {
        char n = key.back();
        if (n >= '0' && n < '0' + kBoostKinds) return KeyKind::Balance;
    }
    return KeyKind::Unknown;
}

/// Why a profile value is refused, or empty when it is acceptable. levelCount is the
/// length of the level set; an unlocked level may be one past it (every level won).
inline std::string CheckValue(std::string_view key, std::string_view value, int levelCount) {
    KeyKind kind = KindOfKey(key);
    if (kind == KeyKind::Unknown) return "unknown key: " + std::string(key);
    if (kind == KeyKind::RewardText) {
        if (value.size() > kMaxRewardText) return "level_Reward is too long";
        for (char c : value)
            if ((c < '0' || c > '9') && c != ',')
                return "level_Reward holds something other than digits and commas";
        return {};
    }
    auto number = ParseDecimal(value);
    if (!number) return std::string(key) + " is not a number";
    if (kind == KeyKind::UnlockedLevel) {
        if (*number < 1 || *number > levelCount + 1)
            return std::string(key) + " is outside the level set";
        return {};
    }
    if (*number < 0) return std::string(key) + " is negative";
    if (*number > kMaxBalance) return std::string(key) + " is above the maximum";
    return {};
}

/// Why a level result is refused, or empty when it is acceptable.
inline std::string CheckLevelResult(std::int64_t level, std::int64_t score, std::int64_t stars,
                                    int levelCount) {
    if (level < 1 || level > levelCount) return "level outside the level set";
    if (stars < 0 || stars > kMaxStars) return "stars outside 0-3";
    if (score < 0 || score > kMaxScore) return "score outside 0-" + std::to_string(kMaxScore);
    return {};
}

}  // namespace bloom::sync
