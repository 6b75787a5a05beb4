/*
 * Runs the `levels` command on small level files and checks its JSON lines, text lines, error
 * lines and exit status. The files of one command are read in order onto one shared level, so a
 * value that a file does not set is the one left by the last file that loaded, and the order of
 * the arguments matters. A file that fails gives an error with its line number, leaves that shared
 * level as it was and does not stop the files after it, but the exit status becomes 1.
 */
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

// Run() fixes the command name; Lines() parses standard output as JSON and so suits runs with
// `--json`, while text runs are checked on `out_` and `err_`.
class CliLevelsTest : public testing_support::CliTest {
  protected:
    int Run(cli::Args args) { return RunCli("levels", std::move(args)); }
    std::vector<Json> Lines() const { return JsonLines(); }
};

// Each setting gets a value of its own, so that two fields swapped in the output would show.
TEST_F(CliLevelsTest, JsonCarriesEveryFieldOfTheLevel) {
    const std::string file = Write("a.txt",
                                   "MODE 3\nSIZE 4/2\nLIMIT 0/25\nCOLOR LIMIT 5\n"
                                   "STARS 1500/3000/4500\nCOLLECT COUNT 10\nCAGE 2\n"
                                   "BOMBS 1/9\nGETSTARS 2\n20 60 13\n00 09\n");
    ASSERT_EQ(Run({"--json", file}), 0) << err_.str();
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    const Json& level = lines[0];
    EXPECT_EQ(level["file"].get<std::string>(), file);
    EXPECT_TRUE(level["ok"].get<bool>());
    EXPECT_EQ(level["target"].get<std::string>(), "BLOCKS");
    EXPECT_EQ(level["maxCols"].get<int64_t>(), 4);
    EXPECT_EQ(level["maxRows"].get<int64_t>(), 2);
    EXPECT_EQ(level["limitType"].get<std::string>(), "MOVES");
    EXPECT_EQ(level["Limit"].get<int64_t>(), 25);
    EXPECT_EQ(level["colorLimit"].get<int64_t>(), 5);
    EXPECT_EQ(level["star1"].get<int64_t>(), 1500);
    EXPECT_EQ(level["star2"].get<int64_t>(), 3000);
    EXPECT_EQ(level["star3"].get<int64_t>(), 4500);
    // COLLECT COUNT without COLLECT ITEMS makes an entry that has a count but no name and is not
    // checked.
    ASSERT_EQ(level["ingrTarget"].size(), 1u);
    EXPECT_EQ(level["ingrTarget"][0]["name"].get<std::string>(), "");
    EXPECT_EQ(level["ingrTarget"][0]["count"].get<int64_t>(), 10);
    // The default is the opposite of what is expected, so a missing key fails here as well.
    EXPECT_FALSE(level["ingrTarget"][0].value("check", true));
    EXPECT_EQ(level["collectItems"], Json::array({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(level["cageHP"].get<int64_t>(), 2);
    EXPECT_EQ(level["bombsCollect"].get<int64_t>(), 1);
    EXPECT_EQ(level["bombTimer"].get<int64_t>(), 9);
    EXPECT_EQ(level["starsTargetCount"].get<int64_t>(), 2);
    EXPECT_EQ(level["targetBlocks"].get<int64_t>(), 3);
    EXPECT_EQ(level["TargetCages"].get<int64_t>(), 1);
    EXPECT_EQ(level["NumIngredients"].get<int64_t>(), 1);
    // The board is 4 wide but the rows give 3 and 2 cells; the cells not given are filled with 10.
    EXPECT_EQ(level["grid"], Json::array({Json::array({"20", "60", "13", "10"}),
                                          Json::array({"00", "09", "10", "10"})}));
}

// The two files use COLLECT ITEMS under different modes, and it lands in different places: in
// `collectItems` for the first, in the goal entries for the second.
TEST_F(CliLevelsTest, FilesAreConsecutiveLevelsOfOneRun) {
    const std::string items = Write("1.txt",
                                    "MODE 2\nSIZE 3/1\nLIMIT 1/60\nCOLOR LIMIT 4\n"
                                    "COLLECT COUNT 5/6\nCOLLECT ITEMS 0/3\n");
    const std::string collect = Write("2.txt", "MODE 1\nCOLLECT COUNT 2/3\nCOLLECT ITEMS 2\n");
    ASSERT_EQ(Run({"--json", items, collect}), 0) << err_.str();
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Items are stored one higher than written, 0 as 1 and 3 as 4, which keeps 0 free to mean an
    // unused slot.
    EXPECT_EQ(lines[0]["collectItems"], Json::array({1, 4, 0, 0, 0, 0}));
    EXPECT_EQ(lines[0]["NumIngredients"].get<int64_t>(), 2);
    // The second file sets neither size nor limit nor colours: the first file's stay.
    const Json& second = lines[1];
    EXPECT_EQ(second["target"].get<std::string>(), "COLLECT");
    // TIME comes from the leading 1 of the first file's LIMIT 1/60.
    EXPECT_EQ(second["limitType"].get<std::string>(), "TIME");
    EXPECT_EQ(second["Limit"].get<int64_t>(), 60);
    EXPECT_EQ(second["colorLimit"].get<int64_t>(), 4);
    EXPECT_EQ(second["maxCols"].get<int64_t>(), 3);
    // collectItems is cleared before each file.
    EXPECT_EQ(second["collectItems"], Json::array({0, 0, 0, 0, 0, 0}));
    // The game's catalogue: entry 0 renamed by COLLECT ITEMS, entry 1 as the catalogue has it.
    ASSERT_EQ(second["ingrTarget"].size(), 2u);
    EXPECT_EQ(second["ingrTarget"][0]["name"].get<std::string>(), "Strawberry");
    EXPECT_TRUE(second["ingrTarget"][0]["check"].get<bool>());
    EXPECT_EQ(second["ingrTarget"][1]["name"].get<std::string>(), "Mushroom");
    EXPECT_EQ(second["ingrTarget"][1]["count"].get<int64_t>(), 3);
    EXPECT_EQ(second["NumIngredients"].get<int64_t>(), 2);
}

// The broken file has already given a mode, a size, a limit and one good row when its fifth line
// fails. None of these may reach the third file, which sets nothing but CAGE and so shows what was
// left behind.
TEST_F(CliLevelsTest, FailedFileIsReportedAndChangesNothing) {
    const std::string first = Write("1.txt", "MODE 4\nSIZE 2/2\nLIMIT 0/20\n13 13\n");
    const std::string broken = Write("2.txt", "MODE 3\nSIZE 3/3\nLIMIT 0/5\n10 10\n1x\n");
    const std::string third = Write("3.txt", "CAGE 4\n");
    EXPECT_EQ(Run({"--json", first, broken, third}), 1);
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // The message is copied from the output, so this equality pins the exact set of keys and their
    // values; the wording is checked just after.
    const Json failed = {
        {"file", broken}, {"ok", false}, {"line", 5}, {"error", lines[1].value("error", "")}};
    EXPECT_EQ(lines[1], failed);
    EXPECT_NE(lines[1]["error"].get<std::string>().find("obstacle digit"), std::string::npos);
    EXPECT_NE(err_.str().find(broken + ":5: error: "), std::string::npos) << err_.str();
    // The third file sees the first file's level, with its cage count made again.
    EXPECT_EQ(lines[2]["target"].get<std::string>(), "CAGES");
    EXPECT_EQ(lines[2]["Limit"].get<int64_t>(), 20);
    // Two cells of 13 in the first file give 2; counting the same board again on top of the old
    // figure would give 4.
    EXPECT_EQ(lines[2]["TargetCages"].get<int64_t>(), 2);
    EXPECT_EQ(lines[2]["cageHP"].get<int64_t>(), 4);
}

TEST_F(CliLevelsTest, MissingFileIsLineZero) {
    const std::string missing = (dir_ / "none.txt").string();
    EXPECT_EQ(Run({"--json", missing}), 1);
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].value("ok", true));
    EXPECT_EQ(lines[0].value("line", -1), 0);
    EXPECT_EQ(err_.str().rfind(missing + ":0: error: ", 0), 0u) << err_.str();
    // A directory is not a level file either.
    EXPECT_EQ(Run({dir_.string()}), 1);
    EXPECT_NE(err_.str().find(":0: error: "), std::string::npos) << err_.str();
}

// Good files print to standard output and the bad one to standard error, so the exact text shows
// no trace of the failure. The last file gives no size: its 7x9 comes from the first file, past
// the failed one between them.
TEST_F(CliLevelsTest, TextOutput) {
    const std::string a = Write("a.txt", "MODE 3\nSIZE 7/9\nLIMIT 0/25\n");
    const std::string b = Write("b.txt", "MODE 0\nLIMIT 1/90\n");
    const std::string bad = Write("c.txt", "SIZE 7\n");
    EXPECT_EQ(Run({a, bad, b}), 1);
    EXPECT_EQ(out_.str(), a + ": ok: BLOCKS 7x9 MOVES 25\n" + b + ": ok: SCORE 7x9 TIME 90\n");
    EXPECT_EQ(err_.str().rfind(bad + ":1: error: SIZE needs 2 values", 0), 0u) << err_.str();
}

TEST_F(CliLevelsTest, AfterTwoDashesANameWithADashIsAFile) {
    EXPECT_EQ(Run({"--", "-odd.txt"}), 1);
    EXPECT_NE(err_.str().find("-odd.txt:0: error"), std::string::npos) << err_.str();
}

}  // namespace
}  // namespace bloom
