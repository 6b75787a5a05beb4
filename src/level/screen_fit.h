#pragma once
// Fitting the board and the top panel to a screen of any shape. The phones' shapes, from
// 3:4 to 9:21 (height / width between 4/3 and 21/9), take the level controller's own camera
// table; beyond them (a desktop window, a very narrow one) the board is fitted by measure
// into the room the panel leaves, below it or, on a wide screen, beside it.

#include "engine/math.h"

namespace bloom {

/// Height / width of the widest and the narrowest screen shapes the camera table covers.
inline constexpr float kWidestCoveredAspect = 4.0f / 3;
inline constexpr float kNarrowestCoveredAspect = 21.0f / 9;

/// Whether a screen of that size is one the camera table covers.
bool IsCoveredScreen(int width, int height);

struct WorldRect {
    float left = 0, bottom = 0, right = 0, top = 0;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
};

struct BoardFit {
    float orthographicSize = 0;
    engine::Vec2 camera{};     // camera x, y in world units
    bool panelBeside = false;  // the panel stands left of the board rather than above it
};

/// Fits `board` (world units) into the screen (pixels) with the panel above it (`above`,
/// its size in pixels when it spans the top) or, when that gives the board more room,
/// beside it (`beside`: its size when it stands in the top-left corner). `margin` pixels
/// stay free around the board and `bottom` more under it.
BoardFit FitBoard(const WorldRect& board, engine::Vec2 screen, engine::Vec2 above,
                  engine::Vec2 beside, float margin, float bottom);

}  // namespace bloom
