// The limit of a level: the seconds timer, the time bonus pieces and keep-playing after a
// loss.
#include "engine/animation.h"
#include "level/level_manager.h"
#include "profile/init_script.h"
#include "rules/object_names.h"
#include "rules/popup.h"

namespace bloom {

namespace {
constexpr int kTimeBonus = 5;
constexpr float kTimeBonusLife = 1;
}  // namespace

engine::Routine LevelManager::TimeTick() {
    for (;;) {
        if (GameStatus == GameState::Playing && limitType == LIMIT::TIME) {
            Limit -= 1;
            CheckWinLose();
        }
        if (GameStatus == GameState::Map || GameStatus == GameState::GameOver || Limit <= 0) break;
        co_await engine::Seconds(1);
    }
    timeTickRoutine = 0;
}

void LevelManager::RestartTimer() {
    // Stopped in every level, so that the timer of an earlier timed level cannot run on.
    if (timeTickRoutine != 0) StopCoroutine(timeTickRoutine);
    timeTickRoutine = 0;
    if (limitType != LIMIT::TIME) return;
    const uint64_t id = StartCoroutine(TimeTick(), "TimeTick");
    // A timer that ended in its first step is not running.
    if (IsRunning(id)) timeTickRoutine = id;
}

void LevelManager::TimeBonus(engine::GameObject& piece) {
    if (limitType != LIMIT::TIME) return;
    engine::Transform* bonus = piece.transform().Find("5sec");
    if (!bonus) return;
    engine::GameObject& flyer = bonus->gameObject();
    // It leaves the piece so that it can fly on after the piece is gone.
    flyer.transform().SetParent(static_cast<engine::GameObject*>(nullptr), true);
    if (auto* anim = flyer.GetComponent<engine::Animator>()) anim->Play("5secfly");
    world().Destroy(&flyer, kTimeBonusLife);
    if (GameStatus == GameState::Playing) Limit += kTimeBonus;
}

bool LevelManager::BuyFailed() {
    // A free continue is not on offer: the price is at least one gem.
    const int cost = FailedCost > 0 ? FailedCost : 1;
    InitScript* profile = InitScript::Instance;
    if (!profile || InitScript::Gems < cost) return false;
    profile->SpendGems(cost);
    return true;
}

void LevelManager::GoOnFailed() {
    Limit += limitType == LIMIT::MOVES ? ExtraFailedMoves : ExtraFailedSecs;
    lostToBomb = false;
    if (target == Target::BOMBS) RechargeBombs();
    PlayMusic(1);
    if (engine::GameObject* panel = world().FindIncludingInactive(
            std::string(names::kCanvasGlobal) + "/" + names::kMenuFailed)) {
        // Whoever grants it (the panel's buttons, a rewarded video), the panel closes back
        // into the level rather than to the map.
        if (panel->activeInHierarchy()) {
            if (auto* popup = panel->GetComponent<Popup>()) popup->keepGaming = true;
            panel->SendMessage("CloseMenu");
        }
    }
    SetGameStatus(GameState::Playing);
    RestartTimer();
}

}  // namespace bloom
