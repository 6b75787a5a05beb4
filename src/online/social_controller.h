#pragma once
// The facade to the online profile service: every profile change is reported through it.
// Reports have no result and the game never waits for them. The service itself comes with
// the online profile; until then the reports go nowhere.

#include <string>

namespace bloom {

class SocialController {
  public:
    /// A level-progress value under a key prefix ("UserLevels_").
    static void SendUserBoostData(const std::string& keyPrefix, const std::string& value);
    /// A balance or boost stock after a change in play ("Lifes_", "Boost_3").
    static void SendUserBoostDataInGame(const std::string& key, const std::string& value);
    /// A won level's score and stars.
    static void SendUserLevelDatanWin(int level, int score, int stars);
    /// The chest states as one status string ("level_Reward").
    static void SendLevelsRewardData(const std::string& key, const std::string& status);
};

}  // namespace bloom
