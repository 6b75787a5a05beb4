#pragma once
// Shared steps of the level-rule tests: start a level from the map with a known board,
// and wait for the board and every goal flight to come to rest.

#include <string>
#include <vector>

#include "support/board_helpers.h"
#include "support/game_fixture.h"

namespace bloom::test {

/// Starts level 1 from the map, lets the level start settle (bomb placement included),
/// then lays `pieces` (board_helpers tokens).
inline bool StartWithPieces(GameWorld& game, const std::string& text,
                            const std::vector<std::string>& pieces) {
    if (!game.StartLevel(1, text)) return false;
    game.world.StepSeconds(1.5f);
    if (!pieces.empty()) LayPieces(game, pieces);
    return true;
}

/// Nothing moves, resolves or flies.
inline bool AtRest(GameWorld& game, float maxSeconds = 30) {
    game.world.Step();
    return game.world.RunUntil(
        [&] {
            const LevelManager& lm = game.level();
            return lm.IsBoardStill() && !lm.dragBlocked && !lm.ingredientFly;
        },
        maxSeconds);
}

/// A 5 x 5 level of plain cells with the given keyword lines (they override the defaults
/// of GridLevel: 20 moves, stars 100/200/300).
inline std::string Level5(const std::string& extra,
                          const std::vector<std::string>& grid = {
                              "10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10",
                              "10 10 10 10 10", "10 10 10 10 10"}) {
    return GridLevel(grid, 4, extra);
}

/// A board of four colours where the only runs of three are the ones a test lays on top.
inline std::vector<std::string> Mixed5() {
    return {"1 2 3 1 2", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "2 3 1 2 3"};
}

}  // namespace bloom::test
