// The end of a won level: the limit left becomes bonus striped pieces, every special piece
// left is set off, and the result is saved before the completion panel opens.
#include <algorithm>

#include "level/level_manager.h"
#include "level/square.h"
#include "match/flower.h"
#include "match/item.h"
#include "profile/init_script.h"
#include "rules/object_names.h"
#include "rules/screen_points.h"

namespace bloom {

namespace {
constexpr int kMaxMoveFlowers = 8;
constexpr int kTimeFlowers = 3;
constexpr int kSortingLayerUI = 1;
constexpr const char* kCompleteSound = "complete[1]";  // the second clip of the list

void ShowCanvasChild(engine::World& w, const char* child, bool on) {
    if (engine::GameObject* canvas = w.Find(names::kLevelCanvas))
        if (engine::Transform* t = canvas->transform().Find(child)) t->gameObject().SetActive(on);
}
}  // namespace

void LevelManager::SaveLevelResult() {
    engine::Store& store = world().store();
    const std::string starsKey = keys::LevelStarsKey(currentLevel);
    const std::string scoreKey = keys::LevelScoreKey(currentLevel);
    if (store.GetInt(starsKey, 0) < stars) store.SetInt(starsKey, stars);
    if (store.GetInt(scoreKey, 0) < Score) store.SetInt(scoreKey, Score);
    store.Flush();
}

engine::Routine LevelManager::PreWinAnimationsCor() {
    engine::World& w = world();
    if (InitScript* profile = InitScript::Instance; profile && !profile->losingLifeEveryGame)
        profile->AddLife(1);
    w.audio().PlayOneShot(kCompleteSound);
    ShowCanvasChild(w, "PreCompleteBanner", true);
    co_await engine::Seconds(3);

    ShowCanvasChild(w, "PreCompleteBanner", false);
    engine::GameObject* limitLabel = w.Find("Limit");
    const engine::Vec3 pos1 = limitLabel ? WorldPointOf(*limitLabel) : transform().position();
    co_await engine::Seconds(1);

    const int countFlowers =
        limitType == LIMIT::TIME ? kTimeFlowers : std::clamp(Limit, 0, kMaxMoveFlowers);
    for (int i = 1; i <= countFlowers; ++i) {
        if (limitType == LIMIT::MOVES) Limit -= 1;
        if (Flower* flower = GetFlowerFromPool()) {
            if (flower->sprite) flower->sprite->sortingLayer = kSortingLayerUI;
            flower->StartFly(pos1, true);
        }
        co_await engine::Seconds(0.5f);
    }
    Limit = 0;
    while (CheckFlowerStillFly()) co_await engine::Seconds(0.3f);

    // Each special piece is set off once: one that survives (a striped piece held by a cage)
    // must not keep the level from ending.
    std::vector<engine::Ref<Item>> setOff;
    for (;;) {
        Item* next = nullptr;
        for (Item* p : GetAllExtraItems()) {
            const bool tried = std::find(setOff.begin(), setOff.end(), p) != setOff.end();
            if (!tried && !p->destroying && !p->destroyPending()) {
                next = p;
                break;
            }
        }
        if (!next) break;
        setOff.emplace_back(next);
        next->DestroyItem(false, "", false, true);
        dragBlocked = true;
        co_await engine::Seconds(0.1f);
        FindMatches();
        co_await engine::Seconds(1);
        while (dragBlocked) co_await engine::NextFixedStep();
    }
    co_await engine::Seconds(1);
    while (dragBlocked) co_await engine::Seconds(0.2f);

    SaveLevelResult();
    SetGameStatus(GameState::Win);
}

}  // namespace bloom
