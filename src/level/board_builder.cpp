// Board construction: the cells with their chessboard pattern, block layers and obstacles,
// the outline around the playable area, the slide-in of the board and the camera zoom.

#include <cmath>

#include "engine/animation.h"
#include "engine/ui.h"
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"

namespace bloom {

namespace {

constexpr float kBlockDepth = -0.01f;     // block layers sit just in front of the cell
constexpr float kObstacleDepth = -0.5f;   // cages and solid blocks further in front
constexpr float kEdgeOffset = 0.83f;      // straight edge pieces of the board's border
constexpr float kHoleEdgeOffset = 0.79f;  // straight edge pieces around a hole
constexpr float kCornerOffset = 0.01f;    // outer corners of the board
constexpr float kInnerCornerOffset = 0.015f;
constexpr float kTallScreenMatch = 0.6f;

// Receives the slide-in's end event on the board root.
class GameFieldEvents : public engine::Component {};

// A missing cell and a hole both count as not real, so the outline code treats the outside of the
// board and a gap within it alike.
bool IsReal(const Square* s) {
    return s && s->type != SquareTypes::NONE;
}

// An empty sprite name keeps the prefab's own picture; the sorting order is set either way.
void SetSprite(engine::GameObject& obj, const std::string& sprite, int order) {
    if (auto* r = obj.GetComponent<engine::SpriteRenderer>()) {
        if (!sprite.empty()) r->sprite = sprite;
        r->sortingOrder = order;
    }
}

void SetOrder(engine::GameObject& obj, int order) {
    if (auto* r = obj.GetComponent<engine::SpriteRenderer>()) r->sortingOrder = order;
}

}  // namespace

// --- cells ---------------------------------------------------------------------------

void LevelManager::GenerateLevel() {
    // With 4 columns the four flips of a row cancel out, so without the extra flip at each row's
    // start all rows would begin alike and form stripes. With 5 columns the odd number of flips
    // already makes the next row start on the other colour.
    bool chessColor = false;
    for (int row = 0; row < maxRows; ++row) {
        // On even widths the flip keeps the top-right cell on the template's own picture.
        if (maxCols % 2 == 0) chessColor = !chessColor;
        for (int col = 0; col < maxCols; ++col) {
            CreateSquare(col, row, chessColor);
            chessColor = !chessColor;
        }
    }
    // Nine columns give -9 × 1.6 × 0.5 + 0.8 = -6.4, which centres cells spaced 1.6 apart when the
    // first sits at the root's origin. AnimateField uses x and y only, and lowers y by a further
    // 0.65.
    AnimateField({-static_cast<float>(maxCols) * 1.6f * 0.5f + 0.8f,
                  static_cast<float>(maxRows) / 1.4f, -10.0f});
    GamePlayCamera(maxCols, maxRows);
}

// Builds one cell under GameField, enters it in `squaresArray` and lays on it what the level file
// gives for that place. The cell starts as EMPTY, and each layer added later overwrites that type,
// so the type set last is the one that stays.
void LevelManager::CreateSquare(int col, int row, bool chessColor) {
    if (!GameField) return;
    const engine::Vec3 local{firstSquarePosition.x + squareWidth * static_cast<float>(col),
                             firstSquarePosition.y - squareHeight * static_cast<float>(row), 0};
    engine::GameObject* obj = world().Instantiate(
        squarePrefab, GameField->transform().TransformPoint(local), GameField.get());
    if (!obj) return;
    obj->transform().localPosition = local;
    Square* square = obj->GetComponent<Square>();
    if (!square) return;
    if (chessColor)
        if (auto* r = obj->GetComponent<engine::SpriteRenderer>()) r->sprite = squareSprite1;
    // Cells are stored row by row: on a board 9 wide, column 2 of row 3 has index 3 × 9 + 2 = 29.
    // The array only grows here, on the first cell that finds it too small.
    const auto index = static_cast<std::size_t>(row * maxCols + col);
    if (squaresArray.size() < static_cast<std::size_t>(maxCols * maxRows))
        squaresArray.resize(static_cast<std::size_t>(maxCols * maxRows));
    squaresArray[index] = square;
    square->row = row;
    square->col = col;
    square->type = SquareTypes::EMPTY;

    // Adds one layer as a child of the cell. The layer's own Square records its kind and goes to
    // the end of `block`, so the list runs from the lowest layer to the topmost.
    auto addBlockLayer = [&]() -> engine::GameObject* {
        engine::GameObject* layer =
            world().Instantiate(blockPrefab, obj->transform().position(), obj);
        if (!layer) return nullptr;
        layer->transform().localPosition = {0, 0, kBlockDepth};
        if (Square* kind = layer->GetComponent<Square>()) {
            kind->type = SquareTypes::BLOCK;
            square->block.emplace_back(kind);
        }
        square->type = SquareTypes::BLOCK;
        return layer;
    };

    switch (FileSquare(col, row).block) {
        case SquareTypes::NONE:
            // A hole keeps its object and its place in the array and only loses its picture.
            // SetOutline later hangs the border pieces of the hole on this object.
            if (engine::SpriteRenderer* s = square->sprite()) s->SetEnabled(false);
            square->type = SquareTypes::NONE;
            break;
        case SquareTypes::EMPTY:
            CreateObstacles(col, row, *obj, SquareTypes::NONE);
            break;
        case SquareTypes::BLOCK:
            addBlockLayer();
            CreateObstacles(col, row, *obj, SquareTypes::NONE);
            break;
        case SquareTypes::DOUBLEBLOCK:
            addBlockLayer();
            // Both layers are entered as BLOCK, so a double block is told by two entries in
            // `block`, not by the cell's type. Only the second gets the other picture and an
            // explicit order.
            if (engine::GameObject* second = addBlockLayer()) SetSprite(*second, doubleBlock, 1);
            CreateObstacles(col, row, *obj, SquareTypes::NONE);
            break;
        default:
            break;  // any other digit is a plain cell
    }
}

// With NONE as `type` the obstacle is read from the level file; another value places that kind
// whatever the file says. CreateSquare calls it after the block layers, so a cage over a block
// leaves `block` as BLOCK, WIREBLOCK and the cell's type as WIREBLOCK.
void LevelManager::CreateObstacles(int col, int row, engine::GameObject& squareObj,
                                   SquareTypes type) {
    Square* square = squareObj.GetComponent<Square>();
    if (!square) return;
    const SquareTypes kind = type == SquareTypes::NONE ? FileSquare(col, row).obstacle : type;

    auto addLayer = [&](const std::string& prefab, SquareTypes layerKind) -> engine::GameObject* {
        engine::GameObject* layer =
            world().Instantiate(prefab, squareObj.transform().position(), &squareObj);
        if (!layer) return nullptr;
        layer->transform().localPosition = {0, 0, kObstacleDepth};
        if (Square* k = layer->GetComponent<Square>()) {
            k->type = layerKind;
            square->block.emplace_back(k);
        }
        square->type = layerKind;
        return layer;
    };

    switch (kind) {
        case SquareTypes::WIREBLOCK:
            if (engine::GameObject* cage = addLayer(wireBlockPrefab, SquareTypes::WIREBLOCK)) {
                SetOrder(*cage, 3);
                // The cage's strength is kept on the cell, not on the layer, and is set only when
                // the layer was made.
                square->SetCage(cageHP);
            }
            break;
        case SquareTypes::SOLIDBLOCK:
            if (engine::GameObject* solid = addLayer(solidBlockPrefab, SquareTypes::SOLIDBLOCK))
                SetOrder(*solid, 3);
            break;
        // Two SOLIDBLOCK layers, the second drawn over the first by order 4 against 3. The cell's
        // type ends as SOLIDBLOCK, so code that looks for a double one has to count the layers.
        case SquareTypes::DOUBLESOLIDBLOCK:
            if (engine::GameObject* first = addLayer(solidBlockPrefab, SquareTypes::SOLIDBLOCK))
                SetOrder(*first, 3);
            if (engine::GameObject* second = addLayer(solidBlockPrefab, SquareTypes::SOLIDBLOCK))
                SetSprite(*second, doubleSolidBlock, 4);
            break;
        case SquareTypes::UNDESTROYABLE:
            addLayer(undesroyBlockPrefab, SquareTypes::UNDESTROYABLE);
            break;
        case SquareTypes::THRIVING:
            if (engine::GameObject* t = addLayer(thrivingBlockPrefab, SquareTypes::THRIVING)) {
                SetOrder(*t, 3);
                // The thriving block takes the place of a piece already on the cell. The reference
                // is cleared along with the destroy call, so the cell no longer points at a piece
                // on its way out.
                if (Item* piece = square->item.get()) {
                    world().Destroy(&piece->gameObject());
                    square->item = nullptr;
                }
            }
            break;
        default:
            break;
    }
}

// --- outline -------------------------------------------------------------------------

void LevelManager::GenerateOutline() {
    // Walks the border down the left side, along the bottom, up the right and back along the top,
    // passing the angle for that side. The last loop covers the inner cells, whose pieces depend
    // on their neighbours and not on the angle. Each corner of the board lies on two walks, and
    // SetOutline gives it the same pose both times.
    for (int row = 0; row < maxRows; ++row) SetOutline(0, row, 0);
    for (int col = 0; col < maxCols; ++col) SetOutline(col, maxRows - 1, 90);
    for (int row = maxRows - 1; row >= 0; --row) SetOutline(maxCols - 1, row, 180);
    for (int col = maxCols - 1; col >= 0; --col) SetOutline(col, 0, 270);
    for (int row = 1; row < maxRows - 1; ++row)
        for (int col = 1; col < maxCols - 1; ++col) SetOutline(col, row, 0);
}

engine::GameObject* LevelManager::CreateOutline(Square& square) {
    engine::GameObject& outline = world().CreateObject("outline", &square.gameObject());
    outline.transform().localPosition = {0, 0, 0};
    outline.transform().localScale = {2, 2, 2};
    auto& r = outline.AddComponent<engine::SpriteRenderer>();
    r.sprite = outline1;
    r.sortingOrder = 1;
    return &outline;
}

// Draws the border pieces that belong to one cell, in three cases: a real cell on the board's
// edge, a real cell inside, and a hole. `zRot` counts only in the first case; the other two look
// at the neighbours.
void LevelManager::SetOutline(int col, int row, float zRot) {
    Square* square = GetSquare(col, row, false);
    if (!square) return;
    auto real = [this](int c, int r) { return IsReal(GetSquare(c, r, true)); };
    auto place = [&](const std::string& sprite, float rotation, engine::Vec3 offset) {
        if (engine::GameObject* piece = CreateOutline(*square)) {
            piece->GetComponent<engine::SpriteRenderer>()->sprite = sprite;
            piece->transform().localRotation = rotation;
            piece->transform().localPosition = offset;
        }
    };
    const bool edge = col == 0 || row == 0 || col == maxCols - 1 || row == maxRows - 1;

    if (IsReal(square) && edge) {
        engine::GameObject* piece = CreateOutline(*square);
        if (!piece) return;
        auto* r = piece->GetComponent<engine::SpriteRenderer>();
        engine::Transform& t = piece->transform();
        t.localRotation = zRot;
        // Rounded to a whole number so that the side can be compared exactly. On the bottom row,
        // for example, 90 moves the piece 0.83 below the cell's centre.
        const int side = static_cast<int>(std::lround(zRot)) % 360;
        if (side == 0) t.localPosition = {-kEdgeOffset, 0, 0};
        if (side == 90) t.localPosition = {0, -kEdgeOffset, 0};
        if (side == 180) t.localPosition = {kEdgeOffset, 0, 0};
        if (side == 270) t.localPosition = {0, kEdgeOffset, 0};
        // Replaces the straight piece's picture, angle and offset, so this has to run after the
        // side was placed.
        auto corner = [&](float rotation, float dx, float dy) {
            r->sprite = outline3;
            t.localRotation = rotation;
            t.localPosition = {dx, dy, 0};
        };
        const int lastCol = maxCols - 1, lastRow = maxRows - 1;
        if (col == 0 && row == 0) corner(180, -kCornerOffset, kCornerOffset);
        if (col == lastCol && row == 0) corner(90, kCornerOffset, kCornerOffset);
        if (col == 0 && row == lastRow) corner(-90, -kCornerOffset, -kCornerOffset);
        if (col == lastCol && row == lastRow) corner(0, kCornerOffset, -kCornerOffset);
        // Real edge cells end here, so the corner tests below apply to real inner cells only.
        return;
    }

    if (IsReal(square)) {
        // Convex corners where the cell juts into a hole.
        const float d = kInnerCornerOffset;
        // A corner needs all three cells around it to be missing: the diagonal one and both that
        // touch it. With only the diagonal missing, the hole there draws nothing on this side and
        // neither does this cell.
        if (!real(col - 1, row - 1) && !real(col, row - 1) && !real(col - 1, row))
            place(outline3, 180, {-d, d, 0});
        if (!real(col + 1, row - 1) && !real(col, row - 1) && !real(col + 1, row))
            place(outline3, 90, {d, d, 0});
        if (!real(col - 1, row + 1) && !real(col, row + 1) && !real(col - 1, row))
            place(outline3, 270, {-d, -d, 0});
        if (!real(col + 1, row + 1) && !real(col, row + 1) && !real(col + 1, row))
            place(outline3, 0, {d, -d, 0});
        return;
    }

    // A hole: concave corners first; straight edges only where no corner was placed.
    const bool left = real(col - 1, row), right = real(col + 1, row);
    const bool above = real(col, row - 1), below = real(col, row + 1);
    // With real cells at the left, above and right, the hole gets two corner pieces and no
    // straight ones. With real cells only at the left and right no two sides meet, so it gets two
    // straight edges.
    bool cornered = false;
    if (left && above) {
        place(outline2, 0, {});
        cornered = true;
    }
    if (right && below) {
        place(outline2, 180, {});
        cornered = true;
    }
    if (right && above) {
        place(outline2, 270, {});
        cornered = true;
    }
    if (left && below) {
        place(outline2, 90, {});
        cornered = true;
    }
    if (cornered) return;
    if (above) place(outline1, 90, {0, kHoleEdgeOffset, 0});
    if (below) place(outline1, 90, {0, -kHoleEdgeOffset, 0});
    if (left) place(outline1, 0, {-kHoleEdgeOffset, 0, 0});
    if (right) place(outline1, 0, {kHoleEdgeOffset, 0, 0});
}

// --- slide-in ------------------------------------------------------------------------

void LevelManager::AnimateField(engine::Vec3 pos) {
    if (!GameField) return;
    engine::GameObject& field = *GameField;
    // The component also marks that the handler is bound: a second call on the same root finds it
    // and does not bind again, which keeps a single handler for the end event.
    auto* events = field.GetComponent<GameFieldEvents>();
    if (!events) {
        events = &field.AddComponent<GameFieldEvents>();
        events->Bind("EndAnimGamField", [this] { SetGameStatus(GameState::PrepareBoosts); });
    }
    auto* anim = field.GetComponent<engine::Animator>();
    if (!anim) anim = &field.AddComponent<engine::Animator>();

    engine::AnimationClip clip("appear");
    // For pos.x = -6.4 the board starts at 8.6, overshoots to -6.6 at 0.7 and settles on -6.4 at
    // 0.8. Height stays constant throughout.
    clip.SetCurve(engine::AnimProperty::LocalPositionX,
                  engine::AnimationCurve{{0, pos.x + 15}, {0.7f, pos.x - 0.2f}, {0.8f, pos.x}});
    clip.SetCurve(engine::AnimProperty::LocalPositionY,
                  engine::AnimationCurve{{0, pos.y - 0.65f}, {1, pos.y - 0.65f}});
    // Fires after the horizontal movement has ended at 0.8 and moves the game to PrepareBoosts.
    // The name must match the one bound above, or the game would not leave the slide-in through
    // this event.
    clip.AddEvent(1, "EndAnimGamField");
    anim->AddClip(std::move(clip));
    // Kept separately because the root's own position is off to the side while the clip runs.
    fieldRestPosition = {pos.x, pos.y - 0.65f, 0};
    // Puts the root on the clip's first key at once, so it does not depend on when the clip is
    // first sampled.
    field.transform().localPosition = {pos.x + 15, pos.y - 0.65f, 0};
    anim->Play("appear");
}

// --- camera --------------------------------------------------------------------------

float LevelManager::AspectValue(int screenWidth, int screenHeight) {
    // Height over width: 1080 by 1920 gives 1.777…, rounded to 1.78. A width of zero or less gives
    // 0, which the cameras treat as a screen that is not tall.
    if (screenWidth <= 0) return 0;
    const float a = static_cast<float>(screenHeight) / static_cast<float>(screenWidth);
    // Two decimals, half to even, as the phones' layout tables were measured.
    return static_cast<float>(std::nearbyint(static_cast<double>(a) * 100.0) / 100.0);
}

// GenerateLevel passes the number of columns as `size` and the number of rows as `col`. A board 5
// wide and 8 high therefore gets 11 instead of 10, and one 7 wide gets 12.4 on a tall screen and
// 11 on others.
void LevelManager::GamePlayCamera(int size, int col) {
    const float a = AspectValue(world().screenWidth(), world().screenHeight());
    const bool tall = a >= 2;
    auto* cam = GetComponent<engine::Camera>();
    if (cam) {
        if (size <= 5) {
            cam->orthographicSize = 10;
            if (col >= 8) cam->orthographicSize = 11;
        } else if (size == 6) {
            cam->orthographicSize = 11;
        } else if (size == 7) {
            cam->orthographicSize = tall ? 12.4f : 11;
        }
        // Wider boards keep the map's size.
    }
    // Done even when there is no camera component, since the canvas scaler is independent of it.
    if (tall && cScaler) cScaler->matchWidthOrHeight = kTallScreenMatch;
}

void LevelManager::MapCameras() {
    const float a = AspectValue(world().screenWidth(), world().screenHeight());
    auto* cam = GetComponent<engine::Camera>();
    float size = 11;
    if (a >= 2) {
        size = 15.7f;
        if (cScaler) cScaler->matchWidthOrHeight = kTallScreenMatch;
    }
    struct Fit {
        float aspect;
        float size;
    };
    static constexpr Fit kFits[] = {{1.33f, 10.2f}, {1.5f, 11.2f},  {1.6f, 12.2f},  {1.67f, 12.5f},
                                    {1.71f, 13.2f}, {1.77f, 13.5f}, {1.78f, 13.5f}, {1.86f, 14.15f},
                                    {1.97f, 15.1f}, {2.0f, 15.3f},  {2.11f, 16.0f}, {2.17f, 15.4f}};
    // Exact comparison works because AspectValue has rounded to two decimals, as the table's
    // entries are; an entry with three decimals would not match. A screen of 1125 by 2436 gives
    // 2.17 and so 15.4, while 1.4 is not listed and keeps the default of 11.
    for (const Fit& f : kFits)
        if (a == f.aspect) size = f.size;
    if (cam) cam->orthographicSize = size;
}

void LevelManager::SetupGameCamera() {
    MoveCameraX(0);
}

}  // namespace bloom
