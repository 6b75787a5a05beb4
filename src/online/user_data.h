#pragma once
// What the online service delivered, held until the game takes it.

#include <map>
#include <string>

namespace bloom {

struct UserData {
    static thread_local std::map<int, int> levelStars;
    static thread_local std::map<int, int> levelScores;
    /// "Gems_", "Boost_3", "UserLevels_" ... -> decimal text.
    static thread_local std::map<std::string, std::string> boosters;
    /// "level_Reward" -> the chest status string.
    static thread_local std::map<std::string, std::string> leveRewards;
    /// Carries no progress values (the player's name and picture).
    static thread_local std::map<std::string, std::string> otherdata_Server;

    static void Clear();
};

}  // namespace bloom
