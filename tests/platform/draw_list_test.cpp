// Comparing frames: what stayed the same at the bottom of a frame, whether a frame looks as
// the one on screen, and where it differs from it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/sdl/draw_list.h"

namespace bloom::sdl {
namespace {

using engine::Color;
using engine::Rect;

// Three quads (backdrop, a cell, a piece) in drawing order, the piece shifted by `dx`.
DrawList Frame(float dx = 0, Color piece = Color::White(), int pieceTexture = 1,
               bool clipPiece = false) {
    DrawList list;
    list.Rect(0, Rect{0, 0, 540, 960}, {}, Color::White());
    list.Rect(1, Rect{10, 10, 50, 50}, {}, Color::White());
    if (clipPiece) list.SetClip(ClipRect{0, 0, 100, 100});
    list.Rect(pieceTexture, Rect{20 + dx, 20, 30, 30}, {}, piece);
    return list;
}

TEST(DrawListCompare, TheCommonPrefixEndsAtTheFirstTriangleThatDiffers) {
    const DrawList base = Frame();
    const int all = static_cast<int>(base.indices().size());
    struct Case {
        std::string what;
        DrawList other;
        int prefix;
    };
    const std::vector<Case> cases = {
        {"the same frame", Frame(), all},
        {"the piece moved", Frame(0.5f), 12},
        {"the piece's colour", Frame(0, Color{1, 0, 0, 1}), 12},
        {"the piece's texture", Frame(0, Color::White(), 2), 12},
        {"the piece clipped", Frame(0, Color::White(), 1, true), 12},
        {"an empty frame", DrawList{}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base.CommonPrefix(c.other), c.prefix) << c.what;
        EXPECT_EQ(c.other.CommonPrefix(base), c.prefix) << c.what;
    }
    // A frame that only adds on top keeps the whole of the first.
    DrawList more = Frame();
    more.Rect(1, Rect{200, 200, 10, 10}, {}, Color::White());
    EXPECT_EQ(base.CommonPrefix(more), all);
}

TEST(DrawListCompare, MotionTooSmallToSeeLooksTheSame) {
    const DrawList base = Frame();
    struct Case {
        std::string what;
        DrawList other;
        bool same;
    };
    const std::vector<Case> cases = {
        {"the same frame", Frame(), true},
        {"moved a tenth of a pixel", Frame(0.1f), true},
        {"moved half a pixel", Frame(0.5f), false},
        {"another colour", Frame(0, Color{1, 1, 1, 0.5f}), false},
        {"another texture", Frame(0, Color::White(), 2), false},
        {"clipped", Frame(0, Color::White(), 1, true), false},
        {"nothing drawn", DrawList{}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(base.LooksLike(c.other, 0.25f), c.same) << c.what;
}

// A backdrop, two cells far apart and a piece on each, the pieces shifted by `dx`/`dx2`.
DrawList Board(float dx = 0, float dx2 = 0, Color first = Color::White()) {
    DrawList list;
    list.Rect(0, Rect{0, 0, 540, 960}, {}, Color::White());
    list.Rect(1, Rect{100, 100, 60, 60}, {}, Color::White());
    list.Rect(1, Rect{400, 700, 60, 60}, {}, Color::White());
    list.Rect(2, Rect{100 + dx, 100, 60, 60}, {}, first);
    list.Rect(2, Rect{400 + dx2, 700, 60, 60}, {}, Color::White());
    return list;
}

bool Holds(const ClipRect& r, float x0, float y0, float x1, float y1) {
    return r.x <= x0 && r.y <= y0 && r.x + r.w >= x1 && r.y + r.h >= y1;
}

TEST(DrawListDamage, OnlyWhatChangedVisiblyIsDrawnAgain) {
    const DrawList shown = Board();
    // The first piece moved 5 px: its old and new place, not the far one.
    const std::optional<Damage> moved = Board(5).DamageAgainst(shown, 0.25f);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(Holds(moved->rect, 100, 100, 165, 160));
    EXPECT_LT(moved->rect.x + moved->rect.w, 200) << "the far piece is not in it";
    EXPECT_LT(moved->rect.y + moved->rect.h, 200);
    // A colour change counts as much as a move.
    const std::optional<Damage> tinted = Board(0, 0, Color{1, 0, 0, 1}).DamageAgainst(shown, 0.25f);
    ASSERT_TRUE(tinted);
    EXPECT_TRUE(Holds(tinted->rect, 100, 100, 160, 160));
    // Nothing seen to change, or another shape of frame: no damage to draw.
    EXPECT_FALSE(Board(0.1f, 0.1f).DamageAgainst(shown, 0.25f));
    EXPECT_FALSE(Frame().DamageAgainst(shown, 0.25f));
}

TEST(DrawListDamage, APieceThatMovedALittleIsNeverCutByTheEdge) {
    DrawList shown = Board();
    shown.Rect(2, Rect{150, 100, 60, 60}, {}, Color::White());  // beside the first piece
    DrawList next = Board(5, 0.1f);
    next.Rect(2, Rect{150.1f, 100, 60, 60}, {}, Color::White());
    const std::optional<Damage> d = next.DamageAgainst(shown, 0.25f);
    ASSERT_TRUE(d);
    // The neighbour that moved a tenth of a pixel is taken whole; the far one is left.
    EXPECT_TRUE(Holds(d->rect, 100, 100, 210.1f, 160));
    const size_t far = 16, neighbour = 20;  // first vertices of those quads
    EXPECT_TRUE(d->redrawn[neighbour]);
    EXPECT_FALSE(d->redrawn[far]);
    // After the frame the far piece is still where it was on screen; the rest as drawn.
    DrawList screen = next;
    screen.KeepUndrawn(shown, *d);
    EXPECT_EQ(screen.vertices()[far].x, 400);
    EXPECT_EQ(screen.vertices()[12].x, 105);
    EXPECT_EQ(screen.vertices()[neighbour].x, 150.1f);
}

}  // namespace
}  // namespace bloom::sdl
