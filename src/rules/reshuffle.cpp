// A board without a possible chain: the no-moves notice and the reshuffle, which replaces
// the plain pieces and bombs while striped pieces and ingredients keep their cells.
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"
#include "rules/tips_manager.h"

namespace bloom {

void LevelManager::CheckPossibleCombines() {
    if (TipsManager::THIS) TipsManager::THIS->StartSearch();
}

void LevelManager::NoMatches() {
    StartCoroutine(NoMatchesCor(), "NoMatchesCor");
}

engine::Routine LevelManager::NoMatchesCor() {
    if (GameStatus != GameState::Playing) co_return;
    engine::World& w = world();
    w.audio().PlayOneShot("noMatch");
    if (engine::GameObject* canvas = w.Find("Canvas"))
        if (engine::Transform* notice = canvas->transform().Find("NoMoreMatches"))
            notice->gameObject().SetActive(true);
    SetGameStatus(GameState::RegenLevel);
    co_await engine::Seconds(1);
    ReGenLevel();
}

void LevelManager::ReGenLevel() {
    SetDragBlocked(true);
    if (GameStatus != GameState::Playing) DestroyItems(GameStatus == GameState::RegenLevel);
    GenerateNewItems(false);
    if (target == Target::BOMBS) StartCoroutine(InitBombs(), "InitBombs");
    SetDragBlocked(false);
    SetGameStatus(GameState::Playing);
    OnLevelLoaded.Invoke();
}

void LevelManager::DestroyItems(bool withoutEffects) {
    for (engine::GameObject* obj : world().FindGameObjectsWithTag("Item")) {
        Item* piece = obj->GetComponent<Item>();
        if (!piece || piece->CurrentType == ItemsTypes::INGREDIENT || piece->IsExtraItem())
            continue;
        if (withoutEffects) {
            // Fading out, it is no piece of the board any more: searches and random picks
            // (new bombs) must not find it.
            obj->tag = "Untagged";
            piece->SmoothDestroy();
            piece->square.reset();
        } else {
            piece->DestroyItem(false);
        }
    }
}

}  // namespace bloom
