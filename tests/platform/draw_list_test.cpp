// Comparing frames: what stayed the same at the bottom of a frame, and whether a frame
// looks as the one on screen.
#include <gtest/gtest.h>

#include <functional>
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

}  // namespace
}  // namespace bloom::sdl
