#include "session/chain_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"

namespace bloom::autoplay {

const char* ToString(Policy policy) {
    switch (policy) {
        case Policy::Random:
            return "random";
        case Policy::Greedy:
            return "greedy";
        case Policy::Lookahead:
            return "lookahead";
    }
    return "unknown";
}

std::optional<Policy> ParsePolicy(std::string_view name) {
    if (name == "random") return Policy::Random;
    if (name == "greedy") return Policy::Greedy;
    if (name == "lookahead") return Policy::Lookahead;
    return std::nullopt;
}

Board::Board(int cols_, int rows_)
    : cols(cols_), rows(rows_), cells(static_cast<size_t>(cols_ * rows_)) {}

Board ReadBoard(const LevelManager& level) {
    Board board(level.maxCols, level.maxRows);
    board.target = level.target;
    if (level.target == Target::ITEMS) {
        const int n =
            std::min<int>(level.NumIngredients, static_cast<int>(level.ingrTarget.size()));
        for (int i = 0; i < n && i < kCollectSlots; ++i) {
            const int slot = static_cast<int>(level.collectItems[static_cast<size_t>(i)]);
            if (slot > 0 && level.ingrTarget[static_cast<size_t>(i)].count > 0)
                board.wantedColors.push_back(slot - 1);
        }
    }
    for (int row = 0; row < board.rows; ++row) {
        for (int col = 0; col < board.cols; ++col) {
            const Square* sq = level.GetSquare(col, row);
            if (sq == nullptr) continue;
            BoardCell& cell = board.at(col, row);
            cell.type = sq->type;
            cell.cageHP = sq->cageHP;
            for (const engine::Ref<Square>& layer : sq->block)
                if (layer && layer->type == SquareTypes::BLOCK) ++cell.blockLayers;
            const Item* piece = sq->item.get();
            // A piece that is leaving, not yet coloured or not on its own cell is no one's.
            if (piece == nullptr || piece->destroying || piece->COLOR < 0 || piece->square != sq)
                continue;
            cell.kind = piece->CurrentType;
            if (piece->CurrentType == ItemsTypes::BOMB) cell.bombTimer = piece->bombTimer;
            if (piece->CurrentType == ItemsTypes::INGREDIENT) {
                cell.ingredient = true;
            } else {
                cell.color = piece->COLOR;
            }
        }
    }
    return board;
}

namespace {

constexpr std::array<Cell, 8> kSteps = {
    {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

bool IsObstacleBlock(SquareTypes t) {
    return t == SquareTypes::SOLIDBLOCK || t == SquareTypes::THRIVING;
}

// What a chain's parts are worth to a policy.
struct PriceWeights {
    int piece = ChainWeights::kPiece;
    int obstacle = ChainWeights::kObstacle;
    int goal = ChainWeights::kGoal;
    /// A chain piece below an ingredient in its column.
    int belowIngredient = ChainWeights::kGoal;
    int bonus = ChainWeights::kBonus;
    /// Bombs are worth goal * (1 + bombUrgency / timer); 0 weighs every bomb alike.
    int bombUrgency = 0;
};

constexpr PriceWeights kGreedyWeights{};
constexpr PriceWeights kLookaheadWeights{ChainWeights::kPiece,    ChainWeights::kObstacle,
                                         LookaheadWeights::kGoal, LookaheadWeights::kIngredientRow,
                                         ChainWeights::kBonus,    LookaheadWeights::kBombUrgency};

// ChainValue, kept as running sums so that the depth-first search prices every chain it
// meets in constant time: what each cell adds is known up front, what depends on the
// whole chain (its length, its last cell, the cages it breaks) is added at the end.
class ChainPricer {
  public:
    explicit ChainPricer(const Board& board, const PriceWeights& weights = kGreedyWeights)
        : board_(board), w_(weights) {
        const auto n = static_cast<size_t>(board.cols * board.rows);
        cellValue_.assign(n, 0);
        rowPieces_.assign(static_cast<size_t>(board.rows), 0);
        colPieces_.assign(static_cast<size_t>(board.cols), 0);
        std::vector<bool> ingredientAbove(n, false);
        for (int col = 0; col < board.cols; ++col) {
            bool seen = false;
            for (int row = 0; row < board.rows; ++row) {
                const BoardCell& c = board.at(col, row);
                ingredientAbove[Index(col, row)] = seen;
                if (c.ingredient) seen = true;
                if (c.color >= 0) {
                    ++rowPieces_[static_cast<size_t>(row)];
                    ++colPieces_[static_cast<size_t>(col)];
                }
            }
        }
        for (int row = 0; row < board.rows; ++row) {
            for (int col = 0; col < board.cols; ++col) {
                const BoardCell& c = board.at(col, row);
                if (c.color < 0) continue;
                int v = w_.piece;
                if (c.blockLayers > 0) v += w_.obstacle;
                for (const Cell d : {Cell{0, 1}, Cell{0, -1}, Cell{-1, 0}, Cell{1, 0}}) {
                    const int nc = col + d.col, nr = row + d.row;
                    if (board.Inside(nc, nr) && IsObstacleBlock(board.at(nc, nr).type))
                        v += w_.obstacle;
                }
                if (IsGoalUnit(c, ingredientAbove[Index(col, row)])) v += GoalUnitValue(c);
                cellValue_[Index(col, row)] = v;
            }
        }
    }

    void Push(Cell cell) {
        const BoardCell& c = board_.at(cell.col, cell.row);
        sum_ += cellValue_[Index(cell.col, cell.row)];
        if (c.kind == ItemsTypes::HORIZONTAL_STRIPPED) ++horizontal_;
        if (c.kind == ItemsTypes::VERTICAL_STRIPPED) ++vertical_;
        if (c.type == SquareTypes::WIREBLOCK) cages_.push_back(c.cageHP);
        path_.push_back(cell);
    }

    int Value() const {
        const int n = static_cast<int>(path_.size());
        if (path_.empty()) return Finish(sum_, n);
        return Finish(sum_, n, path_.back(), horizontal_, vertical_, cages_.data(), cages_.size());
    }

    // The pieces the chain's striped pieces sweep from where it ends.
    int SweptValue(Cell last, int horizontal, int vertical) const {
        const int rowCells = rowPieces_[static_cast<size_t>(last.row)];
        const int colCells = colPieces_[static_cast<size_t>(last.col)];
        int swept = horizontal * rowCells + vertical * colCells;
        if (horizontal + vertical >= 2) swept += rowCells + colCells;
        return w_.piece * swept;
    }

    // What the search of every chain from one start reads of the pricer (BestPerStart):
    // what a cell adds, and the chain-wide parts of Value for a chain of `length` pieces
    // ending at `last` with the given striped pieces and cages in it.
    int CellValue(size_t index) const { return cellValue_[index]; }
    /// Finish for a chain without striped pieces or cages.
    int Finish(int sum, int length) const { return sum + w_.bonus * (length / 6); }
    int Finish(int sum, int length, Cell last, int horizontal, int vertical, const int* cages,
               size_t cageCount) const {
        int v = sum;
        // Every chain piece damages a cage under the chain by the chain's length.
        for (size_t i = 0; i < cageCount; ++i) {
            if (cages[i] > length) continue;
            v += w_.obstacle;
            if (board_.target == Target::CAGES) v += w_.goal;
        }
        return Finish(v + SweptValue(last, horizontal, vertical), length);
    }

  private:
    size_t Index(int col, int row) const { return static_cast<size_t>(row * board_.cols + col); }

    int GoalUnitValue(const BoardCell& c) const {
        if (board_.target == Target::COLLECT) return w_.belowIngredient;
        if (c.kind == ItemsTypes::BOMB && w_.bombUrgency > 0 && c.bombTimer > 0)
            return w_.goal + w_.goal * w_.bombUrgency / c.bombTimer;
        return w_.goal;
    }

    bool IsGoalUnit(const BoardCell& c, bool underIngredient) const {
        switch (board_.target) {
            case Target::ITEMS:
                return c.kind == ItemsTypes::NONE &&
                       std::find(board_.wantedColors.begin(), board_.wantedColors.end(), c.color) !=
                           board_.wantedColors.end();
            case Target::BLOCKS:
                return c.blockLayers > 0;
            case Target::BOMBS:
                return c.kind == ItemsTypes::BOMB;
            case Target::COLLECT:
                return underIngredient;
            case Target::SCORE:
            case Target::CAGES:
                return false;  // cages depend on the chain's length
        }
        return false;
    }

    const Board& board_;
    const PriceWeights w_;
    std::vector<int> cellValue_;
    std::vector<int> rowPieces_;
    std::vector<int> colPieces_;
    std::vector<Cell> path_;
    std::vector<int> cages_;
    int sum_ = 0;
    int horizontal_ = 0;
    int vertical_ = 0;
};

// The depth-first walk over same-coloured neighbours shared by the search and the pricer.
class PathWalker {
  public:
    explicit PathWalker(const Board& board)
        : board_(board), onPath_(static_cast<size_t>(board.cols * board.rows), false) {}

    bool OnPath(Cell c) const { return onPath_[Index(c)]; }
    bool CanExtend(Cell from, Cell step, Cell& to) const {
        to = {from.col + step.col, from.row + step.row};
        if (!board_.Chainable(to.col, to.row) || OnPath(to)) return false;
        return board_.at(to.col, to.row).color == board_.at(from.col, from.row).color;
    }
    void Mark(Cell c, bool on) { onPath_[Index(c)] = on; }

  private:
    size_t Index(Cell c) const { return static_cast<size_t>(c.row * board_.cols + c.col); }
    const Board& board_;
    std::vector<char> onPath_;  // bytes, not bits: read and written at every step
};

// Depth-first over every simple path from `start`; `enter` sees each new path (and may
// stop the walk by returning false), `leave` each path given up.
template <class Enter, class Leave>
int WalkPaths(const Board& board, Cell start, int maxNodes, Enter&& enter, Leave&& leave) {
    if (!board.Chainable(start.col, start.row) || maxNodes <= 0) return 0;
    PathWalker walker(board);
    Chain path{start};
    std::vector<int> nextStep{0};
    walker.Mark(start, true);
    int nodes = 1;
    bool go = enter(path);
    while (go && !path.empty()) {
        int& step = nextStep.back();
        Cell to;
        bool pushed = false;
        while (step < static_cast<int>(kSteps.size())) {
            const Cell d = kSteps[static_cast<size_t>(step++)];
            if (!walker.CanExtend(path.back(), d, to)) continue;
            if (nodes >= maxNodes) {
                go = false;
                break;
            }
            ++nodes;
            path.push_back(to);
            nextStep.push_back(0);
            walker.Mark(to, true);
            pushed = true;
            go = enter(path);
            break;
        }
        if (pushed || !go) continue;
        leave(path);
        walker.Mark(path.back(), false);
        path.pop_back();
        nextStep.pop_back();
    }
    // A walk cut short still gives up every path it holds.
    for (; !path.empty(); path.pop_back()) leave(path);
    return nodes;
}

}  // namespace

int ChainValue(const Board& board, const Chain& chain) {
    ChainPricer pricer(board);
    for (const Cell c : chain) pricer.Push(c);
    return pricer.Value();
}

int ForEachChainFrom(const Board& board, Cell start, int maxNodes,
                     const std::function<bool(const Chain&)>& visit) {
    return WalkPaths(
        board, start, maxNodes, [&](const Chain& path) { return path.size() < 3 || visit(path); },
        [](const Chain&) {});
}

namespace {

struct PricedChain {
    int value = 0;
    Chain chain;
};

// The best chains of the walk from every start cell, start cells row by row from the top
// left, the first found on ties. Each start: the best chain from it (starts without a chain
// are left out); across starts: the one best chain of all (the first of the highest value
// in the same order), with no chain kept for each start. The same walk as WalkPaths, on
// tables made once for the board: each cell's same-coloured neighbours in step order, and
// what each cell adds to a chain's value.
enum class Best { EachStart, AcrossStarts };

template <Best kBest>
std::vector<PricedChain> SearchBest(const Board& board, const PriceWeights& weights,
                                    int maxNodesPerStart) {
    std::vector<PricedChain> out;
    if (maxNodesPerStart <= 0) return out;
    const ChainPricer pricer(board, weights);
    const int cols = board.cols;
    const size_t n = static_cast<size_t>(cols * board.rows);
    // What the walk reads of a cell, together.
    struct CellInfo {
        std::array<int, kSteps.size()> next{};  // same-coloured neighbours, in step order
        int value = 0;                          // what the cell adds to a chain
        int cageHP = -1;                        // -1: no cage
        uint8_t nextCount = 0;
        int8_t horizontal = 0, vertical = 0;  // a striped piece of either kind
    };
    std::vector<CellInfo> info(n);
    // Whether any chain on the board may hold a striped piece or a cage: if none, a chain's
    // value is its cells' sum and its bonus flowers.
    bool chainWide = false;
    for (int row = 0; row < board.rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const size_t i = static_cast<size_t>(row * cols + col);
            const BoardCell& c = board.cells[i];
            if (c.color < 0) continue;
            CellInfo& cell = info[i];
            for (const Cell d : kSteps) {
                const int nc = col + d.col, nr = row + d.row;
                if (board.Chainable(nc, nr) && board.at(nc, nr).color == c.color)
                    cell.next[cell.nextCount++] = nr * cols + nc;
            }
            cell.value = pricer.CellValue(i);
            cell.horizontal = c.kind == ItemsTypes::HORIZONTAL_STRIPPED ? 1 : 0;
            cell.vertical = c.kind == ItemsTypes::VERTICAL_STRIPPED ? 1 : 0;
            if (c.type == SquareTypes::WIREBLOCK) cell.cageHP = c.cageHP;
            if (cell.horizontal || cell.vertical || cell.cageHP >= 0) chainWide = true;
        }
    }
    // The path and what it holds, as deep as the board has cells.
    std::vector<char> onPath(n, 0);
    std::vector<int> path(n), cages(n), bestPath;
    std::vector<uint8_t> nextStep(n);
    size_t depth = 0, cageCount = 0;
    int sum = 0, stripedH = 0, stripedV = 0;
    auto push = [&](int cell) {
        const CellInfo& c = info[static_cast<size_t>(cell)];
        path[depth] = cell;
        nextStep[depth] = 0;
        ++depth;
        onPath[static_cast<size_t>(cell)] = 1;
        sum += c.value;
        stripedH += c.horizontal;
        stripedV += c.vertical;
        if (c.cageHP >= 0) cages[cageCount++] = c.cageHP;
    };
    auto pop = [&] {
        const int cell = path[--depth];
        const CellInfo& c = info[static_cast<size_t>(cell)];
        onPath[static_cast<size_t>(cell)] = 0;
        sum -= c.value;
        stripedH -= c.horizontal;
        stripedV -= c.vertical;
        if (c.cageHP >= 0) --cageCount;
    };
    auto keep = [&](int value) {
        PricedChain best;
        best.value = value;
        best.chain.reserve(bestPath.size());
        for (const int cell : bestPath) best.chain.push_back({cell % cols, cell / cols});
        out.push_back(std::move(best));
    };
    bool found = false;
    int bestValue = 0;
    for (size_t start = 0; start < n; ++start) {
        if (board.cells[start].color < 0) continue;
        if constexpr (kBest == Best::EachStart) found = false;
        push(static_cast<int>(start));
        int nodes = 1;
        bool go = true;
        while (go && depth > 0) {
            const CellInfo& top = info[static_cast<size_t>(path[depth - 1])];
            uint8_t& step = nextStep[depth - 1];
            bool pushed = false;
            while (step < top.nextCount) {
                const int to = top.next[step++];
                if (onPath[static_cast<size_t>(to)]) continue;
                if (nodes >= maxNodesPerStart) {
                    go = false;
                    break;
                }
                ++nodes;
                push(to);
                pushed = true;
                if (depth >= 3) {
                    const int length = static_cast<int>(depth);
                    const int v = chainWide
                                      ? pricer.Finish(sum, length, {to % cols, to / cols}, stripedH,
                                                      stripedV, cages.data(), cageCount)
                                      : pricer.Finish(sum, length);
                    if (!found || v > bestValue) {
                        found = true;
                        bestValue = v;
                        bestPath.assign(path.begin(),
                                        path.begin() + static_cast<std::ptrdiff_t>(depth));
                    }
                }
                break;
            }
            if (pushed || !go) continue;
            pop();
        }
        while (depth > 0) pop();
        if constexpr (kBest == Best::EachStart)
            if (found) keep(bestValue);
    }
    if constexpr (kBest == Best::AcrossStarts)
        if (found) keep(bestValue);
    return out;
}

std::vector<PricedChain> BestPerStart(const Board& board, const PriceWeights& weights,
                                      int maxNodesPerStart) {
    return SearchBest<Best::EachStart>(board, weights, maxNodesPerStart);
}

// The best chain of all (the first of the highest value in the search order), if any.
std::optional<PricedChain> BestOfAll(const Board& board, const PriceWeights& weights,
                                     int maxNodesPerStart) {
    std::vector<PricedChain> best =
        SearchBest<Best::AcrossStarts>(board, weights, maxNodesPerStart);
    if (best.empty()) return std::nullopt;
    return std::move(best.front());
}

// Whether pieces fall through the cell (and may rest on it).
bool FallsThrough(SquareTypes t) {
    return t == SquareTypes::EMPTY || t == SquareTypes::BLOCK;
}

void HitLayer(BoardCell& c) {
    if (c.blockLayers > 0 && --c.blockLayers == 0 && c.type == SquareTypes::BLOCK)
        c.type = SquareTypes::EMPTY;
}

void TakePiece(BoardCell& c) {
    c.color = -1;
    c.kind = ItemsTypes::NONE;
    c.bombTimer = 0;
}

int CountIngredients(const Board& board) {
    return static_cast<int>(std::count_if(board.cells.begin(), board.cells.end(),
                                          [](const BoardCell& c) { return c.ingredient; }));
}

}  // namespace

Chain FirstChain(const Board& board, int length) {
    Chain found;
    for (int row = 0; row < board.rows && found.empty(); ++row) {
        for (int col = 0; col < board.cols && found.empty(); ++col) {
            if (!board.Chainable(col, row)) continue;
            ForEachChainFrom(board, {col, row}, kGreedyNodesPerStart, [&](const Chain& chain) {
                if (static_cast<int>(chain.size()) < length) return true;
                found = chain;
                return false;
            });
        }
    }
    return found;
}

Chain GreedyChain(const Board& board, int maxNodesPerStart) {
    std::optional<PricedChain> best = BestOfAll(board, kGreedyWeights, maxNodesPerStart);
    return best ? std::move(best->chain) : Chain{};
}

Board PlayOut(const Board& board, const Chain& chain) {
    Board out = board;
    const int length = static_cast<int>(chain.size());
    int horizontal = 0, vertical = 0;
    for (const Cell cell : chain) {
        BoardCell& c = out.at(cell.col, cell.row);
        if (c.kind == ItemsTypes::HORIZONTAL_STRIPPED) ++horizontal;
        if (c.kind == ItemsTypes::VERTICAL_STRIPPED) ++vertical;
        if (c.type == SquareTypes::WIREBLOCK) {
            // A cage the chain does not break keeps its piece.
            if (c.cageHP > length) continue;
            c.cageHP = 0;
            c.type = c.blockLayers > 0 ? SquareTypes::BLOCK : SquareTypes::EMPTY;
        }
        TakePiece(c);
        HitLayer(c);
        for (const Cell d : {Cell{0, 1}, Cell{0, -1}, Cell{-1, 0}, Cell{1, 0}}) {
            const int nc = cell.col + d.col, nr = cell.row + d.row;
            if (out.Inside(nc, nr) && IsObstacleBlock(out.at(nc, nr).type))
                out.at(nc, nr).type = SquareTypes::EMPTY;
        }
    }
    if (!chain.empty() && horizontal + vertical > 0) {
        const Cell last = chain.back();
        const bool both = horizontal + vertical >= 2;
        auto sweep = [&](int col, int row) {
            BoardCell& c = out.at(col, row);
            if (c.color < 0 || c.type == SquareTypes::WIREBLOCK) return;
            TakePiece(c);
            HitLayer(c);
        };
        if (horizontal > 0 || both)
            for (int col = 0; col < out.cols; ++col) sweep(col, last.row);
        if (vertical > 0 || both)
            for (int row = 0; row < out.rows; ++row) sweep(last.col, row);
    }
    for (int col = 0; col < out.cols; ++col) {
        // The lowest cell still empty in the stretch of open cells being filled.
        int write = -1;
        for (int row = out.rows - 1; row >= 0; --row) {
            BoardCell& c = out.at(col, row);
            if (!FallsThrough(c.type)) {
                write = -1;
                continue;
            }
            if (c.color < 0 && !c.ingredient) {
                if (write < 0) write = row;
                continue;
            }
            if (write < 0) continue;
            BoardCell& to = out.at(col, write);
            to.color = c.color;
            to.kind = c.kind;
            to.ingredient = c.ingredient;
            to.bombTimer = c.bombTimer;
            TakePiece(c);
            c.ingredient = false;
            --write;
        }
        // An ingredient on the lowest cell of its column is collected.
        for (int row = out.rows - 1; row >= 0; --row) {
            BoardCell& c = out.at(col, row);
            if (c.type == SquareTypes::NONE) continue;
            c.ingredient = false;
            break;
        }
    }
    for (BoardCell& c : out.cells)
        if (c.kind == ItemsTypes::BOMB) --c.bombTimer;
    return out;
}

Chain LookaheadChain(const Board& board) {
    std::vector<PricedChain> starts = BestPerStart(board, kLookaheadWeights, kGreedyNodesPerStart);
    std::stable_sort(starts.begin(), starts.end(),
                     [](const PricedChain& a, const PricedChain& b) { return a.value > b.value; });
    // The same chain is found from both its ends: play each set of cells out once.
    std::vector<Chain> seen;
    const int ingredients = CountIngredients(board);
    Chain best;
    double bestValue = 0;
    for (const PricedChain& c : starts) {
        if (static_cast<int>(seen.size()) >= LookaheadWeights::kCandidates) break;
        Chain cells = c.chain;
        std::sort(cells.begin(), cells.end(),
                  [](Cell a, Cell b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
        if (std::find(seen.begin(), seen.end(), cells) != seen.end()) continue;
        seen.push_back(std::move(cells));

        const Board next = PlayOut(board, c.chain);
        double value = c.value + LookaheadWeights::kIngredientHome *
                                     static_cast<double>(ingredients - CountIngredients(next));
        // A bomb left to go off loses the level: only a chain that leaves none may be played.
        for (const BoardCell& cell : next.cells)
            if (cell.kind == ItemsTypes::BOMB && cell.bombTimer <= 0) value -= 1e7;
        const std::optional<PricedChain> f =
            BestOfAll(next, kLookaheadWeights, LookaheadWeights::kFollowUpNodesPerStart);
        const int followUp = f ? std::max(0, f->value) : 0;
        value += LookaheadWeights::kFollowUp * followUp;
        if (best.empty() || value > bestValue) {
            best = c.chain;
            bestValue = value;
        }
    }
    return best;
}

namespace {

constexpr int kRandomMinLength = 3;
constexpr int kRandomMaxLength = 10;
// How far a walk may backtrack from one start before the next start is tried.
constexpr int kRandomNodesPerStart = 64;

template <class T>
void Shuffle(std::vector<T>& items, engine::Random& random) {
    for (int i = static_cast<int>(items.size()) - 1; i > 0; --i)
        std::swap(items[static_cast<size_t>(i)],
                  items[static_cast<size_t>(random.Range(0, i + 1))]);
}

// A walk in random directions that backs up when it is stuck, until it is `length` long
// or has tried kRandomNodesPerStart cells; the longest chain of 3 or more it saw.
Chain RandomWalk(const Board& board, Cell start, int length, engine::Random& random) {
    PathWalker walker(board);
    Chain path{start}, best;
    std::vector<std::vector<Cell>> options;
    auto choices = [&](Cell from) {
        std::vector<Cell> out;
        Cell to;
        for (const Cell d : kSteps)
            if (walker.CanExtend(from, d, to)) out.push_back(to);
        Shuffle(out, random);
        return out;
    };
    walker.Mark(start, true);
    options.push_back(choices(start));
    int nodes = 1;
    while (!path.empty() && nodes < kRandomNodesPerStart) {
        if (path.size() >= static_cast<size_t>(kRandomMinLength) && path.size() > best.size())
            best = path;
        if (static_cast<int>(path.size()) >= length) break;
        std::vector<Cell>& open = options.back();
        // A cell may have joined the path since its options were drawn.
        while (!open.empty() && walker.OnPath(open.back())) open.pop_back();
        if (open.empty()) {
            walker.Mark(path.back(), false);
            path.pop_back();
            options.pop_back();
            continue;
        }
        const Cell next = open.back();
        open.pop_back();
        path.push_back(next);
        walker.Mark(next, true);
        options.push_back(choices(next));
        ++nodes;
    }
    return best;
}

}  // namespace

Chain RandomChain(const Board& board, engine::Random& random) {
    std::vector<Cell> starts;
    for (int row = 0; row < board.rows; ++row)
        for (int col = 0; col < board.cols; ++col)
            if (board.Chainable(col, row)) starts.push_back({col, row});
    Shuffle(starts, random);
    for (const Cell start : starts) {
        const int length = random.Range(kRandomMinLength, kRandomMaxLength + 1);
        Chain chain = RandomWalk(board, start, length, random);
        if (!chain.empty()) return chain;
    }
    return {};
}

Chain ChooseChain(Policy policy, const Board& board, engine::Random& random) {
    switch (policy) {
        case Policy::Random:
            return RandomChain(board, random);
        case Policy::Greedy:
            return GreedyChain(board);
        case Policy::Lookahead:
            return LookaheadChain(board);
    }
    return {};
}

}  // namespace bloom::autoplay
