// The level controller's per-frame input step: the chain's line, drawing a chain across
// neighbouring pieces of one colour, dragging back, and releasing it.
#include <algorithm>
#include <cmath>

#include "level/level_manager.h"
#include "level/square.h"
#include "match/chain_line.h"
#include "match/highlight_manager.h"
#include "match/item.h"
#include "match/match_sounds.h"

namespace bloom {

namespace {

// Chains grow only to the eight surrounding cells: orthogonal 1, diagonal 1.41, others 2+.
float CellDistance(const Item& a, const Item& b) {
    const float dc = static_cast<float>(a.square->col - b.square->col);
    const float dr = static_cast<float>(a.square->row - b.square->row);
    return std::sqrt(dc * dc + dr * dr);
}

bool IsWholeMultiple(int m, float interval) {
    return std::fmod(static_cast<float>(m), interval) == 0;
}

// The pointer's hit among the colliders of the layers in `mask`.
engine::Collider2D* UnderPointer(const LevelManager& lm, unsigned mask) {
    engine::World& world = lm.world();
    // The controller sits on the game camera; the scene-wide search is the fallback.
    engine::Camera* cam = lm.GetComponent<engine::Camera>();
    if (!cam || !cam->isActiveAndEnabled()) cam = engine::Camera::main(world);
    if (!cam) return nullptr;
    const engine::Vec3 p = cam->ScreenToWorldPoint(world.input().mousePosition());
    return world.physics().OverlapPoint(p.xy(), mask);
}

// The layers' masks are fixed: worked out once.
unsigned PiecesMask() {
    static const unsigned mask = engine::Layers::GetMask({"Item"});
    return mask;
}
unsigned CellsMask() {
    static const unsigned mask = engine::Layers::GetMask({"Default"});
    return mask;
}

}  // namespace

void LevelManager::ChainInputStep() {
    engine::World& w = world();
    engine::Input& input = w.input();

    // The line follows the chain in every state.
    if (!line) {
        if (engine::GameObject* obj = w.Instantiate(linePrefab)) line = obj->GetComponent<Line>();
    }
    if (line && (!destroyAnyway.empty() || chainLineShown)) {
        chainLineShown = !destroyAnyway.empty();
        line->SetVertexCount(static_cast<int>(destroyAnyway.size()));
        int k = 0;
        for (const engine::Ref<Item>& piece : destroyAnyway)
            if (piece) line->AddPoint(piece->transform().position(), k++);
    }

    if (GameStatus != GameState::Playing) return;

    if (input.GetMouseButton()) {
        OnStartPlay.Invoke();
        engine::Collider2D* hit = UnderPointer(*this, PiecesMask());
        Item* p = hit ? hit->gameObject().GetComponent<Item>() : nullptr;
        if (!p || !p->square || p->destroying) return;
        if (p->CurrentType == ItemsTypes::INGREDIENT || IsAimedBoostArmed()) return;
        if (selectedColor != -1 && selectedColor != p->COLOR) return;
        if (extraCageAddItem < 0) extraCageAddItem = 0;
        selectedColor = p->COLOR;
        // A running falling routine keeps the board even if something cleared the flag.
        if (dragBlocked || fallingRoutines > 0 || GameStatus != GameState::Playing) return;

        const int n = static_cast<int>(destroyAnyway.size());
        Item* last = n > 0 ? destroyAnyway.back().get() : nullptr;
        if (n > 0 && (!last || !last->square)) return;
        if (n >= 2) offset = CellDistance(*last, *p);
        const auto found = std::find(destroyAnyway.begin(), destroyAnyway.end(), p);
        const bool inChain = found != destroyAnyway.end();
        const float interval = extraItemEvery + static_cast<float>(extraCageAddItem);

        if (!inChain && offset < 2) {
            if (n >= 1) {
                offset = CellDistance(*last, *p);
                if (offset >= 2) {
                    offset = 0;
                    return;
                }
            }
            destroyAnyway.emplace_back(p);
            const int m = n + 1;
            sounds::Play(w, sounds::ListClip(sounds::kSelecting, std::clamp(m - 1, 0, 9)));
            if (IsWholeMultiple(m, interval)) {
                if (p->square->cageHP <= 0)
                    p->SetLight();
                else
                    ++extraCageAddItem;
            }
            if (p->IsExtraItem()) gatheredTypes.push_back(p->CurrentType);
            HighlightManager::SelectItem(*p);
            p->AwakeItem();
            return;
        }
        if (!inChain) return;
        if (IsWholeMultiple(n, interval) && p->square->cageHP >= 1) --extraCageAddItem;
        if (n >= 2 && destroyAnyway[static_cast<size_t>(n - 2)] == p) {
            if (last->IsExtraItem() && !gatheredTypes.empty()) {
                auto one =
                    std::find(gatheredTypes.begin(), gatheredTypes.end(), gatheredTypes.back());
                gatheredTypes.erase(one);
            }
            last->SleepItem();
            HighlightManager::DeselectItem(*last, *p);
            destroyAnyway.pop_back();
        }
        return;
    }

    if (!input.GetMouseButtonUp()) return;
    // A release taps the cell under it only for an armed boost or for the buttons a
    // first-use lesson held back; otherwise the tap does nothing and is not looked for.
    if (IsAimedBoostArmed() || (!tuteEnabled && !boostItemsblockObj.empty())) {
        if (engine::Collider2D* hit = UnderPointer(*this, CellsMask())) {
            if (Square* cell = hit->gameObject().GetComponentInParent<Square>())
                BoostTapOnSquare(*cell);
        }
    }
    selectedColor = -1;
    offset = 0;
    if (dragBlocked || fallingRoutines > 0) {
        // The list belongs to the falling routine now (a released chain, queued
        // ingredients): releasing it again would spend a second move, dropping it would lose it.
    } else if (destroyAnyway.size() > 2) {
        SetDragBlocked(true);
        FindMatches();
        if (limitType == LIMIT::MOVES) Limit -= 1;
    } else {
        for (const engine::Ref<Item>& piece : destroyAnyway)
            if (piece) piece->SleepItem();
        destroyAnyway.clear();
        gatheredTypes.clear();
    }
    HighlightManager::StopAndClearAll();
}

}  // namespace bloom
