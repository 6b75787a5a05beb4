// Creating pieces: the refill of empty cells, one piece on a cell, and picking random
// plain pieces.
#include <limits>

#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"

namespace bloom {

// Each column is walked from its highest row index to row 0. Cells that take no piece or already
// hold one are passed over, so a second call adds nothing to a full board.
void LevelManager::GenerateNewItems(bool falling) {
    for (int col = 0; col < maxCols; ++col) {
        for (int row = maxRows - 1; row >= 0; --row) {
            Square* s = GetSquare(col, row, false);
            if (!s || s->IsNone() || !s->CanGoInto() || s->item) continue;
            // A falling refill leaves a cell with something solid above it empty; with falling
            // false the same cell is filled in place.
            if (falling && s->IsHaveSolidAbove()) continue;
            s->GenItem(falling);
        }
    }
}

Item* Square::GenItem(bool falling) {
    if (IsNone()) return nullptr;
    LevelManager* lm = LevelManager::THIS;
    if (!lm) return nullptr;
    engine::GameObject* parentObj = gameObject().parent();
    engine::Vec3 at = transform().position();
    // The piece sits 0.2 lower in z than its cell, and one that falls starts 3 units higher in y.
    at.z -= 0.2f;
    if (falling) at.y += 3;
    engine::GameObject* obj = world().Instantiate(lm->itemPrefab, at, parentObj);
    if (!obj) return nullptr;
    Item* piece = obj->GetComponent<Item>();
    // A prefab without an Item is of no use here, so the fresh object is destroyed instead of
    // staying in the scene without a cell.
    if (!piece) {
        world().Destroy(obj);
        return nullptr;
    }
    obj->transform().localScale = {0.9f, 0.9f, 0};
    // Cell and piece point at each other from here on. The old value of item is not looked at, so
    // the caller checks first that the cell is empty, as GenerateNewItems does.
    piece->square = this;
    item = piece;
    if (piece->sprRenderer) {
        // A piece falling in comes out from behind the top edge of its cell (the board's
        // frame), and shows whole once it has landed.
        const float spacing =
            lm->squareHeight * (parentObj ? parentObj->transform().lossyScale().y : 1.0f);
        // With the cell at y 2 and a spacing of 1.2, a falling piece is cut off above 2.6;
        // infinity means no cut at all.
        piece->sprRenderer->clipTop = falling ? transform().position().y + 0.5f * spacing
                                              : std::numeric_limits<float>::infinity();
    }
    return piece;
}

std::vector<Item*> LevelManager::GetRandomItems(int count) {
    std::vector<Item*> eligible;
    eligible.reserve(allItems.size());
    for (const engine::Ref<Item>& r : allItems) {
        Item* p = r.get();
        if (!p || !p->gameObject().activeInHierarchy()) continue;
        if (p->destroying || !p->IsPlain()) continue;
        if (!p->square || p->square->type == SquareTypes::WIREBLOCK) continue;
        eligible.push_back(p);
    }
    std::vector<Item*> out;
    // Capping at the number of eligible pieces lets the loop below end, since it takes no piece
    // twice: asking for 5 with 3 eligible gives 3.
    const size_t wanted = count <= 0 ? 0 : std::min(static_cast<size_t>(count), eligible.size());
    engine::Random& rnd = world().random();
    while (out.size() < wanted) {
        Item* p = eligible[static_cast<size_t>(rnd.Range(0, static_cast<int>(eligible.size())))];
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    }
    return out;
}

}  // namespace bloom
