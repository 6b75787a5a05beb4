/*
 * Tells what type of value belongs under a profile key, judging by the key's text alone. TypeOfKey
 * tries the fixed names first, then the key families that carry numbers, which IsNumbered checks
 * by prefix, suffix and the digits between. A key that fits nowhere yields no type, and ToString
 * puts a type into words. Nothing here reads the store or keeps state.
 */
#include "profile/store_keys.h"

#include <cctype>

#include "profile/boost_type.h"

namespace bloom::keys {

namespace {

// `key` is `prefix`, then digits, then `suffix` (digits, "_", digits when `twoNumbers`).
bool IsNumbered(std::string_view key, std::string_view prefix, std::string_view suffix,
                bool twoNumbers = false) {
    // The length test demands at least one character in between and stops prefix and suffix from
    // overlapping. "Level.StarsCount" matches both through its one dot, but has 16 characters
    // against 17 needed for the two, and the subtraction below would wrap round.
    if (!key.starts_with(prefix) || !key.ends_with(suffix) ||
        key.size() <= prefix.size() + suffix.size())
        return false;
    key = key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
    int underscores = 0;
    for (std::size_t i = 0; i < key.size(); ++i) {
        // One underscore is allowed, and not at either end: "15_3" passes, while "_3", "15_" and
        // "1_5_3" fail.
        if (key[i] == '_' && twoNumbers && i > 0 && i + 1 < key.size() && underscores == 0) {
            ++underscores;
            continue;
        }
        // The cast is needed because isdigit is undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(key[i]))) return false;
    }
    // Rejects "LevelReward15", which has digits but lacks the chest number.
    return underscores == (twoNumbers ? 1 : 0);
}

}  // namespace

const char* ToString(KeyType type) {
    switch (type) {
        case KeyType::Int:
            return "a whole number";
        case KeyType::Float:
            return "a number";
        case KeyType::Text:
            return "a text";
    }
    return "?";
}

std::optional<KeyType> TypeOfKey(std::string_view key) {
    static constexpr const char* kInts[] = {kLauched,
                                            kGems,
                                            kLifes,
                                            kTickets,
                                            kMusic,
                                            kSound,
                                            kWindowWidth,
                                            kWindowHeight,
                                            kCurrentUnlockedLevel,
                                            kOpenLevel,
                                            kOpenLevelTest,
                                            kOnLoadData,
                                            kChStartDay,
                                            kOnDataStart,
                                            kOfferStartDay,
                                            kRateUsOpened,
                                            kShowAdFrequency,
                                            kOnfirstLogin};
    // The key is a string_view, so == compares characters, not addresses.
    for (const char* k : kInts)
        if (key == k) return KeyType::Int;
    for (const char* k : kTutorials)
        if (key == k) return KeyType::Int;
    for (const char* k : kUnlocks)
        if (key == k) return KeyType::Int;
    for (BoostType b : kAllBoosts)
        if (key == bloom::ToString(b)) return KeyType::Int;
    if (key == kRestLifeTimer) return KeyType::Float;
    if (key == kDateOfExit || key == kLastRateTimeTicks || key == kOnlineAccount)
        return KeyType::Text;
    // Only the shape is checked, not the range: "LevelReward7_9" counts as a whole number although
    // no block ends at 7.
    if (IsNumbered(key, "Level.", ".StarsCount") || IsNumbered(key, "Score", "") ||
        IsNumbered(key, "LevelReward", "", true))
        return KeyType::Int;
    if (IsNumbered(key, "Level_X_", "") || IsNumbered(key, "Level_Y_", "")) return KeyType::Float;
    return std::nullopt;
}

}  // namespace bloom::keys
