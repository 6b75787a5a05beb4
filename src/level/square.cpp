// A board cell: kind predicates, neighbours, falling hand-off, layer hits and cage damage.

#include "level/square.h"

#include <algorithm>

#include "engine/animation.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "level/level_manager.h"
#include "match/item.h"

namespace bloom {

namespace {

constexpr const char* kBlockDestroySound = "block_destroy";
constexpr const char* kIceCrackSound = "iceCrack";
constexpr int kThrownOrder = 4;
// Seconds a removed layer's object lives on, so that a thrown one has time to fly off.
constexpr float kLayerLifeAfterHit = 1.5f;
constexpr float kEffectLife = 1.0f;

// Kinds that stop new pieces coming down a column; IsHaveSolidAbove looks for them.
bool IsRoof(SquareTypes t) {
    return t == SquareTypes::WIREBLOCK || t == SquareTypes::SOLIDBLOCK ||
           t == SquareTypes::UNDESTROYABLE || t == SquareTypes::THRIVING;
}

}  // namespace

// The shared manager is used only if it belongs to this cell's world; otherwise that world is
// searched. The result may be null, so callers test it.
LevelManager* Square::level() const {
    LevelManager* lm = LevelManager::THIS;
    if (lm && &lm->world() == &world()) return lm;
    return world().FindObjectOfType<LevelManager>(true);
}

engine::SpriteRenderer* Square::sprite() const {
    return GetComponent<engine::SpriteRenderer>();
}

void Square::OnEnable() {
    square = this;
}

// --- neighbours ----------------------------------------------------------------------

Square* Square::GetNeighborLeft(bool safe) const {
    LevelManager* lm = level();
    return lm ? lm->GetSquare(col - 1, row, safe) : nullptr;
}

Square* Square::GetNeighborRight(bool safe) const {
    LevelManager* lm = level();
    return lm ? lm->GetSquare(col + 1, row, safe) : nullptr;
}

Square* Square::GetNeighborTop(bool safe) const {
    LevelManager* lm = level();
    return lm ? lm->GetSquare(col, row - 1, safe) : nullptr;
}

Square* Square::GetNeighborBottom(bool safe) const {
    LevelManager* lm = level();
    return lm ? lm->GetSquare(col, row + 1, safe) : nullptr;
}

std::vector<Square*> Square::GetAllNeghbors() const {
    std::vector<Square*> out;
    for (Square* s : {GetNeighborBottom(), GetNeighborTop(), GetNeighborLeft(), GetNeighborRight()})
        if (s) out.push_back(s);
    return out;
}

// --- predicates ----------------------------------------------------------------------

bool Square::IsNone() const {
    return type == SquareTypes::NONE;
}

// Differs from CanFallInto only in WIREBLOCK: a caged cell passes here but takes no falling piece.
bool Square::CanGoInto() const {
    switch (type) {
        case SquareTypes::EMPTY:
        case SquareTypes::BLOCK:
        case SquareTypes::WIREBLOCK:
        case SquareTypes::DOUBLESOLIDBLOCK:
        case SquareTypes::DOUBLEBLOCK:
            return true;
        default:
            return false;
    }
}

bool Square::CanGoOut() const {
    return type != SquareTypes::WIREBLOCK;
}

bool Square::CanFallInto() const {
    switch (type) {
        case SquareTypes::EMPTY:
        case SquareTypes::BLOCK:
        case SquareTypes::DOUBLESOLIDBLOCK:
        case SquareTypes::DOUBLEBLOCK:
            return true;
        default:
            return false;
    }
}

bool Square::IsHaveDestroybleObstacle() const {
    return type == SquareTypes::SOLIDBLOCK || type == SquareTypes::THRIVING;
}

// The scan starts at the cell's own row and climbs to row 0. Without a level only the cell's own
// kind can be judged.
bool Square::IsHaveSolidAbove() const {
    LevelManager* lm = level();
    if (!lm) return IsRoof(type);
    for (int r = row; r >= 0; --r) {
        const Square* s = lm->GetSquare(col, r, false);
        if (s && IsRoof(s->type)) return true;
    }
    return false;
}

bool Square::IsExtraItem() const {
    return item && item->IsExtraItem();
}

// --- falling -------------------------------------------------------------------------

void Square::FallOut() {
    // A caged piece stays put, the same rule as CanGoOut.
    if (!item || type == SquareTypes::WIREBLOCK) return;
    // The lookup must not clamp: a hole in the last row would then find itself and the loop over
    // holes would never end.
    Square* below = GetNeighborBottom(false);
    // Pieces drop straight through holes.
    while (below && below->IsNone()) below = below->GetNeighborBottom(false);
    if (!below || !below->CanFallInto()) return;
    // An occupied target leaves the piece where it is; nothing further down is tried.
    if (!below->item) item->CheckNeedToFall(below);
}

// --- hits ----------------------------------------------------------------------------

void Square::DestroyBlock() {
    if (type == SquareTypes::UNDESTROYABLE) return;
    // Clearing a cell chips the solid and thriving blocks around it.
    if (type != SquareTypes::SOLIDBLOCK && type != SquareTypes::THRIVING) {
        // This runs before the cell's own layers are looked at, so a bare cell chips its
        // neighbours too. The recursion ends after one step, because solid and thriving cells skip
        // this loop.
        for (Square* n : GetAllNeghbors())
            if (n->type == SquareTypes::SOLIDBLOCK || n->type == SquareTypes::THRIVING)
                n->DestroyBlock();
    }
    // A layer destroyed behind our back is dropped without a hit.
    while (!block.empty() && !block.back()) block.pop_back();
    if (block.empty()) return;

    // Refers to the layer's component, not to the list entry, so it stays usable after pop_back;
    // the object itself is destroyed later.
    Square& top = *block.back();
    LevelManager* lm = level();
    const engine::Vec3 at = transform().position();
    switch (type) {
        case SquareTypes::BLOCK:
            if (lm) {
                lm->CheckCollectedTarget(top.gameObject());
                lm->PopupScore(lm->scoreForBlock, at, 0);
                --lm->targetBlocks;
            }
            // The object outlives the hit, so its picture is hidden at once.
            if (engine::SpriteRenderer* s = top.sprite()) s->SetEnabled(false);
            break;
        case SquareTypes::WIREBLOCK:
            // Only CheckDamage or SetCage changes the strength here, so a cage must be brought to
            // 0 before this hit can remove its layer.
            if (cageHP > 0) return;  // the cage holds
            if (lm) {
                --lm->TargetCages;
                lm->PopupScore(lm->scoreForWireBlock, at, 0);
            }
            break;
        case SquareTypes::SOLIDBLOCK:
            if (lm) lm->PopupScore(lm->scoreForSolidBlock, at, 0);
            break;
        case SquareTypes::THRIVING:
            if (lm) lm->PopupScore(lm->scoreForThrivingBlock, at, 0);
            break;
        default:
            break;
    }

    // Plain blocks go without this sound and without being thrown; they were hidden above.
    if (type != SquareTypes::BLOCK) {
        world().audio().PlayOneShot(kBlockDestroySound);
        if (type == SquareTypes::THRIVING) {
            if (engine::SpriteRenderer* s = top.sprite()) s->SetEnabled(false);
            if (engine::GameObject* fx = world().Instantiate(explosionEffect, at))
                world().Destroy(fx, kEffectLife);
        } else {
            ThrowLayer(top);
        }
    }

    block.pop_back();
    world().Destroy(&top.gameObject(), kLayerLifeAfterHit);
    // The next layer down decides the new kind: a stack of BLOCK, WIREBLOCK becomes BLOCK, and
    // after the last layer the cell is EMPTY.
    type = block.empty() || !block.back() ? SquareTypes::EMPTY : block.back()->type;
    SetHookActive(Hook::LateUpdate, true);  // a cage may lie under the layer just gone
}

// Tosses the layer up and to a random side: side -0.5 with spread 100 and lift 120 gives a force
// of (-50, 120). The caller still has to take the layer off the stack and destroy its object.
void Square::ThrowLayer(Square& top) {
    if (auto* anim = top.GetComponent<engine::Animator>()) anim->SetTrigger("BrickRotate");
    if (engine::SpriteRenderer* s = top.sprite()) s->sortingOrder = kThrownOrder;
    auto* body = top.GetComponent<engine::Rigidbody2D>();
    // A layer that already has a body keeps it; a second one is not added.
    if (!body) body = &top.gameObject().AddComponent<engine::Rigidbody2D>();
    engine::Random& rnd = world().random();
    const float side = rnd.insideUnitCircle().x;
    const int spread = rnd.Range(30, 200);
    const int lift = rnd.Range(100, 150);
    body->AddRelativeForce({side * static_cast<float>(spread), static_cast<float>(lift)});
}

// --- cages ---------------------------------------------------------------------------

void Square::SetCage(int cageHP_) {
    cageHP = cageHP_;
    // LateUpdate may be asleep, so it is woken to refresh the number on the label.
    SetHookActive(Hook::LateUpdate, true);
}

// Strength 3 hit by 2 leaves 1 and returns false; another 2 stops at 0 and returns true. The layer
// stays on the cell until DestroyBlock is called.
bool Square::CheckDamage(int damage) {
    // Leaving on a negative strength also keeps the clamp below valid, since its upper bound may
    // not be under 0.
    if (type != SquareTypes::WIREBLOCK || cageHP < 0) return true;
    const int left = std::clamp(cageHP - damage, 0, cageHP);
    Burst();
    cageHP = std::max(cageHP - damage, 0);
    SetHookActive(Hook::LateUpdate, true);
    return left == 0;
}

// This applies the damage rather than just predicting it, so each call hits the cage again. A
// chain of 4 with 1 extra does 5 damage; without a level the chain counts as 0.
bool Square::IsCageGoingToBroke(int extraDamage) {
    LevelManager* lm = level();
    const int chain = lm ? static_cast<int>(lm->destroyAnyway.size()) : 0;
    return CheckDamage(chain + extraDamage);
}

// Feedback for a hit on a cage: the top layer shakes, if there is one, while the ice effect and
// the crack sound play regardless.
void Square::Burst() {
    if (!block.empty() && block.back()) {
        engine::TweenArgs shake;
        shake.amount = engine::Vec3{0.3f, 0.3f, 0.3f};
        shake.time = 0.2f;
        shake.islocal = true;  // the board may still be sliding in
        engine::Tween::ShakePosition(block.back()->gameObject(), shake);
    }
    if (engine::GameObject* fx = world().Instantiate(iceBurstEffect, transform().position()))
        world().Destroy(fx, kEffectLife);
    world().audio().PlayOneShot(kIceCrackSound);
}

void Square::LateUpdate() {
    // Copied before the kind is tested, so the preview is up to date even when the cell goes to
    // sleep.
    cageHPPreview = cageHP;
    // Only cage cells show a number: the others sleep until they become one.
    if (type != SquareTypes::WIREBLOCK) {
        SetHookActive(Hook::LateUpdate, false);
        return;
    }
    // The cage layer shows the number on its label.
    if (block.empty() || !block.back()) return;
    if (auto* label = block.back()->gameObject().GetComponentInChildren<engine::Text>(true))
        label->text = std::to_string(cageHPPreview);
}

// --- highlight -----------------------------------------------------------------------

void Square::HighLight(bool on, float shade) {
    // Switching off a cell that is off and shows white changes nothing: the board is
    // switched off whole after every step of a drawn chain.
    if (!on && !MayShowHighlight()) return;
    engine::SpriteRenderer* s = sprite();
    if (!on) {
        hightlighted = false;
        if (s) s->color = engine::Color::White();
        // With no sprite nothing was painted white, so the cell stays marked and a later
        // switch-off is not skipped.
        shaded_ = s == nullptr;
        return;
    }
    shaded_ = true;
    if (s) s->color = engine::Color{shade, shade, shade, 1};
    // The old state is read before the flag is set, so lighting a lit cell only retints it and the
    // running pulse keeps the shade it started with.
    const bool wasOn = hightlighted;
    hightlighted = true;
    if (!wasOn) {
        StopCoroutine("HighLight");  // a pulse switched off moments ago may still be waiting
        StartCoroutine(Pulse(shade), "HighLight");
    }
}

// Alternates between the shade and 0.1 darker every 0.3 seconds: 0.8, 0.7, 0.8 and so on, until
// the flag is cleared.
engine::Routine Square::Pulse(float shade) {
    // The flag is tested before each tint, so switching the light off never leaves a grey
    // cell behind.
    while (hightlighted) {
        if (engine::SpriteRenderer* s = sprite()) s->color = engine::Color{shade, shade, shade, 1};
        co_await engine::Seconds(0.3f);
        // The light may have gone off during the wait; tinting now would darken a cell already set
        // back to white.
        if (!hightlighted) break;
        const float dim = shade - 0.1f;
        if (engine::SpriteRenderer* s = sprite()) s->color = engine::Color{dim, dim, dim, 1};
        co_await engine::Seconds(0.3f);
    }
}

}  // namespace bloom
