// A board without a possible chain: the no-moves notice and the reshuffle, which replaces
// the plain pieces and bombs while striped pieces and ingredients keep their cells.
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"
#include "rules/object_names.h"
#include "rules/tips_manager.h"

#include <vector>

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
    if (engine::GameObject* canvas = w.Find(names::kLevelCanvas))
        if (engine::Transform* notice = canvas->transform().Find("NoMoreMatches"))
            notice->gameObject().SetActive(true);
    SetGameStatus(GameState::RegenLevel);
    co_await engine::Seconds(1);
    ReGenLevel();
}

void LevelManager::ReGenLevel() {
    SetDragBlocked(true);
    const bool quiet = GameStatus == GameState::RegenLevel;
    if (GameStatus != GameState::Playing) DestroyItems(quiet);
    std::vector<Square*> freed;
    for (int col = 0; col < maxCols; ++col)
        for (int row = 0; row < maxRows; ++row)
            if (Square* s = GetSquare(col, row, false); s && !s->item) freed.push_back(s);
    GenerateNewItems(false);
    // The old pieces shrink away first; the new ones grow in where they were, so the two
    // never show in one cell at the same time.
    if (quiet)
        for (Square* s : freed)
            if (Item* piece = s->item.get()) piece->Trigger(kAppearAfterShuffle);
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
