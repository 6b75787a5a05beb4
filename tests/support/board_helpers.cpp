#include "support/board_helpers.h"

#include <algorithm>
#include <sstream>

#include "engine/animation.h"
#include "match/item.h"

namespace bloom::test {

bool BuildPlayingBoard(GameWorld& game, const std::string& levelText) {
    if (!game.BuildBoard(levelText)) return false;
    // Straight into play: the level start's popups and slide-in are not under test here.
    // The board jumps to the end of its slide-in, short of the event that ends it.
    LevelManager& lm = game.level();
    if (lm.GameField) {
        if (auto* slide = lm.GameField->GetComponent<engine::Animator>()) {
            slide->Advance(0.9f);
            slide->Stop();
        }
    }
    lm.GameStatus = GameState::Playing;
    return true;
}

namespace {

struct Token {
    bool empty = true;
    int color = 0;
    ItemsTypes kind = ItemsTypes::NONE;
    int timer = 0;
};

Token Parse(const std::string& t) {
    Token out;
    if (t.empty() || t == ".") return out;
    out.empty = false;
    size_t digits = 0;
    switch (t[0]) {
        case 'v':
            out.kind = ItemsTypes::VERTICAL_STRIPPED;
            digits = 1;
            break;
        case 'h':
            out.kind = ItemsTypes::HORIZONTAL_STRIPPED;
            digits = 1;
            break;
        case 'i':
            out.kind = ItemsTypes::INGREDIENT;
            digits = 1;
            break;
        case 'b':
            out.kind = ItemsTypes::BOMB;
            digits = 1;
            break;
        default:
            break;
    }
    const size_t colon = t.find(':');
    out.color = std::stoi(
        t.substr(digits, colon == std::string::npos ? std::string::npos : colon - digits));
    if (out.kind == ItemsTypes::INGREDIENT) out.color += 1000;
    if (colon != std::string::npos) out.timer = std::stoi(t.substr(colon + 1));
    return out;
}

}  // namespace

void LayPieces(GameWorld& game, const std::vector<std::string>& rows) {
    LevelManager& lm = game.level();
    for (int row = 0; row < lm.maxRows && row < static_cast<int>(rows.size()); ++row) {
        std::istringstream in(rows[static_cast<size_t>(row)]);
        for (int col = 0; col < lm.maxCols; ++col) {
            std::string t;
            in >> t;
            Square* s = lm.GetSquare(col, row, false);
            if (!s || !s->CanGoInto()) continue;
            if (Item* old = s->item.get()) {
                s->item = nullptr;
                game.world.Destroy(&old->gameObject());
            }
            const Token tok = Parse(t);
            if (tok.empty) continue;
            if (Item* p = s->GenItem(false)) p->Preset(tok.color, tok.kind, tok.timer);
        }
    }
    game.world.Step();
}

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
    game.world.input().QueuePointerUp(game.world.input().mousePosition());
    game.world.Step();
}

void DrawChain(GameWorld& game, const std::vector<CellPos>& cells, bool release) {
    if (cells.empty()) return;
    Press(game, cells.front());
    for (size_t i = 1; i < cells.size(); ++i) DragTo(game, cells[i]);
    if (release) Release(game);
}

namespace {

bool Extend(const GameWorld& game, std::vector<CellPos>& path, size_t length) {
    if (path.size() == length) return true;
    const Item* last = PieceAt(game, path.back().first, path.back().second);
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            const CellPos next{path.back().first + dc, path.back().second + dr};
            const Item* p = PieceAt(game, next.first, next.second);
            if (!p || p->COLOR != last->COLOR || p->destroying) continue;
            if (std::find(path.begin(), path.end(), next) != path.end()) continue;
            path.push_back(next);
            if (Extend(game, path, length)) return true;
            path.pop_back();
        }
    }
    return false;
}

}  // namespace

std::vector<CellPos> FindChain(const GameWorld& game, int length) {
    const LevelManager& lm = game.level();
    for (int row = 0; row < lm.maxRows; ++row) {
        for (int col = 0; col < lm.maxCols; ++col) {
            const Item* p = PieceAt(game, col, row);
            if (!p || p->CurrentType == ItemsTypes::INGREDIENT || p->destroying) continue;
            std::vector<CellPos> path{{col, row}};
            if (Extend(game, path, static_cast<size_t>(length))) return path;
        }
    }
    return {};
}

bool Settle(GameWorld& game, float maxSeconds) {
    game.world.Step();
    return game.world.RunUntil([&] { return game.level().IsBoardStill(); }, maxSeconds);
}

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
    for (const CellPos& c : cells) out.push_back(PieceAt(game, c.first, c.second));
    return out;
}

int Alive(const std::vector<engine::Ref<Item>>& refs) {
    int n = 0;
    for (const auto& r : refs) n += r ? 1 : 0;
    return n;
}

}  // namespace bloom::test
