#include <gtest/gtest.h>

#include "support/cli_fixture.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "cli/cli.h"
#include "session/json.h"

namespace bloom {
namespace {

namespace fs = std::filesystem;

class CliRunTest : public testing_support::CliTest {
  protected:
    int Run(cli::Args args) { return RunCli("run", std::move(args)); }
};

TEST_F(CliRunTest, PassingScenarioPrintsItsDumpsAndASummary) {
    const std::string scn = Write("ok.scn",
                                  "# the profile left by an earlier run\n"
                                  "store Gems int 40\n"
                                  "store Name text Bloom Player\n"
                                  "dump store\n"
                                  "require store:Gems.value == 40\n"
                                  "require store:Name.value == Bloom Player\n"
                                  "clock =2026-02-03T04:05:06\n"
                                  "require device:now == 2026-02-03T04:05:06\n");
    ASSERT_EQ(Run({scn}), 0) << err_.str();
    const auto lines = OutLines();
    ASSERT_EQ(lines.size(), 2u);
    const auto store = ParseJson(lines[0]);
    ASSERT_TRUE(store) << lines[0];
    EXPECT_EQ((*store)["Gems"]["type"].get<std::string>(), "int");
    EXPECT_EQ((*store)["Name"]["value"].get<std::string>(), "Bloom Player");
    EXPECT_EQ(lines[1], scn + ": ok: 7 commands, 0 frames");
    EXPECT_EQ(err_.str(), "");
}

TEST_F(CliRunTest, FailingRequireExitsOneWithItsLine) {
    const std::string scn = Write("fail.scn",
                                  "store Gems int 40\n"
                                  "\n"
                                  "require store:Gems.value > 40   # not quite\n"
                                  "dump store\n");
    EXPECT_EQ(Run({scn}), 1);
    EXPECT_EQ(err_.str(),
              scn + ":3: error: require failed: store:Gems.value > 40 (Gems.value is 40)\n");
    EXPECT_EQ(out_.str(), "") << "the run stops at the failing line";
}

TEST_F(CliRunTest, BadLinesAreReportedBeforeAnythingRuns) {
    const std::string scn = Write("bad.scn",
                                  "dump store\n"
                                  "press 1,1\n"
                                  "fly 2,2\n");
    EXPECT_EQ(Run({scn}), 1);
    EXPECT_EQ(err_.str(), scn + ":3: error: unknown command 'fly'\n");
    EXPECT_EQ(out_.str(), "");

    const std::string cell = Write("cell.scn", "press 1:1\n");
    EXPECT_EQ(Run({cell}), 1);
    EXPECT_EQ(err_.str(), cell + ":1: error: bad cell '1:1' (expected COL,ROW)\n");
}

TEST_F(CliRunTest, CommandsThatCannotRunFailAtTheirLine) {
    const std::string scn = Write("early.scn",
                                  "store Gems int 1\n"
                                  "wait 1\n");
    EXPECT_EQ(Run({scn}), 1);
    EXPECT_NE(err_.str().find(scn + ":2: error: wait: the game has not started"), std::string::npos)
        << err_.str();
}

TEST_F(CliRunTest, JsonSummary) {
    const std::string ok = Write("ok.scn", "store Gems int 2\n");
    ASSERT_EQ(Run({"--json", ok}), 0) << err_.str();
    auto summary = ParseJson(OutLines().back());
    ASSERT_TRUE(summary);
    EXPECT_TRUE((*summary)["ok"].get<bool>());
    EXPECT_EQ((*summary)["commands"].get<int64_t>(), 1);

    const std::string bad = Write("bad.scn", "store Gems int 2\nrequire store:Gems.value == 3\n");
    EXPECT_EQ(Run({"--json", bad}), 1);
    summary = ParseJson(OutLines().back());
    ASSERT_TRUE(summary);
    EXPECT_FALSE((*summary)["ok"].get<bool>());
    EXPECT_EQ((*summary)["line"].get<int64_t>(), 2);
    EXPECT_NE((*summary)["error"].get<std::string>().find("require failed"), std::string::npos);
}

TEST_F(CliRunTest, MissingScenarioIsAFailedRunAtLineZero) {
    const std::string missing = (dir_ / "none.scn").string();
    EXPECT_EQ(Run({missing}), 1);
    EXPECT_EQ(err_.str(), missing + ":0: error: no such file\n");
}

TEST_F(CliRunTest, StoreOptionKeepsTheProfileOnDisk) {
    const std::string db = (dir_ / "profile.db").string();
    const std::string write = Write("write.scn", "store Gems int 12\n");
    ASSERT_EQ(Run({"--store", db, write}), 0) << err_.str();
    const std::string read = Write("read.scn", "require store:Gems.value == 12\n");
    EXPECT_EQ(Run({"--store", db, read}), 0) << err_.str();
    EXPECT_EQ(Run({read}), 1) << "without the file the profile starts empty";
}

// ---- with the game --------------------------------------------------------------------

constexpr const char* kHolesLevel =
    "MODE 0\nSIZE 3/3\nLIMIT 0/5\nCOLOR LIMIT 4\nSTARS 1000/2000/3000\n"
    "10 10 10\n10 00 10\n10 10 10\n";

TEST_F(CliRunTest, PiecesGridErrorsNameTheRowAtFault) {
    Write("levels/holes.txt", kHolesLevel);
    struct Case {
        const char* grid;
        int line;
        const char* says;
    };
    for (const Case& c : {Case{"0 1 2\n1 . 2\n", 4, "the board has 3 rows, the grid 2"},
                          Case{"0 1 2\n1 . 2\n2 0 1\n0 1 2\n", 6, "3 rows, the grid 4"},
                          Case{"0 1 2\n1 . 2 3\n2 0 1\n", 4, "3 columns, this row 4"},
                          Case{"0 1 2\n1 2 2\n2 0 1\n", 4, "cell 1,1 (NONE) takes no piece"},
                          Case{"0 1 2\n1 . 2\n2 0 5\n", 5, "colour 5 is not in play"},
                          Case{"0 1 2\n1 . 2\ni0 0 1\n", 5, "no goal entry 0"}}) {
        const std::string scn =
            Write("grid.scn", std::string("level levels/holes.txt\npieces\n") + c.grid + "dump\n");
        EXPECT_EQ(Run({scn}), 1) << c.grid;
        EXPECT_NE(err_.str().find(scn + ":" + std::to_string(c.line) + ": error: pieces: "),
                  std::string::npos)
            << err_.str();
        EXPECT_NE(err_.str().find(c.says), std::string::npos) << err_.str();
        EXPECT_EQ(out_.str().find("{"), std::string::npos) << "nothing after the failing line";
    }
}

TEST_F(CliRunTest, CellsOutsideTheBoardFail) {
    Write("levels/holes.txt", kHolesLevel);
    const std::string scn = Write("cell.scn", "level levels/holes.txt\nchain 0,0 3,0\n");
    EXPECT_EQ(Run({scn}), 1);
    EXPECT_NE(err_.str().find(scn + ":2: error: cell 3,0 is outside the board (3x3)"),
              std::string::npos)
        << err_.str();
}

TEST_F(CliRunTest, LevelThatCannotStartSaysWhy) {
    Write("levels/broken.txt", "MODE 0\nSIZE 3/3\nLIMIT 0/x\n");
    const std::string broken = Write("broken.scn", "level levels/broken.txt\n");
    EXPECT_EQ(Run({broken}), 1);
    EXPECT_NE(err_.str().find("broken.scn:1: error: level: "), std::string::npos) << err_.str();
    EXPECT_NE(err_.str().find("broken.txt:3: error:"), std::string::npos) << err_.str();

    // A player without lives gets the life shop instead of the level.
    Write("levels/holes.txt", kHolesLevel);
    const std::string noLives = Write("nolives.scn",
                                      "store Lauched int 1\n"
                                      "store Lifes int 0\n"
                                      "level levels/holes.txt\n");
    EXPECT_EQ(Run({noLives}), 1);
    EXPECT_NE(err_.str().find("nolives.scn:3: error: level: Play did not start the level "
                              "(lives: 0; open: MenuPlay LiveShop)"),
              std::string::npos)
        << err_.str();
}

TEST_F(CliRunTest, UntilGivesUpAfterTwoMinutesOfGameTime) {
    Write("levels/holes.txt", kHolesLevel);
    const std::string scn = Write("until.scn",
                                  "level levels/holes.txt\n"
                                  "until Limit == 0\n"
                                  "dump\n");
    EXPECT_EQ(Run({scn}), 1);
    EXPECT_NE(err_.str().find(scn + ":2: error: until: Limit == 0 did not hold within 120 s "
                                    "(Limit is 5)"),
              std::string::npos)
        << err_.str();
}

TEST_F(CliRunTest, DumpsOfAPlayedMoveAreJsonLines) {
    Write("levels/holes.txt", kHolesLevel);
    const std::string scn = Write("move.scn",
                                  "seed 5\n"
                                  "level levels/holes.txt\n"
                                  "pieces\n"
                                  "0 1 2\n"
                                  "0 . 2\n"
                                  "0 3 1\n"
                                  "chain 0,0 0,1 0,2\n"
                                  "dump\n"
                                  "settle\n"
                                  "dump state\n");
    ASSERT_EQ(Run({scn}), 0) << err_.str();
    const auto lines = OutLines();
    ASSERT_EQ(lines.size(), 3u);
    const auto during = ParseJson(lines[0]);
    const auto after = ParseJson(lines[1]);
    ASSERT_TRUE(during && after);
    EXPECT_TRUE((*during)["dragBlocked"].get<bool>());
    EXPECT_EQ((*during)["Limit"].get<int64_t>(), 4);
    EXPECT_FALSE((*after)["dragBlocked"].get<bool>());
    EXPECT_GT((*after)["frame"].get<int64_t>(), (*during)["frame"].get<int64_t>());
    EXPECT_EQ((*after)["cells"][1][1]["type"].get<std::string>(), "NONE");
    EXPECT_TRUE((*after)["cells"][1][1]["item"].is_null());
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE((*after)["cells"][row][0]["item"].is_null())
            << "column 0 refilled, row " << row;
    }
}

}  // namespace
}  // namespace bloom
