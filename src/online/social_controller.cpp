#include "online/social_controller.h"

namespace bloom {

// The online profile service is not connected yet: these reports are dropped.
void SocialController::SendUserBoostData(const std::string&, const std::string&) {}
void SocialController::SendUserBoostDataInGame(const std::string&, const std::string&) {}
void SocialController::SendUserLevelDatanWin(int, int, int) {}
void SocialController::SendLevelsRewardData(const std::string&, const std::string&) {}

}  // namespace bloom
