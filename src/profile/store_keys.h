#pragma once
// Every key of the persistent profile the game's own code reads or writes.

#include <optional>
#include <string>
#include <string_view>

namespace bloom::keys {

inline constexpr const char* kLauched = "Lauched";
inline constexpr const char* kGems = "Gems";
inline constexpr const char* kLifes = "Lifes";
inline constexpr const char* kTickets = "Tickets";
inline constexpr const char* kMusic = "Music";
inline constexpr const char* kSound = "Sound";
// 1: the player asked for less motion (decorations still; the game's timing unchanged).
inline constexpr const char* kReducedMotion = "ReducedMotion";
// The desktop window's size when it was last closed (not full screen).
inline constexpr const char* kWindowWidth = "WindowWidth";
inline constexpr const char* kWindowHeight = "WindowHeight";
inline constexpr const char* kCurrentUnlockedLevel = "CurrentUnlockedLevel";
inline constexpr const char* kOpenLevel = "OpenLevel";
inline constexpr const char* kOpenLevelTest = "OpenLevelTest";
inline constexpr const char* kRestLifeTimer = "RestLifeTimer";
inline constexpr const char* kDateOfExit = "DateOfExit";
inline constexpr const char* kTutorialIceblock = "tutorial_iceblock";
inline constexpr const char* kTutorialIngredients = "tutorial_ingrediants";
inline constexpr const char* kTutorialPumpkins = "tutorial_pumpkins";
inline constexpr const char* kTutorialSpikes = "tutorial_spikes";
inline constexpr const char* kTutorials[] = {kTutorialIceblock, kTutorialIngredients,
                                             kTutorialPumpkins, kTutorialSpikes};
inline constexpr const char* kUnlocks[] = {"Unlock_Stripes", "Unlock_Colorful_bomb", "Unlock_Bomb",
                                           "Unlock_Shovel", "Unlock_Energy"};
inline constexpr const char* kOnLoadData = "OnLoadData";
inline constexpr const char* kChStartDay = "chstartDay";
inline constexpr const char* kOnDataStart = "OnDataStart";
inline constexpr const char* kOfferStartDay = "OfferStartDay";
inline constexpr const char* kLastRateTimeTicks = "LastRateTimeTicks";
inline constexpr const char* kRateUsOpened = "RateUsOpened";
inline constexpr const char* kShowAdFrequency = "ShowAdFrequency";
inline constexpr const char* kOnfirstLogin = "OnfirstLogin";
// The online account (player name) the profile is joined to; never a secret.
inline constexpr const char* kOnlineAccount = "OnlineAccount";

/// "Level.{0:000}.StarsCount": at least three digits, e.g. Level.007.StarsCount.
std::string LevelStarsKey(int level);
/// "Score" + n, e.g. Score7.
std::string LevelScoreKey(int level);
/// "LevelReward" + L + "_" + k: chest k of the block of 15 levels ending at L.
std::string LevelRewardKey(int blockEnd, int chest);
/// "Level_X_" + i and "Level_Y_" + i: where the map's i-th button stands.
std::string LevelXKey(int index);
std::string LevelYKey(int index);

/// What the game keeps under a key of the profile.
enum class KeyType { Int, Float, Text };
const char* ToString(KeyType type);
/// The type of one of the game's own keys (the fixed ones above, the boosts and the keys
/// made by the functions above); nothing for any other key.
std::optional<KeyType> TypeOfKey(std::string_view key);

}  // namespace bloom::keys
