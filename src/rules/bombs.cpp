// Timed bombs: placing them (at the start, after a reshuffle and after keep-playing), the
// countdown after every move and the blast that loses the level.
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"
#include "rules/animator_helper.h"
#include "rules/tips_manager.h"

namespace bloom {

namespace {

constexpr float kFailedSpeed = 20;
constexpr int kFailedOrder = 4;

// Bombs on the board, with those still turning into one.
int BombsOnBoard(const LevelManager& lm) {
    int c = 0;
    for (Item* p : lm.GetItems())
        if (p->CurrentType == ItemsTypes::BOMB || p->NextType == ItemsTypes::BOMB) ++c;
    return c;
}

// The pieces of the tree under `obj` that answer "BombTick", each told, the object's own
// before those of its children, as a message sent down the tree reaches them.
void TickPieces(engine::GameObject& obj) {
    const auto& components = obj.components();
    for (size_t i = 0; i < components.size(); ++i) {
        Item* piece = engine::ComponentAs<Item>(components[i].get());
        if (piece && piece->HearsBombTick()) piece->BombTick();
    }
    const auto& children = obj.children();
    for (size_t i = 0; i < children.size(); ++i) TickPieces(*children[i]);
}

}  // namespace

void LevelManager::TickBombs() {
    if (GameField) TickPieces(*GameField);
}

engine::Routine LevelManager::InitBombs() {
    while (TipsManager::THIS && TipsManager::THIS->gotTip) co_await engine::NextFrame();
    co_await engine::Seconds(1);
    const int wanted = bombsCollect - BombsOnBoard(*this) - TargetBombs;
    if (wanted <= 0) co_return;
    const std::vector<Item*> picked = GetRandomItems(wanted);
    for (size_t k = 0; k < picked.size(); ++k) {
        Item* piece = picked[k];
        piece->SetNextType(ItemsTypes::BOMB);
        if (k < bombTimers.size()) piece->bombTimer = bombTimers[k];
        piece->ChangeType();
    }
}

engine::Routine LevelManager::InitRegenBombs() {
    co_await InitBombs();
}

void LevelManager::RechargeBombs() {
    StartCoroutine(InitRegenBombs(), "InitRegenBombs");
}

void Item::BombTick() {
    LevelManager* lm = owner();
    if (lm && lm->bombBlastRefill) return;
    bombTimer -= 1;
    if (bombTimer > 0 || CurrentType != ItemsTypes::BOMB || !lm ||
        lm->gameStatus() != GameState::Playing)
        return;
    // The first bomb to run out ends the level; later ones find the state changed.
    lm->lostToBomb = true;
    lm->SetGameStatus(GameState::PreFailedBomb);
    AwakeItem();
    if (sprRenderer) sprRenderer->sortingOrder = kFailedOrder;
    if (timerText) timerText->SetActive(false);
    if (square && square->item == this) square->item = nullptr;
    square.reset();
    if (AnimatorHelper* helper = AnimatorHelper::Instance) {
        engine::Ref<Item> self = this;
        helper->BombFailed(gameObject(), transform().position(), {0, 0, 0}, kFailedSpeed, [self] {
            if (Item* p = self.get()) p->BombFailedAnimCallBack();
        });
    } else {
        BombFailedAnimCallBack();
    }
}

void Item::BombFailedAnimCallBack() {
    if (LevelManager* lm = owner()) lm->SetGameStatus(GameState::GameOver);
}

}  // namespace bloom
