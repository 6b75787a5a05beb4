/*
 * Each frame compares the screen with the shapes IsCoveredScreen accepts and, on others,
 * recomputes the layout from the live cells. The cells' bounds, moved to the field's rest position
 * and padded, go to FitBoard together with the panel's size in pixels, and its answer sets the
 * panel's place and the camera's size and position. The panel layout recorded in Start is the base
 * for all of this, so it has to be taken before the panel is first moved. A flag remembers that a
 * fit is in force, so the way back runs once.
 */
#include "rules/screen_layout.h"

#include <algorithm>

#include "engine/camera.h"
#include "level/level_manager.h"
#include "level/screen_fit.h"
#include "level/square.h"

namespace bloom {

namespace {

constexpr float kReferenceWidth = 1080;  // canvas units across a phone's screen
constexpr float kCellHalf = 0.6f;        // half the cell spacing
constexpr float kFrame = 0.45f;          // the wooden outline around the outer cells
constexpr float kMarginPixels = 12;
constexpr float kBottomShare = 0.03f;  // of the screen's height, kept free under the board

}  // namespace

// Without a panel at this point the recorded layout stays all zero, and the margin and panel
// height derived from it in LateUpdate would be zero too.
void LevelScreenLayout::Start() {
    if (!panel) return;
    spanning_ = {panel->anchorMin, panel->anchorMax, panel->pivot, panel->sizeDelta,
                 panel->anchoredPosition};
}

// Goes back to the recorded layout before anything else, so the result does not depend on where
// the panel was and the call can be repeated every frame.
void LevelScreenLayout::PlacePanel(bool beside) {
    if (!panel) return;
    panel->anchorMin = spanning_.anchorMin;
    panel->anchorMax = spanning_.anchorMax;
    panel->pivot = spanning_.pivot;
    panel->sizeDelta = spanning_.sizeDelta;
    panel->anchoredPosition = spanning_.anchoredPosition;
    if (!beside) return;
    // The top-left corner, as wide as on a phone.
    const float margin = -spanning_.anchoredPosition.y;
    // With both anchors on one point the width no longer follows the parent, so it is given in
    // full. A recorded y of -20 makes the margin 20, the width 1080 - 40 = 1040 and the position
    // (20, -20).
    panel->anchorMin = panel->anchorMax = {0, 1};
    panel->pivot = {0, 1};
    panel->sizeDelta = {kReferenceWidth - 2 * margin, spanning_.sizeDelta.y};
    panel->anchoredPosition = {margin, -margin};
}

void LevelScreenLayout::Restore() {
    fitted_ = false;
    PlacePanel(false);
    LevelManager* lm = LevelManager::THIS;
    if (!lm) return;
    lm->GamePlayCamera(lm->maxCols, lm->maxRows);
    engine::Vec3 p = lm->transform().position();
    // Only x and y return to the origin; z is kept because the camera's depth is not part of the
    // fit.
    lm->transform().SetPosition({0, 0, p.z});
}

void LevelScreenLayout::LateUpdate() {
    LevelManager* lm = LevelManager::THIS;
    if (!lm || !panel || !scaler) return;
    const int w = world().screenWidth(), h = world().screenHeight();
    if (IsCoveredScreen(w, h)) {
        if (fitted_) Restore();
        return;
    }
    if (!lm->Level || !lm->Level->activeInHierarchy() || !lm->GameField) return;

    // The board at rest, in world units: every cell's centre, half a cell and the frame.
    WorldRect board;
    bool any = false;
    const engine::Transform* parent = lm->GameField->transform().parent();
    // The field may be away from its rest position, for example while it moves. Each cell's offset
    // from the field's present position is added to the rest position, so the fit does not follow
    // the motion: rest 0, field at 5 and cell at 6 give x = 1.
    const engine::Vec3 rest =
        parent ? parent->TransformPoint(lm->fieldRestPosition) : lm->fieldRestPosition;
    const engine::Vec3 now = lm->GameField->transform().position();
    for (const auto& cell : lm->squaresArray) {
        if (!cell) continue;
        const engine::Vec3 c = cell->transform().position();
        const float x = rest.x + c.x - now.x, y = rest.y + c.y - now.y;
        // The first cell seeds the rectangle; otherwise the origin would count as part of the
        // board.
        if (!any) board = {x, y, x, y};
        board = {std::min(board.left, x), std::min(board.bottom, y), std::max(board.right, x),
                 std::max(board.top, y)};
        any = true;
    }
    if (!any) return;
    // Cell centres alone would cut off the outer half cells and the frame: at scale 1 the pad is
    // 0.6 + 0.45 = 1.05 on each side.
    const float pad = (kCellHalf + kFrame) * lm->GameField->transform().lossyScale().y;
    board = {board.left - pad, board.bottom - pad, board.right + pad, board.top + pad};

    const float k = scaler->ScaleFactorFor(w, h);
    const float margin = -spanning_.anchoredPosition.y;
    // Canvas units become pixels here, with the margin counted above and below: a height of 200, a
    // margin of 20 and k = 0.5 give 120.
    const float panelHeight = (spanning_.sizeDelta.y + 2 * margin) * k;
    const engine::Vec2 screen{static_cast<float>(w), static_cast<float>(h)};
    const BoardFit fit =
        FitBoard(board, screen, {screen.x, panelHeight}, {kReferenceWidth * k, panelHeight},
                 kMarginPixels, kBottomShare * screen.y);
    PlacePanel(fit.panelBeside);
    if (auto* camera = lm->GetComponent<engine::Camera>())
        camera->orthographicSize = fit.orthographicSize;
    const engine::Vec3 p = lm->transform().position();
    lm->transform().SetPosition({fit.camera.x, fit.camera.y, p.z});
    fitted_ = true;
}

}  // namespace bloom
