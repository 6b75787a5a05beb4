#pragma once
// What the online service delivered, held until the game takes it.

#include <map>
#include <string>

namespace bloom {

struct UserData {
    static std::map<int, int> levelStars;
    static std::map<int, int> levelScores;
    /// "Gems_", "Boost_3", "UserLevels_" ... -> decimal text.
    static std::map<std::string, std::string> boosters;
    /// "level_Reward" -> the chest status string.
    static std::map<std::string, std::string> leveRewards;
    /// Carries no progress values (the player's name and picture).
    static std::map<std::string, std::string> otherdata_Server;

    static void Clear();
};

}  // namespace bloom
