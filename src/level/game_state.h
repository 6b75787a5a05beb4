#pragma once
// The states a level runs through, from the map to the end of a level and back.

namespace bloom {

/// The numbers are part of the game's save and debug output; keep them.
enum class GameState {
    Map = 0,
    PrepareGame,
    PrepareBoosts,
    Playing,
    Highscore,
    GameOver,
    Pause,
    PreWinAnimations,
    Win,
    WaitForPopup,
    WaitAfterClose,
    BlockedGame,
    Tutorial,
    PreTutorial,
    WaitForPotion,
    PreFailed,
    PreFailedBomb,
    RegenLevel,
};

/// Which advertisement slot the next return to the map uses.
enum class AD_TYPE { NONE = 0, WIN, FAIL };

/// The member name ("Playing"); "UNKNOWN" outside the enumeration.
const char* ToString(GameState state);
const char* ToString(AD_TYPE type);

}  // namespace bloom
