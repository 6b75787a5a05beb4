#pragma once
// What a level file sets: the goal, the limit, the board size and the grid of cells.
// The level controller inherits LevelData, so these are its fields under their usual names.

#include <array>
#include <string>
#include <vector>

#include "level/square_types.h"

namespace bloom {

/// Goal kinds; the numbers are the level file's "MODE" values.
enum class Target { SCORE = 0, COLLECT, ITEMS, BLOCKS, CAGES, BOMBS };

/// Limit kinds; the numbers are the first value of the level file's "LIMIT" line.
enum class LIMIT { MOVES = 0, TIME };

/// A colour goal slot: ItemN is piece colour N - 1, None ends the list.
enum class CollectItems { None = 0, Item1, Item2, Item3, Item4, Item5, Item6 };

enum class Ingredients { None = 0, Ingredient1, Ingredient2, Ingredient3, Ingredient4 };

/// Stars a score goal demands. There is no zero member, but a controller that has read no
/// "GETSTARS " line yet holds 0.
enum class CollectStars { STAR_1 = 1, STARS_2 = 2, STARS_3 = 3 };

const char* ToString(Target target);
const char* ToString(LIMIT limit);

/// Slots of `collectItems`, which is also the number of piece colours there are pictures for.
inline constexpr int kCollectSlots = 6;
inline constexpr int kMaxColors = 6;

/// An ingredient kind of the catalogue (name and icon); the catalogue itself is content.
struct IngredientKind {
    std::string name;
    std::string sprite;
};

/// One cell as the level file gives it: block digit and obstacle digit. The digit 9 is
/// allowed by the format and kept as is, although it names no SquareTypes member.
struct SquareBlocks {
    SquareTypes block = SquareTypes::EMPTY;
    SquareTypes obstacle = SquareTypes::NONE;

    bool operator==(const SquareBlocks&) const = default;
};

/// One goal entry; `count` is what is still to be collected.
struct CollectedIngredients {
    std::string name;
    std::string sprite;
    bool check = false;
    int count = 0;

    bool operator==(const CollectedIngredients&) const = default;
};

struct LevelData {
    Target target = Target::SCORE;
    int maxCols = 7;
    int maxRows = 8;
    LIMIT limitType = LIMIT::MOVES;
    int Limit = 30;
    int colorLimit = 0;
    int star1 = 0;
    int star2 = 0;
    int star3 = 0;
    std::vector<CollectedIngredients> ingrTarget;
    std::array<CollectItems, kCollectSlots> collectItems{};
    int cageHP = 0;
    int bombsCollect = 0;
    int bombTimer = 0;
    CollectStars starsTargetCount = static_cast<CollectStars>(0);
    /// Index row * maxCols + col. Starts as a plain board of the start size, so that its
    /// length matches maxCols * maxRows even before a size line has been read.
    std::vector<SquareBlocks> levelSquaresFile = std::vector<SquareBlocks>(7 * 8);
    int targetBlocks = 0;
    int TargetCages = 0;
    int TargetBombs = 0;
    int NumIngredients = 4;
    int currentLevel = 1;

    /// The file record of a cell; the caller keeps col and row on the board.
    const SquareBlocks& FileSquare(int col, int row) const {
        return levelSquaresFile[static_cast<std::size_t>(row * maxCols + col)];
    }

    bool operator==(const LevelData&) const = default;
};

}  // namespace bloom
