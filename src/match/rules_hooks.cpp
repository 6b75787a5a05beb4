// First versions of the goal queries the match engine relies on. The goals and the win
// check proper belong with the level rules; these keep the board playable until then.
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"

namespace bloom {

std::vector<Item*> LevelManager::GetIngredients(int i) const {
    std::vector<Item*> out;
    for (Item* item : GetItems()) {
        if (item->CurrentType != ItemsTypes::INGREDIENT) continue;
        if (i >= 0 && item->COLOR != 1000 + i) continue;
        out.push_back(item);
    }
    return out;
}

void LevelManager::CheckIngredient() {
    for (Square* s : GetBottomRow()) {
        if (s->item && s->item->CurrentType == ItemsTypes::INGREDIENT)
            destroyAnyway.emplace_back(s->item.get());
    }
}

// The win/lose decision is made by the level rules.
void LevelManager::CheckWinLose() {}

// Aimed boosts come with the boost buttons; until then none can be armed.
bool LevelManager::IsAimedBoostArmed() const {
    return false;
}
void LevelManager::BoostTapOnSquare(Square&) {}

}  // namespace bloom
