/*
 * Searches a snapshot of the board for three pieces of one colour and runs the cycle of search,
 * hint and reshuffle. CheckPossibleCombines waits until play is running, then calls FindTip, which
 * copies the cells into a grid and tries the shape table and the cross pattern on it. A find
 * passes through nextMoveItems to showTipCor, which triggers the wobble and starts the next
 * search; with no find the level controller is told and the search is started again. Routines can
 * overlap, so gotTip and corCount are shared between them.
 */
#include "rules/tips_manager.h"

#include <algorithm>

#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"

namespace bloom {

thread_local TipsManager* TipsManager::THIS = nullptr;

namespace {

struct Offset {
    int dc;
    int dr;
};

// A shape: the anchor cells (c, r) of a board M columns by N rows it is tried on (cMin <= c
// < M - cEnd, rMin <= r < N - rEnd), and the three cells as offsets from the anchor, the
// first being where the chain starts.
struct Shape {
    // The first table entry {2, 0, 0, 1, ...} needs c >= 2 and r < N - 1. Anchored at (2, 0) it
    // reads (2, 1), (1, 0) and (0, 0), a diagonal step followed by a straight one.
    int cMin;
    int cEnd;
    int rMin;
    int rEnd;
    Offset first;
    Offset second;
    Offset third;
    // These bounds are a first filter, not a guarantee that all three cells are on the board: with
    // N = 9 the shape {0, 0}, {0, 1}, {0, 2} accepts r = 7 and reaches row 9. The range check in
    // CellAt turns that cell into null, and the shape fails.
    bool Fits(int c, int r, int M, int N) const {
        return c >= cMin && c < M - cEnd && r >= rMin && r < N - rEnd;
    }
};

// Every shape is three cells that follow one another as neighbours, so it can be drawn.
constexpr Shape kShapes[] = {
    {2, 0, 0, 1, {0, 1}, {-1, 0}, {-2, 0}},  {2, 0, 1, 0, {0, -1}, {-1, 0}, {-2, 0}},
    {0, 2, 0, 1, {0, 1}, {1, 0}, {2, 0}},    {0, 2, 1, 0, {0, -1}, {1, 0}, {2, 0}},
    {0, 1, 2, 0, {1, 0}, {0, -1}, {0, -2}},  {0, 1, 0, 2, {1, 0}, {0, 1}, {0, 2}},
    {1, 0, 2, 0, {-1, 0}, {0, -1}, {0, -2}}, {1, 0, 0, 2, {-1, 0}, {0, 1}, {0, 2}},
    {0, 1, 0, 0, {0, 0}, {1, 0}, {2, 0}},    {2, 0, 0, 0, {0, 0}, {-1, 0}, {-2, 0}},
    {0, 0, 0, 1, {0, 0}, {0, 1}, {0, 2}},    {0, 0, 2, 0, {0, 0}, {0, -1}, {0, -2}},
    {1, 0, 0, 1, {0, 1}, {0, 0}, {-1, 0}},   {2, 0, 1, 0, {0, -1}, {0, 0}, {-1, 0}},
    {0, 2, 0, 1, {0, 1}, {0, 0}, {1, 0}},    {0, 2, 1, 0, {0, -1}, {0, 0}, {1, 0}},
    {0, 1, 2, 0, {1, 0}, {0, 0}, {0, -1}},   {0, 1, 0, 2, {1, 0}, {0, 0}, {0, 1}},
    {1, 0, 2, 0, {-1, 0}, {0, 0}, {0, -1}},  {1, 0, 0, 2, {-1, 0}, {0, 0}, {0, 1}},
    {0, 2, 0, 2, {0, 0}, {1, 1}, {2, 2}},    {0, 2, 2, 0, {0, 0}, {1, -1}, {2, -2}},
};
static_assert(std::size(kShapes) == 22, "the hint search tries 22 shapes");

bool IsCage(const Square* s) {
    return s && s->type == SquareTypes::WIREBLOCK;
}

}  // namespace

void TipsManager::Awake() {
    THIS = this;
}
void TipsManager::OnEnable() {
    THIS = this;
}
void TipsManager::OnDestroy() {
    // A newer instance may have taken the pointer over, and destroying the old one must not clear
    // it.
    if (THIS == this) THIS = nullptr;
}

Square* TipsManager::GetSquare(int row, int col) const {
    LevelManager* lm = LevelManager::THIS;
    return lm ? lm->GetSquare(col, row, false) : nullptr;
}

void TipsManager::CheckSquare(Square* square, int COLOR, bool moveThis) {
    if (!square || !square->item || square->item->COLOR != COLOR) return;
    if (moveThis && IsCage(square)) return;
    nextMoveItems.emplace_back(square->item.get());
}

// The grid is stored column by column, the same order FindTip fills it in: with maxRow 9, column
// 2, row 3 is index 2 * 9 + 3 = 21. Off the board and a missing cell both give null, which
// Matching accepts.
const TipsManager::Cell* TipsManager::CellAt(int r, int c) const {
    if (c < 0 || c >= maxCol || r < 0 || r >= maxRow) return nullptr;
    const Cell& cell =
        cells_[static_cast<size_t>(c) * static_cast<size_t>(maxRow) + static_cast<size_t>(r)];
    return cell.present ? &cell : nullptr;
}

// The cell's piece when it has colour `color` (and, for the cell a chain starts on, when the
// cell is no cage); as CheckSquare, on the snapshot.
Item* TipsManager::Matching(const Cell* cell, int color, bool moveThis) {
    if (!cell || !cell->item || cell->color != color) return nullptr;
    if (moveThis && cell->cage) return nullptr;
    return cell->item;
}

bool TipsManager::TryShapes(int c, int r, int color) {
    const Cell* anchor = CellAt(r, c);
    // The anchor needs this test even in shapes where it is not one of the three pieces.
    if (!anchor || !anchor->canGoInto) return false;  // no shape is taken then
    for (const Shape& shape : kShapes) {
        if (!shape.Fits(c, r, maxCol, maxRow)) continue;
        // The cells are looked at in turn; most shapes fail on the first.
        Item* first = Matching(CellAt(r + shape.first.dr, c + shape.first.dc), color, true);
        if (!first) continue;
        Item* second = Matching(CellAt(r + shape.second.dr, c + shape.second.dc), color, false);
        if (!second) continue;
        Item* third = Matching(CellAt(r + shape.third.dr, c + shape.third.dc), color, false);
        if (!third) continue;
        nextMoveItems.assign({first, second, third});
        return true;
    }
    return false;
}

// Looks for a cell with exactly three of its four straight neighbours in the colour; the piece on
// the anchor itself may have another colour. Three matches always split two on one axis and one on
// the other.
bool TipsManager::TryCross(int c, int r, int color) {
    const Cell* anchor = CellAt(r, c);
    int v = 0;
    int h = 0;
    Item* found[4] = {};
    const Cell* cells[4] = {};
    int n = 0;
    auto take = [&](const Cell* s, int& axis) {
        if (Item* p = Matching(s, color, false)) {
            ++axis;
            found[n] = p;
            cells[n] = s;
            ++n;
        }
    };
    if (r < maxRow - 1) take(CellAt(r + 1, c), v);
    if (r >= 1) take(CellAt(r - 1, c), v);
    if (c >= 1) take(CellAt(r, c - 1), h);
    if (c < maxCol - 1) take(CellAt(r, c + 1), h);
    if (n == 3 && anchor && anchor->canGoInto && !anchor->cage) {
        bool ok = true;
        // The lone piece must not be caged. Matches are stored with the column's neighbours before
        // the row's, so with v = 2 and h = 1 the lone one is at index 2, and with v = 1 and h = 2
        // it is at index 0.
        if (h < v && cells[2]->cage) ok = false;
        if (v < h && cells[0]->cage) ok = false;
        if (ok) {
            nextMoveItems.assign({found[0], found[1], found[2]});
            return true;
        }
    }
    return false;
}

std::vector<Item*> TipsManager::FindTip() {
    nextMoveItems.clear();
    LevelManager* lm = LevelManager::THIS;
    if (!lm) return {};
    maxRow = lm->maxRows;
    maxCol = lm->maxCols;
    int colours = 0;
    // The number of colours is the number of looks of the first object tagged "Item". Without such
    // an object it stays 0, the search loop does not run and the result is empty.
    if (engine::GameObject* first = world().FindWithTag("Item"))
        if (Item* piece = first->GetComponent<Item>())
            colours = static_cast<int>(piece->Looks().items.size());
    // Negative sizes are raised to 0 first, since as size_t they would become huge. The assign
    // also wipes the previous search's cells, so positions without a square stay not present.
    cells_.assign(
        static_cast<size_t>(std::max(maxCol, 0)) * static_cast<size_t>(std::max(maxRow, 0)),
        Cell{});
    for (int c = 0; c < maxCol; ++c) {
        for (int r = 0; r < maxRow; ++r) {
            Square* s = GetSquare(r, c);
            if (!s) continue;
            Cell& cell = cells_[static_cast<size_t>(c) * static_cast<size_t>(maxRow) +
                                static_cast<size_t>(r)];
            cell.present = true;
            cell.item = s->item.get();
            cell.color = cell.item ? cell.item->COLOR : -1;
            cell.cage = IsCage(s);
            cell.canGoInto = s->CanGoInto();
        }
    }
    // Colour is the outer loop, so a trio of colour 0 in the last column is found before one of
    // colour 1 in the first.
    for (int color = 0; color < colours; ++color) {
        for (int c = 0; c < maxCol; ++c) {
            for (int r = 0; r < maxRow; ++r) {
                const Cell* anchor = CellAt(r, c);
                if (!anchor || anchor->cage || !anchor->item) continue;
                if (TryShapes(c, r, color) || TryCross(c, r, color)) {
                    std::vector<Item*> out;
                    for (const auto& p : nextMoveItems) out.push_back(p.get());
                    return out;
                }
            }
        }
    }
    nextMoveItems.clear();
    return {};
}

void TipsManager::StartSearch() {
    StartCoroutine(CheckPossibleCombines(), "CheckPossibleCombines");
}

// The routine ends after a hint is handed on, because showTipCor starts the next search. It also
// ends when dragging is still blocked a frame later, and then another StartSearch call is needed
// to resume.
engine::Routine TipsManager::CheckPossibleCombines() {
    co_await engine::Seconds(1);
    gotTip = false;
    while (!LevelManager::THIS) co_await engine::NextFrame();
    while (LevelManager::THIS && LevelManager::THIS->gameStatus() != GameState::Playing)
        co_await engine::NextFrame();
    LevelManager* lm = LevelManager::THIS;
    if (!lm) co_return;
    if (lm->dragBlocked) {
        co_await engine::NextFrame();
        // The controller is read again through THIS after the wait, since it may be gone by then.
        if (!LevelManager::THIS || LevelManager::THIS->dragBlocked) co_return;
        StartSearch();
        co_return;
    }
    if (!FindTip().empty()) {
        showTip(nextMoveItems);
        co_return;
    }
    // A display begun by an earlier search can set gotTip while this routine waits, and that holds
    // back the reshuffle.
    if (!lm->dragBlocked && lm->gameStatus() == GameState::Playing && !gotTip) lm->NoMatches();
    co_await engine::NextFrame();
    if (LevelManager::THIS && !LevelManager::THIS->dragBlocked) StartSearch();
}

void TipsManager::showTip(std::vector<engine::Ref<Item>> list) {
    StartCoroutine(showTipCor(std::move(list)), "showTipCor");
}

// Two waits of one second come before the wobble, and the search adds its own, so an idle player
// sees hints at least three seconds apart. Every exit past the first wait must lower corCount
// again, or later displays would all withdraw.
engine::Routine TipsManager::showTipCor(std::vector<engine::Ref<Item>> list) {
    co_await engine::Seconds(1);
    gotTip = true;
    corCount += 1;
    // A second display arriving while one is in progress raises the count from 1 to 2, takes its
    // own share back and leaves.
    if (corCount >= 2) {
        corCount -= 1;
        co_return;
    }
    co_await engine::Seconds(1);
    // Pieces can be destroyed during the waits. One lost piece cancels the whole hint, and this
    // path starts no new search.
    for (const auto& p : list) {
        if (!p || p->destroying || p->destroyPending()) {
            corCount -= 1;
            co_return;
        }
    }
    for (const auto& p : list) p->Trigger("tip");
    co_await engine::NextFrame();
    StartSearch();
    corCount -= 1;
}

}  // namespace bloom
