// The destroy pass of a released chain: cages under the chain, bonus flowers for every
// sixth piece, the gathered lines fired from the last piece, and the pieces destroyed.
#include <cmath>

#include "level/level_manager.h"
#include "level/square.h"
#include "match/flower.h"
#include "match/item.h"

namespace bloom {

namespace {
bool IsWholeMultiple(int j, float interval) {
    return std::fmod(static_cast<float>(j), interval) == 0;
}
}  // namespace

void LevelManager::DestroyChainPass() {
    // The pass walks a copy: cage damage reads the length of the list while it runs.
    const std::vector<engine::Ref<Item>> list = destroyAnyway;
    const int n = static_cast<int>(list.size());
    for (int j = 1; j <= n; ++j) {
        Item* q = list[static_cast<size_t>(j - 1)].get();
        if (!q || q->destroyPending() || q->NextType != ItemsTypes::NONE || !q->square) continue;
        if (q->square->IsCageGoingToBroke(0)) {
            if (j == n) DestroyGatheredExtraItems(*q);
            if (IsWholeMultiple(j, extraItemEvery) && !GetRandomItems(1).empty()) {
                SetDragBlocked(true);
                if (Flower* f = GetFlowerFromPool()) f->StartFly(q->transform().position(), false);
            }
            q->DestroyItem(true, "", false, false);
        } else {
            if (j == n) DestroyGatheredExtraItems(*q);
            q->SleepItem();
        }
    }
    destroyAnyway.clear();
}

void LevelManager::DestroyGatheredExtraItems(Item& item) {
    if (gatheredTypes.size() >= 2) {
        item.DestroyHorizontal(false);
        item.DestroyVertical(false);
    }
    const std::vector<ItemsTypes> kinds = gatheredTypes;
    for (ItemsTypes t : kinds) {
        if (t == ItemsTypes::HORIZONTAL_STRIPPED) item.DestroyHorizontal(false);
        if (t == ItemsTypes::VERTICAL_STRIPPED) item.DestroyVertical(false);
    }
}

}  // namespace bloom
