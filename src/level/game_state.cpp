/*
 * Maps each game state and advertisement slot to the spelling of its member name, with one switch
 * per enumeration; the results are string literals, so a caller may keep the pointer and must not
 * free it.
 */
#include "level/game_state.h"

namespace bloom {

const char* ToString(GameState state) {
    // With no default case, a compiler that checks switches over an enumeration can point out a
    // member added to GameState but not here.
    switch (state) {
        case GameState::Map:
            return "Map";
        case GameState::PrepareGame:
            return "PrepareGame";
        case GameState::PrepareBoosts:
            return "PrepareBoosts";
        case GameState::Playing:
            return "Playing";
        case GameState::Highscore:
            return "Highscore";
        case GameState::GameOver:
            return "GameOver";
        case GameState::Pause:
            return "Pause";
        case GameState::PreWinAnimations:
            return "PreWinAnimations";
        case GameState::Win:
            return "Win";
        case GameState::WaitForPopup:
            return "WaitForPopup";
        case GameState::WaitAfterClose:
            return "WaitAfterClose";
        case GameState::BlockedGame:
            return "BlockedGame";
        case GameState::Tutorial:
            return "Tutorial";
        case GameState::PreTutorial:
            return "PreTutorial";
        case GameState::WaitForPotion:
            return "WaitForPotion";
        case GameState::PreFailed:
            return "PreFailed";
        case GameState::PreFailedBomb:
            return "PreFailedBomb";
        case GameState::RegenLevel:
            return "RegenLevel";
    }
    // Reached by a number cast to GameState that has no member, such as 18: Map is 0 and
    // RegenLevel comes out as 17.
    return "UNKNOWN";
}

const char* ToString(AD_TYPE type) {
    switch (type) {
        case AD_TYPE::NONE:
            return "NONE";
        case AD_TYPE::WIN:
            return "WIN";
        case AD_TYPE::FAIL:
            return "FAIL";
    }
    return "UNKNOWN";
}

}  // namespace bloom
