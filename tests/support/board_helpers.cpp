/*
 * Puts a match board into a known state, drives it with pointer input and reads the result back as
 * text. A test builds a board from level text, lays pieces on it, draws a chain over cells and
 * then settles the world before reading pieces. Cell positions are given as column then row, while
 * the text grids hold one string per row. The pointer helpers queue one event and step one frame,
 * so the game meets a chain cell by cell as it would under a finger.
 */
#include "support/board_helpers.h"

#include <sstream>
#include <stdexcept>

#include "engine/animation.h"
#include "match/item.h"
#include "session/chain_search.h"
#include "session/pieces.h"

namespace bloom::test {

bool BuildPlayingBoard(GameWorld& game, const std::string& levelText) {
    if (!game.BuildBoard(levelText)) return false;
    // Straight into play: the level start's popups and slide-in are not under test here.
    // The board jumps to the end of its slide-in, short of the event that ends it.
    LevelManager& lm = game.level();
    if (lm.GameField) {
        if (auto* slide = lm.GameField->GetComponent<engine::Animator>()) {
            // Stop comes after the jump because an animation left running would reach its end
            // event in the frames a test steps later.
            slide->Advance(0.9f);
            slide->Stop();
        }
    }
    // Assigned to the field directly, not through SetGameStatus, which would also run the state's
    // entry action.
    lm.GameStatus = GameState::Playing;
    return true;
}

// All rows are parsed before anything is placed, so an unreadable token throws while the board is
// still as it was.
void LayPieces(GameWorld& game, const std::vector<std::string>& rows) {
    std::vector<std::vector<scenario::PieceToken>> grid;
    for (const std::string& line : rows) {
        std::istringstream in(line);
        std::vector<scenario::PieceToken>& row = grid.emplace_back();
        for (std::string t; in >> t;) {
            const auto token = scenario::ParsePieceToken(t);
            if (!token) throw std::invalid_argument("not a piece: " + t);
            row.push_back(*token);
        }
    }
    scenario::PlacePieces(game.world, game.level(), grid);
}

// An ingredient's COLOR is offset by kIngredientColorBase, so a COLOR of base + 1 reads back as
// "i1". A bomb is written without its timer: one laid as "b2:7" reads back as "b2". Types without
// a case here read as a plain colour number.
std::vector<std::string> ReadPieces(const GameWorld& game) {
    const LevelManager& lm = game.level();
    std::vector<std::string> out;
    for (int row = 0; row < lm.maxRows; ++row) {
        std::string line;
        for (int col = 0; col < lm.maxCols; ++col) {
            if (col) line += ' ';
            Item* p = PieceAt(game, col, row);
            if (!p) {
                line += '.';
                continue;
            }
            switch (p->CurrentType) {
                case ItemsTypes::VERTICAL_STRIPPED:
                    line += 'v';
                    break;
                case ItemsTypes::HORIZONTAL_STRIPPED:
                    line += 'h';
                    break;
                case ItemsTypes::INGREDIENT:
                    line += 'i';
                    break;
                case ItemsTypes::BOMB:
                    line += 'b';
                    break;
                default:
                    break;
            }
            line += std::to_string(p->CurrentType == ItemsTypes::INGREDIENT
                                       ? p->COLOR - kIngredientColorBase
                                       : p->COLOR);
        }
        out.push_back(line);
    }
    return out;
}

Item* PieceAt(const GameWorld& game, int col, int row) {
    Square* s = game.level().GetSquare(col, row, false);
    return s ? s->item.get() : nullptr;
}

engine::Vec2 CellOnScreen(const GameWorld& game, int col, int row) {
    const engine::Camera* cam = engine::Camera::main(game.world);
    const Square* s = game.level().GetSquare(col, row, false);
    // With no main camera or no such square, the result is a point outside the window, and the
    // pointer helpers queue it without reporting anything.
    if (!cam || !s) return {-1, -1};
    return cam->WorldToScreenPoint(s->transform().position());
}

void Press(GameWorld& game, CellPos cell) {
    game.world.input().QueuePointerDown(CellOnScreen(game, cell.first, cell.second));
    game.world.Step();
}

void DragTo(GameWorld& game, CellPos cell) {
    game.world.input().QueuePointerMove(CellOnScreen(game, cell.first, cell.second));
    game.world.Step();
}

void Release(GameWorld& game) {
    // The pointer lifts where it last was, so the release adds no further cell to the chain.
    game.world.input().QueuePointerUp(game.world.input().mousePosition());
    game.world.Step();
}

// Three cells with release take four frames: one press, two drags, one release. With release false
// the pointer stays down, so a test can look at the unfinished chain and call Release itself.
void DrawChain(GameWorld& game, const std::vector<CellPos>& cells, bool release) {
    if (cells.empty()) return;
    Press(game, cells.front());
    for (size_t i = 1; i < cells.size(); ++i) DragTo(game, cells[i]);
    if (release) Release(game);
}

std::vector<CellPos> FindChain(const GameWorld& game, int length) {
    std::vector<CellPos> out;
    for (const scenario::Cell& c : autoplay::FirstChain(autoplay::ReadBoard(game.level()), length))
        out.emplace_back(c.col, c.row);
    return out;
}

bool Settle(GameWorld& game, float maxSeconds) {
    // The first step is unconditional because pieces just laid start only in the next frame, and a
    // board that has not begun to move could already count as still.
    game.world.Step();
    return game.world.RunUntil([&] { return game.level().IsBoardStill(); }, maxSeconds);
}

// PlainLevel(2, 1) gives size 2/1, limit 0/20, colour limit 5 and a single grid row "10 10".
std::string PlainLevel(int cols, int rows, int colours, int moves) {
    std::ostringstream out;
    out << "MODE 0\nSIZE " << cols << "/" << rows << "\nLIMIT 0/" << moves << "\nCOLOR LIMIT "
        << colours << "\nSTARS 100000/200000/300000\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) out << (c ? " " : "") << "10";
        out << "\n";
    }
    return out.str();
}

// The column count is taken from the first row alone and the rows are copied unchanged, so they
// should all have the same number of tokens. `extra` must end with a newline, or its last line
// would run into the first grid row.
std::string GridLevel(const std::vector<std::string>& grid, int colours, const std::string& extra) {
    const int rows = static_cast<int>(grid.size());
    int cols = 0;
    if (!grid.empty()) {
        std::istringstream in(grid.front());
        std::string t;
        while (in >> t) ++cols;
    }
    std::ostringstream out;
    out << "SIZE " << cols << "/" << rows << "\nLIMIT 0/20\nCOLOR LIMIT " << colours
        << "\nSTARS 100000/200000/300000\n";
    // The default mode is written only if `extra` has no "MODE" anywhere in it, which keeps the
    // text from naming two modes.
    if (extra.find("MODE") == std::string::npos) out << "MODE 0\n";
    out << extra;
    for (const std::string& row : grid) out << row << "\n";
    return out.str();
}

std::vector<engine::Ref<Item>> RefsOf(const std::vector<Item*>& pieces) {
    std::vector<engine::Ref<Item>> out;
    for (Item* p : pieces) out.emplace_back(p);
    return out;
}

std::vector<Item*> PiecesAt(const GameWorld& game, const std::vector<CellPos>& cells) {
    std::vector<Item*> out;
    // An empty cell adds a null, so the result matches `cells` index by index.
    for (const CellPos& c : cells) out.push_back(PieceAt(game, c.first, c.second));
    return out;
}

// Take the references before the move under test. Those whose piece has since been destroyed test
// false and are not counted.
int Alive(const std::vector<engine::Ref<Item>>& refs) {
    int n = 0;
    for (const auto& r : refs) n += r ? 1 : 0;
    return n;
}

}  // namespace bloom::test
