// The falling routine: turns a released chain into a settled board and ends the move.
#include <cmath>

#include "level/level_loader.h"
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"
#include "match/match_sounds.h"

namespace bloom {

namespace {

// Counts the falling routines that are running. A flower landing meanwhile must not unblock
// the board, and chain input stays out until the count is back at zero. Lives in the
// routine's frame, so a routine that is stopped early still counts down.
class FallingGuard {
  public:
    explicit FallingGuard(LevelManager* lm) : lm_(lm) { ++lm->fallingRoutines; }
    ~FallingGuard() {
        if (LevelManager* lm = lm_.get()) --lm->fallingRoutines;
    }
    FallingGuard(const FallingGuard&) = delete;
    FallingGuard& operator=(const FallingGuard&) = delete;

  private:
    engine::Ref<LevelManager> lm_;
};

// Board scans go column by column from the left, each column from the bottom row up.
template <class Fn>
void ScanBoard(const LevelManager& lm, Fn&& fn) {
    for (int col = 0; col < lm.maxCols; ++col)
        for (int row = lm.maxRows - 1; row >= 0; --row)
            if (Square* s = lm.GetSquare(col, row, false)) fn(*s);
}

// Lets every piece drop as far as it can: column by column from the bottom up, each piece
// falling cell by cell until it lands, so the cells below it have settled when it moves.
// This is the still point that repeating `FallOut` over the whole board reaches (pieces
// keep their order in a column and never cross a cell they cannot fall into), found in
// one walk instead of one walk per row fallen.
void DropColumns(const LevelManager& lm) {
    ScanBoard(lm, [](Square& s) {
        Square* at = &s;
        for (int steps = 0; steps < kMaxBoardSide; ++steps) {
            Item* piece = at->item.get();
            if (!piece) break;
            Square* was = piece->square.get();
            at->FallOut();
            Square* now = piece->square.get();
            if (now == was || !now || now->item.get() != piece) break;  // it stayed
            at = now;
        }
    });
}

engine::Routine DelayedMatches(LevelManager* lm) {
    // Counted while it waits, so that a board that is about to resolve is not taken as still.
    struct Pending {
        engine::Ref<LevelManager> lm;
        explicit Pending(LevelManager* l) : lm(l) { ++l->delayedMatchSearches; }
        ~Pending() {
            if (LevelManager* l = lm.get()) --l->delayedMatchSearches;
        }
    } pending(lm);
    co_await engine::Seconds(0.2f);
    lm->FindMatches();
}

}  // namespace

void LevelManager::FindMatches() {
    StartCoroutine(FallingDown(), "FallingDown");
}

void LevelManager::FindMatchDelay() {
    StartCoroutine(DelayedMatches(this), "FindMatchDelay");
}

bool LevelManager::IsAllDestoyFinished() const {
    for (const engine::Ref<Item>& r : allItems) {
        const Item* p = r.get();
        if (!p || !p->gameObject().activeInHierarchy()) continue;
        if (p->destroying && !p->animationFinished) return false;
    }
    return true;
}

bool LevelManager::IsAllItemsFallDown() const {
    if (GameStatus == GameState::PreWinAnimations) return true;
    for (const engine::Ref<Item>& r : allItems) {
        const Item* p = r.get();
        if (p && p->gameObject().activeInHierarchy() && p->falling) return false;
    }
    return true;
}

bool LevelManager::IsBoardStill() const {
    if (fallingRoutines > 0 || activeSweeps > 0 || delayedMatchSearches > 0 || waitingBoost ||
        CheckFlowerStillFly())
        return false;
    for (const engine::Ref<Item>& r : allItems) {
        const Item* p = r.get();
        if (!p || !p->gameObject().activeInHierarchy()) continue;
        if (p->falling || p->IsMoving() || p->destroying || p->destroyPending()) return false;
    }
    return true;
}

engine::Routine LevelManager::FallingDown() {
    FallingGuard guard(this);
    extraCageAddItem = 0;
    bool nearEmptySquareDetected = false;
    int combo = 0;
    size_t piecesBefore = 0;
    for (Item* p : GetItems()) {
        ++piecesBefore;
        // The hint wobble stops; appear and destroy animations are waited for, so they play on.
        if (p->anim && (p->anim->IsPlaying("tip") || p->anim->IsPlaying("Idle")))
            p->anim->Play("IdleStop");
    }
    co_await engine::Seconds(0.1f);

    for (;;) {
        combo = static_cast<int>(destroyAnyway.size());
        DestroyChainPass();
        while (!IsAllDestoyFinished() || activeSweeps > 0) co_await engine::Seconds(0.1f);

        DropColumns(*this);
        if (!nearEmptySquareDetected) co_await engine::Seconds(0.2f);

        CheckIngredient();

        ScanBoard(*this, [](Square& s) {
            if (!s.IsNone() && s.item) s.item->StartFalling();
        });
        co_await engine::Seconds(0.2f);

        GenerateNewItems(true);
        co_await engine::Seconds(0.1f);
        while (!IsAllItemsFallDown()) co_await engine::Seconds(0.1f);

        nearEmptySquareDetected = false;
        ScanBoard(*this, [&](Square& s) {
            if (!s.IsNone() && s.item && s.item->GetNearEmptySquares())
                nearEmptySquareDetected = true;
        });
        if (!destroyAnyway.empty()) nearEmptySquareDetected = true;
        if (!nearEmptySquareDetected) break;
        co_await engine::Seconds(0.1f);
    }

    // Stray pieces: a piece its own cell does not hold must not share a cell with another.
    {
        const std::vector<Item*> now = GetItems();
        for (size_t k = 0; k < piecesBefore && k < now.size(); ++k) {
            Item* p = now[k];
            if (p && !p->destroyPending() && (!p->square || p->square->item != p))
                world().Destroy(&p->gameObject());
        }
    }

    // Thriving blocks spread onto at most one empty neighbour per move.
    {
        bool spread = false;
        ScanBoard(*this, [&](Square& s) {
            if (spread || s.type != SquareTypes::THRIVING) return;
            for (Square* n : GetSquaresAround(s)) {
                if (!n || !n->CanFallInto()) continue;
                if (world().random().Range(0, 5) == 0 && n->type == SquareTypes::EMPTY) {
                    CreateObstacles(n->col, n->row, n->gameObject(), SquareTypes::THRIVING);
                    spread = true;
                    return;
                }
            }
        });
    }

    if (GameStatus == GameState::Playing && !ingredientFly) CheckWinLose();

    if (Limit >= 2 && GameStatus == GameState::Playing) {
        int word = -1;
        const char* clip = nullptr;
        if (combo >= 14) {
            word = 2;
            clip = sounds::kSfxExcellent;
        } else if (combo >= 10) {
            word = 1;
            clip = sounds::kSfxGreat;
        } else if (combo >= 8) {
            word = 0;
            clip = sounds::kSfxGood;
        }
        if (clip) {
            sounds::Play(world(), clip);
            if (static_cast<size_t>(word) < gratzWords.size() &&
                gratzWords[static_cast<size_t>(word)])
                gratzWords[static_cast<size_t>(word)]->SetActive(true);
        }
    }

    gatheredTypes.clear();
    SetDragBlocked(false);
    co_await engine::EndOfFrame();

    TickBombs();
    bombTimers.clear();
    for (Item* p : GetItems())
        if (p->CurrentType == ItemsTypes::BOMB) bombTimers.push_back(p->bombTimer);

    if (GameStatus == GameState::Playing) CheckPossibleCombines();
}

}  // namespace bloom
