#include "rules/win_lose.h"

#include "level/level_manager.h"

namespace bloom {

namespace {

bool GoalMet(const LevelData& d, int score, int rest, int targetStars) {
    switch (d.target) {
        case Target::SCORE:
            return score >= d.star3 && score >= targetStars;
        case Target::COLLECT:
        case Target::ITEMS:
            return rest <= 0;
        case Target::BLOCKS:
            return d.targetBlocks <= 0;
        case Target::CAGES:
            return d.TargetCages <= 0;
        case Target::BOMBS:
            return d.TargetBombs >= d.bombsCollect;
    }
    return false;
}

bool GoalFailed(const LevelData& d, int score, int rest, int targetStars) {
    switch (d.target) {
        case Target::SCORE:
            return score < targetStars;
        case Target::COLLECT:
        case Target::ITEMS:
            return rest > 0;
        case Target::BLOCKS:
            return d.targetBlocks > 0;
        case Target::CAGES:
            return d.TargetCages > 0;
        case Target::BOMBS:
            return false;  // bombs left end the level by blowing up
    }
    return true;
}

}  // namespace

LevelOutcome JudgeLevel(const LevelData& d, int score, int rest, int targetStars) {
    if (d.Limit > 0) {
        // With moves or time left a met goal still needs the first star; a score goal
        // plays on to three stars.
        return GoalMet(d, score, rest, targetStars) && score >= d.star1 ? LevelOutcome::Win
                                                                        : LevelOutcome::GoOn;
    }
    const bool failed = GoalFailed(d, score, rest, targetStars);
    if (score >= d.star1) {
        if (failed) return LevelOutcome::Lose;
        const bool met =
            d.target == Target::SCORE ? score >= targetStars : GoalMet(d, score, rest, targetStars);
        // Only a bombs level can get here: it goes on until the bombs are in or one blows.
        return met ? LevelOutcome::Win : LevelOutcome::GoOn;
    }
    if (d.target == Target::SCORE) return failed ? LevelOutcome::Lose : LevelOutcome::Win;
    return LevelOutcome::Lose;
}

void LevelManager::CheckWinLose() {
    // Only a level in play can end; a late caller must not end it twice.
    if (GameStatus != GameState::Playing) return;
    if (Limit <= 0) Limit = 0;
    switch (JudgeLevel(*this, Score, GetRestIngredients(), GetScoresOfTargetStars())) {
        case LevelOutcome::Win:
            SetGameStatus(GameState::PreWinAnimations);
            break;
        case LevelOutcome::Lose:
            SetGameStatus(GameState::GameOver);
            break;
        case LevelOutcome::GoOn:
            break;
    }
}

}  // namespace bloom
