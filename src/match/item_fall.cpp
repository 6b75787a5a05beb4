// How one piece falls: moving its cell references down, the fall motion into its cell and
// the diagonal slide into an empty cell below.
#include <limits>

#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"
#include "match/match_sounds.h"

namespace bloom {

namespace {

// Moves the piece's references from its cell to `to`; the sprite follows by FallingCor.
void MoveTo(Item& piece, Square& to) {
    if (piece.square && piece.square->item == &piece) piece.square->item = nullptr;
    to.item = &piece;
    piece.square = &to;
}

}  // namespace

void Item::CheckNeedToFall(Square* target) {
    if (!target || target->item || destroying) return;
    MoveTo(*this, *target);
}

void Item::StartFalling() {
    if (falling || !square) return;
    Square& cell = *square;
    const engine::Vec3 start = transform().position();
    const float distance = engine::Distance(start, cell.transform().position());
    // Most pieces of the board have not moved: they end on their cell at once, as the
    // fall's first step would put them, without a routine (one of an inactive or
    // destroyed piece would never have run).
    if (distance <= 0.5f && gameObject().activeInHierarchy() && !tornDown_) {
        ++fallTicket_;  // a fall still under way bows out
        moving_ = false;
        transform().SetPosition(RestPosition(cell));
        return;
    }
    StartCoroutine(Fall(cell, true, start, distance), "FallingCor");
}

engine::Routine Item::FallingCor(Square& cell, bool animate) {
    const engine::Vec3 start = transform().position();
    return Fall(cell, animate, start, engine::Distance(start, cell.transform().position()));
}

engine::Routine Item::Fall(Square& cell, bool animate, engine::Vec3 start, float distance) {
    // A newer fall (the piece was moved on) takes the sprite over; this one bows out.
    const uint64_t ticket = ++fallTicket_;
    engine::Ref<Square> target = &cell;
    falling = true;
    // Cleared when the newest fall ends, however it ends.
    struct Moving {
        Item& item;
        uint64_t ticket;
        ~Moving() {
            if (item.fallTicket_ == ticket) item.moving_ = false;
        }
    } moving{*this, ticket};
    moving_ = true;
    float speed = 10;
    if (distance <= 0.5f) {
        // Too short to animate; it still ends on its cell, since a fall it took over from
        // stopped moving the sprite.
        transform().SetPosition(RestPosition(cell));
        falling = false;
        co_return;
    }
    float elapsed = 0;
    for (;;) {
        if (!target) {
            falling = false;
            co_return;
        }
        speed += 0.2f;
        const float progress = elapsed * speed / distance;
        transform().SetPosition(
            engine::Lerp(start, RestPosition(*target), engine::Clamp01(progress)));
        co_await engine::NextFixedStep();
        elapsed += engine::Clock::fixedDeltaTime;
        if (ticket != fallTicket_) co_return;
        if (progress > 0.3f) falling = false;
        if (progress >= 1) break;
    }
    // Landed: whatever it plays from now on shows whole.
    if (sprRenderer) sprRenderer->clipTop = std::numeric_limits<float>::infinity();
    if (animate) {
        Trigger("stop");
        sounds::PlayRandom(world(), sounds::kDrop, sounds::kDropCount);
    }
    falling = false;
}

bool Item::GetNearEmptySquares() {
    if (!square || !square->CanGoOut()) return false;
    LevelManager& lm = level();
    bool moved = false;
    auto tryMove = [&](Square* to) {
        if (!to || !to->CanFallInto() || to->item) return;
        MoveTo(*this, *to);
        StartCoroutine(FallingCor(*to, true), "FallingCor");
        moved = true;
    };
    if (square->row < lm.maxRows - 1) tryMove(lm.GetSquare(square->col + 1, square->row + 1, true));
    if (square->row < lm.maxRows - 1 && square->col >= 1)
        tryMove(lm.GetSquare(square->col - 1, square->row + 1, false));
    return moved;
}

}  // namespace bloom
