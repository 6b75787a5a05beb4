/*
 * Counts the map's level buttons on Awake, and can save the buttons' positions to the store under
 * numbered keys.
 */
#include "profile/game_total_levels.h"

#include <sstream>

#include "profile/game_log.h"
#include "profile/store_keys.h"

namespace bloom {

thread_local int GameTotalLevels::totalLevelsNum = 1;

void GameTotalLevels::Awake() {
    totalLevelsNum = static_cast<int>(gameObject().children().size());
}

void GameTotalLevels::SavePositions(engine::GameObject& parent) {
    engine::Store& store = parent.world().store();
    int i = 0;
    for (const auto& child : parent.children()) {
        // Numbering starts at 1, so the first child is stored under "Level_X_1" and "Level_Y_1";
        // the single flush follows the loop.
        ++i;
        const engine::Vec3 p = child->transform().localPosition;
        store.SetFloat(keys::LevelXKey(i), p.x);
        store.SetFloat(keys::LevelYKey(i), p.y);
        std::ostringstream line;
        line << "Level -" << i << " X = " << p.x << " :: Y = " << p.y;
        GameLog::Write(line.str());
    }
    store.Flush();
}

}  // namespace bloom
