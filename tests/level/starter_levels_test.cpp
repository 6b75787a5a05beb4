// The level files shipped in assets/levels: all load, are numbered 1..N, make sense as
// levels, and together use every goal, limit and cell kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "content/ingredients.h"
#include "level/level_loader.h"

namespace bloom {
namespace {

namespace fs = std::filesystem;

// Reads the numbered level files from the source tree and judges them as a sequence, one at a
// time, and as a set. ShippedLevels gathers and sorts them, and every test calls it again, so the
// tests share no state. The text of a file goes through ProcessGameDataFromString into a
// LevelData, and the checks work on its fields. Ascending order matters to two tests: one compares
// a file's number with its position, the other finds the level on which an element first appears.
struct LevelFile {
    int number;
    fs::path path;
    std::string text;
};

// Directory iteration has no fixed order, hence the sort by number at the end. A missing directory
// throws and fails the calling test.
std::vector<LevelFile> ShippedLevels() {
    std::vector<LevelFile> files;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path(BLOOM_SOURCE_DIR) / "assets" / "levels")) {
        if (entry.path().extension() != ".txt") continue;
        // Binary mode keeps the bytes as stored, with no line-ending conversion. A file that is
        // empty or cannot be opened yields an empty text here and is left for the loader to judge.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // stoi turns 12.txt into 12 and throws when the name does not start with a number, so a
        // stray .txt file fails the tests.
        files.push_back({std::stoi(entry.path().stem().string()), entry.path(), text.str()});
    }
    std::sort(files.begin(), files.end(),
              [](const LevelFile& a, const LevelFile& b) { return a.number < b.number; });
    return files;
}

TEST(StarterLevelsTest, AllLoadAsOneRun) {
    const std::vector<LevelFile> files = ShippedLevels();
    // Without this, an empty directory would pass, as the loop below would have nothing to check.
    ASSERT_GE(files.size(), 10u);
    // One LevelData serves the whole run, so leftovers of one level are present when the next one
    // loads.
    LevelData data;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Files 1, 2 and 4 would fail at index 2, which expects 3; a duplicate number fails in the
        // same way.
        EXPECT_EQ(files[i].number, static_cast<int>(i) + 1) << files[i].path;
        // As the level start does before it reads the file.
        data.collectItems.fill(CollectItems::None);
        data.targetBlocks = data.TargetCages = data.TargetBombs = 0;
        const std::optional<LoadError> error = ProcessGameDataFromString(
            data, files[i].text, IngredientCatalogue(), files[i].path.string());
        // The message is evaluated on failure only, when error holds a value, so the dereference
        // does not meet an empty optional.
        EXPECT_FALSE(error) << FormatLoadError(*error);
    }
}

TEST(StarterLevelsTest, EachLevelIsPlayableOnItsOwn) {
    for (const LevelFile& file : ShippedLevels()) {
        SCOPED_TRACE(file.path.string());
        // A fresh LevelData per file keeps values of an earlier level from hiding a missing one.
        LevelData data;
        ASSERT_FALSE(ProcessGameDataFromString(data, file.text, IngredientCatalogue(), "level"));
        EXPECT_GE(data.colorLimit, 3);
        EXPECT_LE(data.colorLimit, kMaxColors);
        EXPECT_GT(data.Limit, 0);
        EXPECT_LE(data.maxCols, 8);  // wider boards do not fit the play camera
        EXPECT_GT(data.star1, 0);
        EXPECT_LT(data.star1, data.star2);
        EXPECT_LT(data.star2, data.star3);
        switch (data.target) {
            case Target::SCORE:
                EXPECT_GE(static_cast<int>(data.starsTargetCount), 1);
                EXPECT_LE(static_cast<int>(data.starsTargetCount), 3);
                break;
            case Target::COLLECT:
                ASSERT_FALSE(data.ingrTarget.empty());
                for (const CollectedIngredients& entry : data.ingrTarget) {
                    EXPECT_GT(entry.count, 0);
                    EXPECT_TRUE(entry.check);
                }
                break;
            case Target::ITEMS:
                ASSERT_FALSE(data.ingrTarget.empty());
                // ingrTarget and collectItems run in parallel: entry i has its count in one and
                // its colour in the other. With a colorLimit of 4, a colour value of 5 fails.
                for (std::size_t i = 0; i < data.ingrTarget.size(); ++i) {
                    EXPECT_GT(data.ingrTarget[i].count, 0);
                    ASSERT_LT(i, data.collectItems.size());
                    // A colour that is not in play could never be collected.
                    EXPECT_NE(data.collectItems[i], CollectItems::None);
                    EXPECT_LE(static_cast<int>(data.collectItems[i]), data.colorLimit);
                }
                break;
            case Target::BLOCKS:
                EXPECT_GT(data.targetBlocks, 0);
                break;
            case Target::CAGES:
                EXPECT_GT(data.TargetCages, 0);
                EXPECT_GE(data.cageHP, 1);
                break;
            case Target::BOMBS:
                EXPECT_GT(data.bombsCollect, 0);
                break;
        }
    }
}

TEST(StarterLevelsTest, TogetherTheyUseEveryKind) {
    std::set<Target> targets;
    std::set<LIMIT> limits;
    std::set<SquareTypes> blocks;
    std::set<SquareTypes> obstacles;
    for (const LevelFile& file : ShippedLevels()) {
        LevelData data;
        ASSERT_FALSE(ProcessGameDataFromString(data, file.text, IngredientCatalogue(), "level"));
        targets.insert(data.target);
        limits.insert(data.limitType);
        for (const SquareBlocks& cell : data.levelSquaresFile) {
            blocks.insert(cell.block);
            obstacles.insert(cell.obstacle);
        }
    }
    EXPECT_EQ(targets.size(), 6u);
    EXPECT_EQ(limits.size(), 2u);
    // Checked by name, not by set size, so a failure tells which kind is missing.
    for (SquareTypes digit :
         {SquareTypes::NONE, SquareTypes::EMPTY, SquareTypes::BLOCK, SquareTypes::DOUBLEBLOCK}) {
        EXPECT_TRUE(blocks.count(digit)) << ToString(digit);
    }
    for (SquareTypes digit :
         {SquareTypes::WIREBLOCK, SquareTypes::SOLIDBLOCK, SquareTypes::DOUBLESOLIDBLOCK,
          SquareTypes::UNDESTROYABLE, SquareTypes::THRIVING}) {
        EXPECT_TRUE(obstacles.count(digit)) << ToString(digit);
    }
}

// What a player meets for the first time on a level: its goal kind, a time limit, each
// kind of cell. A goal and the cells it asks for are one thing (a block goal and block
// layers, a cage goal and cages).
std::set<std::string> Elements(const LevelData& data) {
    std::set<std::string> out = {ToString(data.target)};
    if (data.limitType == LIMIT::TIME) out.insert("time limit");
    for (const SquareBlocks& cell : data.levelSquaresFile) {
        // A hole ends the work on its cell, so an obstacle stored there is not counted.
        if (cell.block == SquareTypes::NONE) {
            out.insert("holes");
            continue;
        }
        if (cell.block == SquareTypes::BLOCK) out.insert(ToString(Target::BLOCKS));
        if (cell.block == SquareTypes::DOUBLEBLOCK) out.insert("double blocks");
        switch (cell.obstacle) {
            case SquareTypes::WIREBLOCK:
                out.insert(ToString(Target::CAGES));
                break;
            case SquareTypes::SOLIDBLOCK:
            case SquareTypes::DOUBLESOLIDBLOCK:
            case SquareTypes::UNDESTROYABLE:
            case SquareTypes::THRIVING:
                out.insert(ToString(cell.obstacle));
                break;
            default:
                break;
        }
    }
    return out;
}

TEST(StarterLevelsTest, EachElementIsIntroducedOnALevelOfItsOwn) {
    std::set<std::string> met;
    std::map<std::string, int> introducedOn;
    for (const LevelFile& file : ShippedLevels()) {
        LevelData data;
        ASSERT_FALSE(ProcessGameDataFromString(data, file.text, IngredientCatalogue(), "level"));
        std::vector<std::string> fresh;
        // insert reports true only for a string not met before. If score and holes are known, a
        // level with score, holes and a time limit yields just the time limit.
        for (const std::string& e : Elements(data))
            if (met.insert(e).second) fresh.push_back(e);
        // Level 1 is exempt because everything on it is new.
        if (file.number > 1) {
            EXPECT_LE(fresh.size(), 1u) << "level " << file.number;
        }
        for (const std::string& e : fresh) introducedOn[e] = file.number;
    }
    // The picture cards show what their level brings.
    EXPECT_EQ(introducedOn[ToString(Target::COLLECT)], 11);
    // operator[] gives 0 for an element that was never met, so that case fails here too.
    EXPECT_EQ(introducedOn[ToString(SquareTypes::SOLIDBLOCK)], 16);
    EXPECT_EQ(introducedOn[ToString(Target::CAGES)], 19);
    EXPECT_EQ(introducedOn[ToString(Target::BOMBS)], 26);
}

}  // namespace
}  // namespace bloom
