/*
 * Checks the search for chains on small boards written as text: which chains are found, what they
 * are worth, which one is chosen and what the board looks like after it is played. MakeBoard turns
 * rows of tokens into a Board and Render turns one back, so that positions can be compared as
 * text. Legal restates the chain rules apart from the search and serves as the judge in many of
 * the tests. The greedy choice is also held against a plain, slower search on random boards with a
 * fixed seed.
 */
#include "session/chain_search.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>
#include <set>
#include <sstream>

#include "match/item.h"

namespace bloom::autoplay {
namespace {

// A board from rows of tokens: a digit is a plain piece of that colour, h2 / v2 a striped
// piece, b2 a bomb, i an ingredient, . an empty cell, # a solid block, x a hole. A piece
// token may end in /B (on a block layer) or /C<hp> (in a cage).
Board MakeBoard(const std::vector<std::string>& rows, Target target = Target::SCORE) {
    // Rows are split at white space first, because the board needs its size before a cell can be
    // written. The width comes from the first row, so no later row may be shorter and the list may
    // not be empty.
    std::vector<std::vector<std::string>> tokens;
    for (const std::string& row : rows) {
        std::istringstream in(row);
        tokens.emplace_back();
        for (std::string t; in >> t;) tokens.back().push_back(t);
    }
    Board board(static_cast<int>(tokens.front().size()), static_cast<int>(tokens.size()));
    board.target = target;
    for (int r = 0; r < board.rows; ++r) {
        for (int c = 0; c < board.cols; ++c) {
            std::string t = tokens[static_cast<size_t>(r)][static_cast<size_t>(c)];
            BoardCell& cell = board.at(c, r);
            cell.type = SquareTypes::EMPTY;
            // The suffix is cut off before the piece is read, so the rest of the token is handled
            // as if it stood alone. For 1/C3 the part after the slash is C3, whose digits after
            // the first letter give 3 hit points, and the token left is 1.
            if (const size_t slash = t.find('/'); slash != std::string::npos) {
                const std::string under = t.substr(slash + 1);
                t.resize(slash);
                if (under == "B") {
                    cell.type = SquareTypes::BLOCK;
                    cell.blockLayers = 1;
                } else {
                    cell.type = SquareTypes::WIREBLOCK;
                    cell.cageHP = std::atoi(under.c_str() + 1);
                }
            }
            if (t == "x") cell.type = SquareTypes::NONE;
            if (t == "#") cell.type = SquareTypes::SOLIDBLOCK;
            if (t == "i") {
                cell.ingredient = true;
                cell.kind = ItemsTypes::INGREDIENT;
            }
            const char last = t.back();
            // Tokens such as x, #, i and the dot do not end in a digit, so those cells keep the
            // colour a new BoardCell starts with. Because the last character decides, 2 and h2 get
            // the same colour, and colours are limited to 0 to 9.
            if (last < '0' || last > '9') continue;
            cell.color = last - '0';
            if (t[0] == 'h') cell.kind = ItemsTypes::HORIZONTAL_STRIPPED;
            if (t[0] == 'v') cell.kind = ItemsTypes::VERTICAL_STRIPPED;
            if (t[0] == 'b') cell.kind = ItemsTypes::BOMB;
        }
    }
    return board;
}

// What the game accepts, checked on its own terms.
::testing::AssertionResult Legal(const Board& board, const Chain& chain) {
    if (chain.size() < 3) return ::testing::AssertionFailure() << "only " << chain.size();
    std::set<std::pair<int, int>> seen;
    for (size_t i = 0; i < chain.size(); ++i) {
        const Cell c = chain[i];
        if (!board.Inside(c.col, c.row)) return ::testing::AssertionFailure() << "outside";
        const BoardCell& cell = board.at(c.col, c.row);
        // Uses colour and the ingredient mark alone, so caged pieces, bombs and striped pieces may
        // be part of a chain.
        if (cell.color < 0 || cell.ingredient)
            return ::testing::AssertionFailure()
                   << "no chainable piece at " << c.col << "," << c.row;
        if (cell.color != board.at(chain[0].col, chain[0].row).color)
            return ::testing::AssertionFailure() << "colour changes at " << i;
        // insert reports false in its second member when the cell is already in the set, which
        // catches a chain that crosses itself.
        if (!seen.insert({c.col, c.row}).second)
            return ::testing::AssertionFailure() << "cell twice at " << i;
        // A step may go one column and one row at most, so diagonals count as neighbours. A step
        // of zero passes here but has already been caught as a repeated cell.
        if (i > 0 &&
            (std::abs(c.col - chain[i - 1].col) > 1 || std::abs(c.row - chain[i - 1].row) > 1))
            return ::testing::AssertionFailure() << "not a neighbour at " << i;
    }
    return ::testing::AssertionSuccess();
}

// Collects the chains from each cell as a start, so one set of pieces appears once for each order
// it can be walked in. The cap of 1 << 20, a little over a million nodes per start, is there to
// let these small boards be walked to the end.
std::vector<Chain> AllChains(const Board& board) {
    std::vector<Chain> all;
    for (int r = 0; r < board.rows; ++r)
        for (int c = 0; c < board.cols; ++c)
            ForEachChainFrom(board, {c, r}, 1 << 20, [&](const Chain& chain) {
                all.push_back(chain);
                // Returning true lets the walk go on to the next chain.
                return true;
            });
    return all;
}

// A board with three colours, a striped piece, a bomb, an ingredient, a solid block, a hole and an
// empty cell, shared by the tests that want a bit of everything.
const std::vector<std::string> kMixed = {
    "0 0 1 2 i",   //
    "1 0 h1 2 2",  //
    "# 1 0 x 2",   //
    "1 b1 0 2 .",  //
};

TEST(ChainEnumeration, EveryChainFoundIsLegal) {
    const Board board = MakeBoard(kMixed);
    const std::vector<Chain> all = AllChains(board);
    ASSERT_FALSE(all.empty());
    for (const Chain& chain : all) EXPECT_TRUE(Legal(board, chain));
    // Bombs and striped pieces join chains of their colour; an ingredient never does.
    auto contains = [&](Cell cell) {
        for (const Chain& chain : all)
            for (const Cell c : chain)
                if (c == cell) return true;
        return false;
    };
    // Cells are given as column, then row: {1, 3} is the bomb in the bottom row, {2, 1} the
    // striped piece and {4, 0} the ingredient.
    EXPECT_TRUE(contains({1, 3}));
    EXPECT_TRUE(contains({2, 1}));
    EXPECT_FALSE(contains({4, 0}));
}

TEST(ChainEnumeration, FindsEverySimplePathOfThreeOrMore) {
    // Four cells all neighbouring each other: from each start 3 x 2 paths of three cells
    // and 3 x 2 x 1 of four.
    EXPECT_EQ(AllChains(MakeBoard({"3 3", "3 3"})).size(), 4u * 12u);
    // A line of three: two paths, one from each end (the middle reaches only two).
    EXPECT_EQ(AllChains(MakeBoard({"1 1 1", "2 3 2"})).size(), 2u);
    // Diagonal neighbours link; a hole or another colour between pieces does not.
    EXPECT_EQ(AllChains(MakeBoard({"1 2 .", "3 1 2", ". 3 1"})).size(), 2u);
    EXPECT_TRUE(AllChains(MakeBoard({"1 x 1 2 1"})).empty());
}

TEST(ChainEnumeration, StopsAtTheNodeCap) {
    // Sixteen touching cells of one colour hold far more than 50 paths from a corner, so the cap
    // is sure to be what ends the walk.
    const Board board = MakeBoard({"0 0 0 0", "0 0 0 0", "0 0 0 0", "0 0 0 0"});
    int seen = 0;
    const int nodes = ForEachChainFrom(board, {0, 0}, 50, [&](const Chain&) {
        ++seen;
        return true;
    });
    EXPECT_EQ(nodes, 50);
    EXPECT_GT(seen, 0);
    // Fewer chains than nodes, because paths of one and two cells are counted as nodes but are too
    // short to be reported.
    EXPECT_LT(seen, 50);
}

TEST(ChainEnumeration, RandomChainsAreLegalAndVaried) {
    const Board board = MakeBoard(kMixed);
    std::set<size_t> lengths;
    std::set<std::pair<int, int>> starts;
    // Each seed gives a repeatable chain, and a failure names the seed that led to it.
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        engine::Random random(seed);
        const Chain chain = RandomChain(board, random);
        ASSERT_TRUE(Legal(board, chain)) << "seed " << seed;
        lengths.insert(chain.size());
        starts.insert({chain[0].col, chain[0].row});
    }
    // Loose lower bounds: they catch a choice stuck on one length or on a few starts without
    // fixing how the chains are spread.
    EXPECT_GT(lengths.size(), 2u);
    EXPECT_GT(starts.size(), 5u);
}

TEST(ChainEnumeration, NoChainOnABoardWithoutOne) {
    // No two cells of one colour touch here, not even at a corner: the rows of 0 and 1 are two
    // apart, and so are equal pieces within a row. An empty chain is the answer for a board
    // without a move.
    const Board board = MakeBoard({"0 1 0 1", "2 3 2 3", "1 0 1 0", "i # i 3"});
    engine::Random random(5);
    EXPECT_TRUE(RandomChain(board, random).empty());
    EXPECT_TRUE(GreedyChain(board).empty());
}

TEST(ChainEnumeration, FirstChainIsTheFirstOfItsLengthInSearchOrder) {
    struct Case {
        std::vector<std::string> rows;
        Chain first;  // empty: none
    };
    // The fourth case also pins the order among neighbours. From {0, 0} both {0, 1} and {1, 1}
    // match, and the cell straight below has to be tried before the diagonal one.
    const Case cases[] = {
        {{"1 2 3", "4 1 5", "0 4 1"}, {{0, 0}, {1, 1}, {2, 2}}},  // diagonals join
        {{"1 2 1", "3 4 5", "1 0 1"}, {}},                        // no two of them touch
        {{"1 . 1 1"}, {}},                                        // only two touch
        {{"1 i", "1 1"}, {{0, 0}, {0, 1}, {1, 1}}},               // an ingredient never joins
        {{"4 h4 4"}, {{0, 0}, {1, 0}, {2, 0}}},                   // a striped piece does
    };
    for (const Case& c : cases) {
        // The 3 is the length asked for, the shortest that Legal accepts.
        const Chain found = FirstChain(MakeBoard(c.rows), 3);
        if (c.first.empty()) {
            EXPECT_TRUE(found.empty()) << c.rows[0];
        } else {
            EXPECT_EQ(found, c.first) << c.rows[0];
        }
    }
}

// A board, a goal and a chain with the value they must give. The tests are named after the name
// field, so it has to be unique and made of letters, digits or underscores.
struct ValueCase {
    const char* name;
    std::vector<std::string> rows;
    Target target;
    std::vector<int> wanted;
    Chain chain;
    // Written in the cases as a sum, one term for each part of the formula. The first term is 10
    // for each piece of the chain.
    int value;
};

class ChainValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ChainValueTest, FollowsTheDocumentedFormula) {
    const ValueCase& c = GetParam();
    Board board = MakeBoard(c.rows, c.target);
    board.wantedColors = c.wanted;
    // Checked first so that a slip in a case's chain shows up as such and not as a wrong value.
    ASSERT_TRUE(Legal(board, c.chain));
    EXPECT_EQ(ChainValue(board, c.chain), c.value);
}

// Two sums need a closer look. TwoStripesSweepRowAndColumnTwice ends at {2, 0}: its row holds 3
// pieces and its column 2, the dot not counting, so the stripes bring 30 and 20, and having two of
// them adds both lines again, 50 more, for 130 in all. In SolidBlockNextToTwoPieces the chain
// touches the block from the left, from the right and from below, hence 100 three times, for 330
// in all.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChainValueTest,
    ::testing::Values(
        ValueCase{
            "ThreePieces", {"1 1 1", "2 3 2"}, Target::SCORE, {}, {{0, 0}, {1, 0}, {2, 0}}, 30},
        ValueCase{"SixthPieceSendsAFlower",
                  {"1 1 1", "1 1 1"},
                  Target::SCORE,
                  {},
                  {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}},
                  60 + 30},
        // The line goes through the last cell's row: 4 pieces there.
        ValueCase{"HorizontalStripeSweepsTheLastRow",
                  {"h1 1 2 .", "2 1 2 2"},
                  Target::SCORE,
                  {},
                  {{0, 0}, {1, 0}, {1, 1}},
                  30 + 10 * 4},
        ValueCase{"TwoStripesSweepRowAndColumnTwice",
                  {"h1 v1 1", "2 2 2", "2 2 ."},
                  Target::SCORE,
                  {},
                  {{0, 0}, {1, 0}, {2, 0}},
                  30 + 10 * 3 + 10 * 2 + 10 * (3 + 2)},
        ValueCase{"BlockLayerCountsTwiceInABlockGoal",
                  {"1/B 1 1", "2 2 2"},
                  Target::BLOCKS,
                  {},
                  {{0, 0}, {1, 0}, {2, 0}},
                  30 + 100 + 50},
        ValueCase{"SolidBlockNextToTwoPieces",
                  {"1 # 1", "2 1 2"},
                  Target::SCORE,
                  {},
                  {{0, 0}, {1, 1}, {2, 0}},
                  30 + 100 * 3},
        ValueCase{"CageBrokenByTheChainLength",
                  {"1/C3 1 1", "2 2 2"},
                  Target::CAGES,
                  {},
                  {{0, 0}, {1, 0}, {2, 0}},
                  30 + 100 + 50},
        ValueCase{"CageTooStrongForTheChain",
                  {"1/C4 1 1", "2 2 2"},
                  Target::CAGES,
                  {},
                  {{0, 0}, {1, 0}, {2, 0}},
                  30},
        ValueCase{"WantedColourOnlyForPlainPieces",
                  {"2 2 h2", "1 1 1"},
                  Target::ITEMS,
                  {2},
                  {{0, 0}, {1, 0}, {2, 0}},
                  30 + 50 * 2 + 10 * 3},
        ValueCase{"BombsCountForABombGoal",
                  {"b1 1 b1", "2 2 2"},
                  Target::BOMBS,
                  {},
                  {{0, 0}, {1, 0}, {2, 0}},
                  30 + 50 * 2},
        ValueCase{"PiecesBelowAnIngredient",
                  {"i 2 2", "1 1 1", "2 2 2"},
                  Target::COLLECT,
                  {},
                  {{0, 1}, {1, 1}, {2, 1}},
                  30 + 50}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(GreedyChoice, PicksTheHighestValueOfAllChains) {
    const std::vector<std::vector<std::string>> boards = {
        kMixed,
        {"0 0 1 1 1 1", "0 h1 2 2 2 1", "2 0 0 2 v2 1", "1 1 # 2 2 0"},
        {"3 3 3 3", "3 0 0 3", "3 0 0 3", "3 3 3 3"},
    };
    for (const auto& rows : boards) {
        for (const Target target : {Target::SCORE, Target::BLOCKS, Target::ITEMS}) {
            Board board = MakeBoard(rows, target);
            // Set for each goal, though the wanted colour is there for the ITEMS boards.
            board.wantedColors = {0};
            // Starts below zero so that a chain worth nothing would still count as the best so
            // far.
            int best = -1;
            for (const Chain& chain : AllChains(board))
                best = std::max(best, ChainValue(board, chain));
            // Uses the same cap as AllChains, so both sides choose among the same chains. Values
            // are compared and not the chains themselves, as several chains may share the highest
            // value.
            const Chain chosen = GreedyChain(board, 1 << 20);
            ASSERT_TRUE(Legal(board, chosen));
            EXPECT_EQ(ChainValue(board, chosen), best) << rows[0];
        }
    }
}

// The greedy choice, worked out the long way: every start in order, its chains as
// ForEachChainFrom walks them under the same cap, the first of the highest value.
Chain GreedyTheLongWay(const Board& board, int maxNodesPerStart) {
    Chain best;
    int bestValue = 0;
    for (int r = 0; r < board.rows; ++r) {
        for (int c = 0; c < board.cols; ++c) {
            Chain startBest;
            int startValue = 0;
            ForEachChainFrom(board, {c, r}, maxNodesPerStart, [&](const Chain& chain) {
                const int v = ChainValue(board, chain);
                // The test for an empty best lets the first chain in whatever its value. After
                // that only a strictly higher value replaces it, so the earliest of equals stays.
                if (startBest.empty() || v > startValue) {
                    startBest = chain;
                    startValue = v;
                }
                return true;
            });
            // The same rule between starts: a later start has to be strictly better, so a tie goes
            // to the one met first, row by row from the top left.
            if (!startBest.empty() && (best.empty() || startValue > bestValue)) {
                best = startBest;
                bestValue = startValue;
            }
        }
    }
    return best;
}

TEST(GreedyChoice, IsTheFirstBestInSearchOrderUnderEveryCap) {
    // Random boards of few colours (long chains, ties), with striped pieces, cages, block
    // layers, solid blocks, holes and ingredients, under each goal.
    std::mt19937 gen(7);
    // Gives a number from 0 to n - 1, so the sides below run from 3 to 7.
    auto pick = [&](int n) { return static_cast<int>(gen() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 60; ++round) {
        Board board(3 + pick(5), 3 + pick(5));
        board.target =
            std::array{Target::SCORE, Target::ITEMS,   Target::BLOCKS,
                       Target::CAGES, Target::COLLECT, Target::BOMBS}[static_cast<size_t>(pick(6))];
        board.wantedColors = {pick(3)};
        for (BoardCell& cell : board.cells) {
            cell.type = SquareTypes::EMPTY;
            // One roll in twenty decides what the cell is: 0 to 2 leave it without a coloured
            // piece, 3 to 5 make a striped piece or a bomb, 6 and 7 put the piece in a cage or on
            // block layers, and the remaining twelve give a plain piece.
            const int roll = pick(20);
            if (roll == 0) {
                cell.type = SquareTypes::NONE;
                continue;
            }
            if (roll == 1) {
                cell.type = SquareTypes::SOLIDBLOCK;
                continue;
            }
            if (roll == 2) {
                cell.ingredient = true;
                cell.kind = ItemsTypes::INGREDIENT;
                continue;
            }
            // Even rounds use two colours and odd ones three. With so few, many chains have equal
            // values, and then only the search order tells them apart.
            cell.color = pick(round % 2 == 0 ? 2 : 3);
            if (roll == 3) cell.kind = ItemsTypes::HORIZONTAL_STRIPPED;
            if (roll == 4) cell.kind = ItemsTypes::VERTICAL_STRIPPED;
            if (roll == 5) {
                cell.kind = ItemsTypes::BOMB;
                cell.bombTimer = 1 + pick(5);
            }
            if (roll == 6) {
                cell.type = SquareTypes::WIREBLOCK;
                cell.cageHP = 1 + pick(6);
            }
            if (roll == 7) {
                cell.type = SquareTypes::BLOCK;
                cell.blockLayers = 1 + pick(2);
            }
        }
        // The small caps stop a walk after a few cells, the largest lets it go far deeper.
        // GreedyChain has to agree with the long way at each cap, so a shortcut in it may not
        // change which chains count as seen.
        for (const int cap : {1, 2, 3, 7, 40, 1000}) {
            const Chain chosen = GreedyChain(board, cap);
            EXPECT_EQ(chosen, GreedyTheLongWay(board, cap)) << "round " << round << " cap " << cap;
            // A walk cut off early may not reach a third cell from any start. An empty choice is
            // then right, and Legal would refuse it as too short.
            if (!chosen.empty()) {
                EXPECT_TRUE(Legal(board, chosen));
            }
        }
    }
}

TEST(GreedyChoice, GoalPiecesBeatALongerChain) {
    // Five of colour 1 against three of the wanted colour 0.
    Board board = MakeBoard({"1 1 1 1 1", "0 0 0 2 3", "2 3 2 3 2"}, Target::ITEMS);
    // Each wanted plain piece adds 50 to its 10, so the three of colour 0 are worth 30 + 150 = 180
    // against 50 for the five of colour 1.
    board.wantedColors = {0};
    const Chain chosen = GreedyChain(board);
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(board.at(chosen[0].col, chosen[0].row).color, 0);
    // Without a goal the longer chain wins.
    board.wantedColors.clear();
    EXPECT_EQ(GreedyChain(board).size(), 5u);
}

TEST(GreedyChoice, EndsAStripedChainOnTheFullerLine) {
    // The column of (0,0) holds 4 pieces, the column of (1,0) 2: the vertical piece's line
    // is fired from the last cell, so the chain ends in column 0.
    const Board board = MakeBoard({"1 v1 1", "2 1 .", "3 . .", "2 . ."});
    const Chain chosen = GreedyChain(board);
    ASSERT_TRUE(Legal(board, chosen));
    EXPECT_EQ(chosen.back().col, 0);
    // The same four pieces ending in column 1 would bring only 40 + 10 * 2 = 60.
    EXPECT_EQ(ChainValue(board, chosen), 40 + 10 * 4);
}

// The board in MakeBoard's tokens (a cage as its hit points only: /C2).
std::vector<std::string> Render(const Board& board) {
    // Shows neither the number of block layers nor a bomb's timer, so two boards that differ only
    // in those give the same text.
    std::vector<std::string> rows;
    for (int r = 0; r < board.rows; ++r) {
        std::string row;
        for (int c = 0; c < board.cols; ++c) {
            const BoardCell& cell = board.at(c, r);
            // Starts as an empty cell and is overwritten by what the cell turns out to hold. The
            // suffix for a layer or a cage comes last because it follows the finished piece token,
            // as in 1/C4.
            std::string t = ".";
            if (cell.type == SquareTypes::NONE) t = "x";
            if (cell.type == SquareTypes::SOLIDBLOCK) t = "#";
            if (cell.ingredient) t = "i";
            if (cell.color >= 0) {
                t = std::to_string(cell.color);
                if (cell.kind == ItemsTypes::HORIZONTAL_STRIPPED) t = "h" + t;
                if (cell.kind == ItemsTypes::VERTICAL_STRIPPED) t = "v" + t;
                if (cell.kind == ItemsTypes::BOMB) t = "b" + t;
            }
            if (cell.type == SquareTypes::BLOCK) t += "/B";
            if (cell.type == SquareTypes::WIREBLOCK) t += "/C" + std::to_string(cell.cageHP);
            row += (c > 0 ? " " : "") + t;
        }
        rows.push_back(row);
    }
    return rows;
}

// A board before and after one chain, both in MakeBoard's tokens. Dots at the top of the second
// board are cells the fall has left empty: PlayOut brings in no new pieces.
struct PlayOutCase {
    const char* name;
    std::vector<std::string> before;
    Chain chain;
    std::vector<std::string> after;
};

class PlayOutTest : public ::testing::TestWithParam<PlayOutCase> {};

TEST_P(PlayOutTest, ClearsHitsAndDrops) {
    const PlayOutCase& c = GetParam();
    const Board board = MakeBoard(c.before);
    ASSERT_TRUE(Legal(board, c.chain));
    // PlayOut hands back a new board and leaves the one it was given as it was. Comparing rendered
    // rows makes a failure readable as two small boards.
    EXPECT_EQ(Render(PlayOut(board, c.chain)), c.after);
}

// In HolesAndBlocksStopTheFall the two columns part ways. On the left the hole under the 3 keeps
// it in the top row although the cells below are cleared. On the right the solid block lies
// directly above a chain cell and breaks, so the 3 falls two rows and rests on the 2. In the
// striped case the chain ends in the bottom row, so the 3 at its right end goes as well, and the
// whole upper row drops by one.
INSTANTIATE_TEST_SUITE_P(Cases, PlayOutTest,
                         ::testing::Values(PlayOutCase{"PiecesAboveFallIntoTheGaps",
                                                       {"1 2 3", "2 3 1", "0 0 0"},
                                                       {{0, 2}, {1, 2}, {2, 2}},
                                                       {". . .", "1 2 3", "2 3 1"}},
                                           PlayOutCase{"LayersUnderTheChainAreHit",
                                                       {"2 2 2", "1/B 1/B 1"},
                                                       {{0, 1}, {1, 1}, {2, 1}},
                                                       {". . .", "2 2 2"}},
                                           // Three pieces break a cage of 3 but not one of 4, which
                                           // holds its piece and the pieces above it.
                                           PlayOutCase{"CagesBreakByTheChainsLength",
                                                       {"2 2 2 2", "1/C3 1 1/C4 2"},
                                                       {{0, 1}, {1, 1}, {2, 1}},
                                                       {". . 2 2", "2 2 1/C4 2"}},
                                           PlayOutCase{"SolidBlocksBesideTheChainBreak",
                                                       {"# 2 #", "1 1 1", "2 # 2"},
                                                       {{0, 1}, {1, 1}, {2, 1}},
                                                       {". . .", ". . .", "2 2 2"}},
                                           PlayOutCase{"HolesAndBlocksStopTheFall",
                                                       {"3 3", "x #", "1 1", "1 2"},
                                                       {{0, 2}, {1, 2}, {0, 3}},
                                                       {"3 .", "x .", ". 3", ". 2"}},
                                           PlayOutCase{"AnIngredientAtTheBottomIsCollected",
                                                       {"i 2", "0 2", "0 2", "0 1"},
                                                       {{0, 1}, {0, 2}, {0, 3}},
                                                       {". 2", ". 2", ". 2", ". 1"}},
                                           PlayOutCase{"AStripedPieceFiresItsLineFromTheLastCell",
                                                       {"2 3 2 3", "1 h1 1 3"},
                                                       {{0, 1}, {1, 1}, {2, 1}},
                                                       {". . . .", "2 3 2 3"}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PlayOut, BombTimersTickWithTheMove) {
    Board board = MakeBoard({"b2 3", "1 1", "1 3"});
    // Set by hand, since the tokens have no place for a timer.
    board.at(0, 0).bombTimer = 4;
    const Board next = PlayOut(board, {{0, 1}, {1, 1}, {0, 2}});
    // The chain clears the two cells under the bomb, so it falls from row 0 to row 2, and it has
    // to take its timer along, one lower than before.
    EXPECT_EQ(next.at(0, 2).kind, ItemsTypes::BOMB);
    EXPECT_EQ(next.at(0, 2).bombTimer, 3);
}

TEST(LookaheadChoice, PlaysLegalChainsOnEveryBoard) {
    for (const auto& rows : {kMixed, std::vector<std::string>{"3 3 3 3", "3 0 0 3", "3 0 0 3"}}) {
        for (const Target target : {Target::SCORE, Target::BLOCKS, Target::COLLECT}) {
            const Board board = MakeBoard(rows, target);
            EXPECT_TRUE(Legal(board, LookaheadChain(board))) << rows[0];
        }
    }
    // The two pieces of each colour touch at a corner, but two are too few for a chain.
    EXPECT_TRUE(LookaheadChain(MakeBoard({"0 1", "1 0"})).empty());
}

TEST(LookaheadChoice, PutsTheGoalFirst) {
    // A bomb about to go off is taken first; with time on its timer the chain of two
    // bombs is worth more.
    Board bombs = MakeBoard({"b0 0 0 3 2", "2 3 2 b1 b1", "3 2 3 1 1"}, Target::BOMBS);
    bombs.at(3, 1).bombTimer = bombs.at(4, 1).bombTimer = 20;
    // Only the first bomb's timer changes between the two rounds. A move takes one off the timer
    // of a bomb left on the board, so a bomb at 1 has no move to spare, while at 20 it can wait.
    for (const auto& [timer, first] : {std::pair{1, Cell{0, 0}}, std::pair{20, Cell{3, 1}}}) {
        bombs.at(0, 0).bombTimer = timer;
        const Chain chosen = LookaheadChain(bombs);
        // Asks only that the bomb's cell is somewhere in the chain, leaving its order and its
        // other cells open.
        EXPECT_NE(std::find(chosen.begin(), chosen.end(), first), chosen.end())
            << "timer " << timer;
    }
    // Bringing an ingredient down to the bottom beats a longer chain beside it.
    const Board collect =
        MakeBoard({"i 1 1 1 1", "0 2 3 2 3", "0 3 2 3 2", "0 2 3 2 3"}, Target::COLLECT);
    // Clearing the three pieces of colour 0 in the first column drops the ingredient from the top
    // row to the bottom. The row of four 1s and the diagonals of 2s and 3s offer longer chains,
    // none of which moves it.
    const Chain chosen = LookaheadChain(collect);
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen.front().col, 0);
}

}  // namespace
}  // namespace bloom::autoplay
