// First versions of the boost hooks the match engine relies on; the boosts replace them.
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"

namespace bloom {

// Aimed boosts come with the boost buttons; until then none can be armed.
bool LevelManager::IsAimedBoostArmed() const {
    return false;
}
void LevelManager::BoostTapOnSquare(Square&) {}

}  // namespace bloom
