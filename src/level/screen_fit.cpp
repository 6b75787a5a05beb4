/*
 * Decides whether a screen shape is covered by the camera table and, for other shapes, works out a
 * camera that fits the board. FitBoard builds one candidate with the board under the panel and, if
 * there is width for it, another with the board to its right. Both go through Place, and the
 * larger picture scale wins.
 */
#include "level/screen_fit.h"

#include <algorithm>

namespace bloom {

bool IsCoveredScreen(int width, int height) {
    // A screen without a size counts as covered, which also keeps the division below away from
    // zero.
    if (width <= 0 || height <= 0) return true;
    const float a = static_cast<float>(height) / static_cast<float>(width);
    constexpr float kTolerance = 1e-3f;  // 768 x 1024 is 3:4 exactly
    return a >= kWidestCoveredAspect - kTolerance && a <= kNarrowestCoveredAspect + kTolerance;
}

namespace {

struct Room {
    float left, top, width, height;  // pixels, y down
};

// Pixels per world unit that fit the board into the room, and the camera that centres it.
BoardFit Place(const WorldRect& board, engine::Vec2 screen, const Room& room) {
    BoardFit fit;
    const float w = std::max(room.width, 1.0f), h = std::max(room.height, 1.0f);
    const float ppu =
        std::min(w / std::max(board.width(), 0.01f), h / std::max(board.height(), 0.01f));
    // Orthographic size is half the view height in world units: 1000 pixels at 50 pixels per unit
    // give 10.
    fit.orthographicSize = screen.y / (2 * ppu);
    const float roomX = room.left + w / 2, roomY = room.top + h / 2;
    const float boardX = (board.left + board.right) / 2, boardY = (board.bottom + board.top) / 2;
    // Screen y grows downwards, world y upwards.
    fit.camera = {boardX - (roomX - screen.x / 2) / ppu, boardY + (roomY - screen.y / 2) / ppu};
    return fit;
}

float Scale(const BoardFit& fit, engine::Vec2 screen) {
    return screen.y / (2 * fit.orthographicSize);
}

}  // namespace

BoardFit FitBoard(const WorldRect& board, engine::Vec2 screen, engine::Vec2 above,
                  engine::Vec2 beside, float margin, float bottom) {
    const Room below{margin, above.y + margin, screen.x - 2 * margin,
                     screen.y - above.y - 2 * margin - bottom};
    BoardFit fit = Place(board, screen, below);
    const Room right{beside.x + margin, margin, screen.x - beside.x - 2 * margin,
                     screen.y - 2 * margin - bottom};
    if (right.width > 0) {
        BoardFit side = Place(board, screen, right);
        side.panelBeside = true;
        // On a 1000 x 500 screen with a 10 x 10 board, no margins, above.y 100 and beside.x 200,
        // the scales are 40 and 50, so the side layout wins. A tie keeps the panel above.
        if (Scale(side, screen) > Scale(fit, screen)) fit = side;
    }
    return fit;
}

}  // namespace bloom
