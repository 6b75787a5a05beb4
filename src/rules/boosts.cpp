// The level controller's boosts: arming and spending in-level boosts, the pre-game boosts
// applied when play starts, and the aimed boosts' effects on the tapped cell.
#include "engine/ui.h"
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"
#include "profile/init_script.h"
#include "rules/boost_animation.h"
#include "rules/boost_icon.h"

namespace bloom {

namespace {

constexpr int kExtraMoves = 5;
constexpr int kExtraSeconds = 30;

void Spend(BoostType type) {
    if (InitScript* profile = InitScript::Instance) profile->SpendBoost(type);
}

// A lifetime of 0 or less leaves the object in place until something else destroys it. The result
// can be null when the prefab gives no object.
engine::GameObject* Spawn(engine::World& w, const std::string& prefab, engine::Vec3 at,
                          float lifetime) {
    engine::GameObject* obj = w.Instantiate(prefab, at);
    if (obj && lifetime > 0) w.Destroy(obj, lifetime);
    return obj;
}

bool IsSolidOrSpreading(SquareTypes t) {
    return t == SquareTypes::SOLIDBLOCK || t == SquareTypes::DOUBLESOLIDBLOCK ||
           t == SquareTypes::THRIVING;
}

}  // namespace

// Falls back to emptyBoostIcon when nothing is armed, so a non-null result does not mean a boost
// is armed; test activatedBoost for that.
BoostIcon* LevelManager::ActivatedBoost() const {
    if (activatedBoost) return activatedBoost.get();
    return emptyBoostIcon.get();
}

// Passing a button arms it; passing null finishes the armed boost, spending one if the game is in
// play, and wakes the other buttons. To disarm without spending, use BoostIcon::UnCheckBoost.
void LevelManager::SetActivatedBoost(BoostIcon* boost) {
    if (boost == nullptr) {
        // Must run before activatedBoost is overwritten, since the kind to spend is read from it.
        if (activatedBoost && GameStatus == GameState::Playing) Spend(activatedBoost->type);
        UnLockBoosts();
    }
    // Assigned before LockBoosts, which leaves out the button that activatedBoost points to.
    activatedBoost = boost;
    if (boost == nullptr) return;
    LockBoosts();
    if (BoostIcon::IsInstant(boost->type)) {
        // The level's limit kind decides the amount, whichever of the two is used.
        Limit += limitType == LIMIT::TIME ? kExtraSeconds : kExtraMoves;
        // An instant boost has no target to wait for, so it goes straight through the null path
        // above. With 3 moves left, Limit becomes 8 first; on a timed level 12 seconds become 42.
        SetActivatedBoost(nullptr);
    }
}

void LevelManager::LockBoosts() {
    for (const engine::Ref<engine::GameObject>& obj : InGameBoosts) {
        BoostIcon* icon = obj ? obj->GetComponent<BoostIcon>() : nullptr;
        if (icon && icon != activatedBoost.get()) icon->LockBoost();
    }
}

void LevelManager::UnLockBoosts() {
    for (const engine::Ref<engine::GameObject>& obj : InGameBoosts)
        if (BoostIcon* icon = obj ? obj->GetComponent<BoostIcon>() : nullptr) icon->UnLockBoost();
}

bool LevelManager::IsAimedBoostArmed() const {
    return activatedBoost && BoostIcon::IsAimed(activatedBoost->type);
}

// Applies the picks made on the boost buttons and decides who starts play. Stripes, or no pick,
// start it here. With the colour mix alone, play waits for the End action of the spawned
// ColorfulMix.
void LevelManager::SetPreBoosts() {
    engine::World& w = world();
    const bool colourMix = BoostColorfullBomb > 0;
    if (colourMix) {
        Spend(BoostType::Colorful_bomb);
        w.Instantiate("Prefabs/Effects/colorful_mix", {0, -5, 0});
        // Cleared once used, so a later start does not spend and apply the same pick again.
        BoostColorfullBomb = 0;
    }
    if (BoostStriped > 0) {
        // Takes one boost from the stock, although BoostStriped holds the number of pieces to
        // change.
        Spend(BoostType::Stripes);
        for (Item* piece : GetRandomItems(BoostStriped)) {
            piece->SetNextType(w.random().Range(0, 2) == 0 ? ItemsTypes::VERTICAL_STRIPPED
                                                           : ItemsTypes::HORIZONTAL_STRIPPED);
            // The new type is set first with SetNextType, and ChangeType is then called to act on
            // it.
            piece->ChangeType();
        }
        BoostStriped = 0;
        SetGameStatus(GameState::Playing);
    } else if (!colourMix) {
        SetGameStatus(GameState::Playing);
    }
}

void LevelManager::BoostTapOnSquare(Square& square) {
    // A first-use tutorial that has ended gives the other buttons back on the next release.
    if (!tuteEnabled && !boostItemsblockObj.empty()) {
        for (const engine::Ref<engine::GameObject>& obj : boostItemsblockObj)
            if (auto* button = obj ? obj->GetComponent<engine::Button>() : nullptr)
                button->interactable = true;
        boostItemsblockObj.clear();
    }
    if (!IsAimedBoostArmed()) return;
    // A hole or an ingredient keeps the boost armed.
    if (square.type == SquareTypes::NONE) return;
    if (square.item && square.item->CurrentType == ItemsTypes::INGREDIENT) return;
    // One effect at a time, and only on a board at rest: a boost acting while pieces fall
    // would start a second falling routine over the first.
    if (waitingBoost || !IsBoardStill()) return;

    engine::World& w = world();
    // Kept in a local because SetActivatedBoost(nullptr) below clears activatedBoost, while the
    // button is still needed to end the tutorial.
    BoostIcon* armed = activatedBoost.get();
    const char* effect = nullptr;
    switch (armed->type) {
        case BoostType::Bomb:
            w.audio().PlayOneShot("boostBomb");
            effect = "Prefabs/Effects/bomb";
            break;
        case BoostType::Shovel:
            effect = "Prefabs/Effects/shovel";
            break;
        case BoostType::Energy:
            w.audio().PlayOneShot("boostBomb");
            effect = "Prefabs/Effects/energy";
            break;
        default:
            // Leaves before dragging is blocked or a boost spent, so the state is unchanged.
            return;
    }
    SetDragBlocked(true);
    engine::GameObject* fx = w.Instantiate(effect, square.transform().position());
    if (fx) {
        fx->transform().localRotation = square.transform().localRotation;
        if (auto* sprite = fx->GetComponent<engine::SpriteRenderer>()) sprite->sortingOrder = 5;
        // OnFinished works on this cell; without it the animation would end with no piece or block
        // hit.
        if (auto* anim = fx->GetComponent<BoostAnimation>()) anim->square = &square;
    }
    // Keeps the kind for OnFinished, since activatedBoost is empty by then. While it is set,
    // further taps with an armed boost are turned away.
    waitingBoost = armed;
    SetActivatedBoost(nullptr);  // spends one
    if (tuteEnabled) armed->boostDataEnebale(true);
    if (!fx) {
        // Without its effect the boost must still act and free the board.
        waitingBoost.reset();
        FindMatchDelay();
    }
}

// --- the aimed boosts' effect ---------------------------------------------------------

BoostAnimation::BoostAnimation() {
    Bind("ShowEffect", [this] { ShowEffect(); });
    Bind("OnFinished", [this] { OnFinished(); });
}

// Plays the flash and tints it in the colour of the piece on the cell. With no piece, or with a
// COLOR outside scoresColors, the firework object still appears but is neither tinted nor started
// here.
void BoostAnimation::ShowEffect() {
    engine::World& w = world();
    engine::GameObject* fx = Spawn(w, firework, transform().position(), 1);
    LevelManager* lm = LevelManager::THIS;
    if (!fx || !lm || !square || !square->item) return;
    const int color = square->item->COLOR;
    if (color < 0 || static_cast<size_t>(color) >= lm->scoresColors.size()) return;
    if (auto* burst = fx->GetComponent<engine::ParticleSystem>()) {
        burst->startColor = lm->scoresColors[static_cast<size_t>(color)];
        burst->Play();
    }
}

void BoostAnimation::OnFinished() {
    LevelManager* lm = LevelManager::THIS;
    // A repeated call must not hit the board twice. Without a level controller finished_ stays
    // false, so a later call can still act.
    if (finished_ || !lm) return;
    finished_ = true;
    engine::World& w = world();
    // Read before the reset on the next line, which also lets the next aimed boost be used.
    const BoostType kind = lm->waitingBoost ? lm->waitingBoost->type : BoostType::None;
    lm->waitingBoost.reset();
    Spawn(w, appearingEffect, transform().position(), 2);

    if (Square* cell = square.get()) {
        if (kind == BoostType::Bomb) {
            // Covers the cell and its eight neighbours. At column 0, row 0 the offsets -1 and 0
            // clamp to the same place in both directions, so the corner itself is visited four
            // times.
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    // Clamped to the board: an edge cell can be visited more than once.
                    Square* s = lm->GetSquare(cell->col + dc, cell->row + dr, true);
                    if (!s) continue;
                    Item* piece = s->item.get();
                    if (piece && piece->CurrentType != ItemsTypes::CHOCOBOMB &&
                        piece->CurrentType != ItemsTypes::INGREDIENT && s->CheckDamage(5))
                        piece->DestroyItem(true, "destroy_package");
                    // Tested apart from the piece, so a block on a cell without a piece is hit as
                    // well.
                    if (IsSolidOrSpreading(s->type)) s->DestroyBlock();
                }
            }
        } else if (kind == BoostType::Shovel) {
            // CheckDamage comes first, so the cell takes the blow even when it holds no piece.
            if (cell->CheckDamage(5) && cell->item) cell->item->DestroyItem(false);
            if (IsSolidOrSpreading(cell->type)) cell->DestroyBlock();
        } else if (kind == BoostType::Energy) {
            Item* piece = cell->item.get();
            // The line clears are methods of a piece, so an empty cell gets one made for the
            // purpose, with its sprite switched off to keep it unseen.
            if (!piece) {
                piece = cell->GenItem(false);
                if (piece && piece->sprRenderer) piece->sprRenderer->SetEnabled(false);
            }
            if (piece) {
                piece->DestroyVertical(true);
                piece->DestroyHorizontal(true);
                // The piece itself goes last, because both line clears are called on it.
                if (cell->CheckDamage(5)) piece->DestroyItem(false);
            }
        }
    }
    // Called for each kind, and even if the cell is gone, so that the board moves on after the
    // boost.
    lm->FindMatchDelay();
    // The sound follows the name of the effect object, not the boost kind, so renaming the shovel
    // prefab would change what is heard.
    const bool shovel = gameObject().name.find("shovel") != std::string::npos;
    w.audio().PlayOneShot(shovel ? "shovel" : "explosion");
    lm->ClearHighlight(true);
    w.Destroy(&gameObject());
}

// --- the pre-game colour mix ------------------------------------------------------------

ColorfulMix::ColorfulMix() {
    Bind("OnAppear", [this] { world().audio().PlayOneShot("boostBomb"); });
    Bind("ColorReplace", [this] {
        if (LevelManager* lm = LevelManager::THIS) lm->SetColorToRandomItems();
        world().audio().PlayOneShot("boostColorReplace");
    });
    Bind("Explode", [this] {
        Spawn(world(), "Prefabs/Effects/bomb_selection", transform().position(), 0.5f);
        world().audio().PlayOneShot("explosion");
    });
    // Starts play when the colour mix was the only pick. If stripes were picked too, SetPreBoosts
    // has already set Playing by the time this runs.
    Bind("End", [this] {
        if (LevelManager* lm = LevelManager::THIS) lm->SetGameStatus(GameState::Playing);
        Spawn(world(), "Prefabs/Effects/boom", transform().position(), 0.5f);
        world().Destroy(&gameObject());
    });
}

}  // namespace bloom
