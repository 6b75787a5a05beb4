/*
 * Runs scenario files through the `run` command and checks what a user of the command line sees:
 * dumps and a summary on standard output, one error line on standard error, and the exit status. A
 * scenario is parsed as a whole before its first command runs, then carried out in order until a
 * command fails. The tests therefore write a script, and any level it plays, into the fixture's
 * folder, run it and read the captured output. Later tests cover the options for JSON output, a
 * stored profile and ads, and end with a move played on a real board.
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

// Run() fixes the command name. The captured output is that of the latest run, so it has to be
// read before the next one.
class CliRunTest : public testing_support::CliTest {
  protected:
    int Run(cli::Args args) { return RunCli("run", std::move(args)); }
};

// A profile can be set up, dumped and checked without starting the game, which is why the summary
// counts 0 frames. The comment line is not a command: two stores, a dump, two requires, the clock
// and the last require make 7. The text value runs to the end of its line, space included.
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

// A 3x3 board with a hole in the middle.
constexpr const char* kHolesLevel =
    "MODE 0\nSIZE 3/3\nLIMIT 0/5\nCOLOR LIMIT 4\nSTARS 1000/2000/3000\n"
    "10 10 10\n10 00 10\n10 10 10\n";

// A failing run: exit status 1, nothing on standard output, and one error line on standard
// error that names the scenario and the line at fault.
struct RunError {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits.
    const char* name;
    const char* script;  // nullptr: the scenario file does not exist
    // Compared for every row, next to the texts on both streams.
    int exitCode;
    const char* message;  // the error line after the scenario's path; DIR the test's folder
};

const RunError kRunErrors[] = {
    {"FailedRequire",
     "store Gems int 40\n\nrequire store:Gems.value > 40   # not quite\ndump store\n", 1,
     ":3: error: require failed: store:Gems.value > 40 (Gems.value is 40)\n"},
    // Bad lines are reported before anything runs: the dump of line 1 never prints.
    {"UnknownCommand", "dump store\npress 1,1\nfly 2,2\n", 1, ":3: error: unknown command 'fly'\n"},
    {"BadCell", "press 1:1\n", 1, ":1: error: bad cell '1:1' (expected COL,ROW)\n"},
    {"NotStarted", "store Gems int 1\nwait 1\n", 1,
     ":2: error: wait: the game has not started (start or level first)\n"},
    {"MissingScenario", nullptr, 1, ":0: error: no such file\n"},
    {"CellOutsideTheBoard", "level levels/holes.txt\nchain 0,0 3,0\n", 1,
     ":2: error: cell 3,0 is outside the board (3x3)\n"},
    {"BrokenLevel", "level levels/broken.txt\n", 1,
     ":1: error: level: DIR/levels/broken.txt:3: error: LIMIT: 'x' is not an integer\n"},
    // A player without lives gets the life shop instead of the level.
    {"NoLives", "store Lauched int 1\nstore Lifes int 0\nlevel levels/holes.txt\n", 1,
     ":3: error: level: Play did not start the level (lives: 0; open: MenuPlay LiveShop)\n"},
    {"UntilGivesUpAfterTwoMinutes", "level levels/holes.txt\nuntil Limit == 0\ndump\n", 1,
     ":2: error: until: Limit == 0 did not hold within 120 s (Limit is 5)\n"},
    // A `pieces` grid that does not fit names the row at fault (the one past the board's
    // last for too many rows, the grid's last for too few).
    {"GridTooShort", "level levels/holes.txt\npieces\n0 1 2\n1 . 2\ndump\n", 1,
     ":4: error: pieces: the board has 3 rows, the grid 2\n"},
    {"GridTooLong", "level levels/holes.txt\npieces\n0 1 2\n1 . 2\n2 0 1\n0 1 2\ndump\n", 1,
     ":6: error: pieces: the board has 3 rows, the grid 4\n"},
    {"RowTooLong", "level levels/holes.txt\npieces\n0 1 2\n1 . 2 3\n2 0 1\ndump\n", 1,
     ":4: error: pieces: the board has 3 columns, this row 4\n"},
    {"PieceOnAHole", "level levels/holes.txt\npieces\n0 1 2\n1 2 2\n2 0 1\ndump\n", 1,
     ":4: error: pieces: cell 1,1 (NONE) takes no piece: write '.'\n"},
    {"ColourNotInPlay", "level levels/holes.txt\npieces\n0 1 2\n1 . 2\n2 0 5\ndump\n", 1,
     ":5: error: pieces: cell 2,2: colour 5 is not in play (COLOR LIMIT 4)\n"},
    {"NoGoalEntry", "level levels/holes.txt\npieces\n0 1 2\n1 . 2\ni0 0 1\ndump\n", 1,
     ":5: error: pieces: cell 0,2: the level has no goal entry 0\n"},
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter;
// without it the listing would show the struct's bytes.
void PrintTo(const RunError& e, std::ostream* os) {
    *os << e.name;
}

// Takes the folder and RunCli from the fixture and a row of the table from WithParamInterface, so
// each row runs as a test with its own name.
class CliRunErrorTest : public testing_support::CliTest,
                        public testing::WithParamInterface<RunError> {};

// The two level files are written for every row, whether its script plays them or not, so a row
// needs no set-up of its own. Both outputs are compared whole: an extra warning, a second error
// line or a stray dump fails the row.
TEST_P(CliRunErrorTest, FailsAtTheLineAtFault) {
    const RunError& e = GetParam();
    Write("levels/holes.txt", kHolesLevel);
    Write("levels/broken.txt", "MODE 0\nSIZE 3/3\nLIMIT 0/x\n");
    const std::string scn =
        e.script != nullptr ? Write("case.scn", e.script) : (dir_ / "none.scn").string();
    EXPECT_EQ(RunCli("run", {scn}), e.exitCode);
    std::string message = e.message;
    // The folder is known only at run time, so the table writes DIR for it. Three characters are
    // replaced and the slash after them stays.
    if (const std::size_t at = message.find("DIR/"); at != std::string::npos)
        message.replace(at, 3, dir_.string());
    EXPECT_EQ(err_.str(), scn + message);
    EXPECT_EQ(out_.str(), "") << "the run stops at the failing line";
}

// The row's name replaces the index in the test name, so a failing row can be picked out and run
// by itself.
INSTANTIATE_TEST_SUITE_P(Scripts, CliRunErrorTest, testing::ValuesIn(kRunErrors),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CliRunTest, CellCommandsBeforeAnyBoardSayThereIsNoBoard) {
    for (const char* command : {"tap 1,1", "press 0,0", "chain 0,0 1,0", "pieces\n0 1"}) {
        const std::string scn = Write("noboard.scn", std::string("start\n") + command + "\n");
        EXPECT_EQ(Run({scn}), 1) << command;
        EXPECT_EQ(err_.str().rfind(scn + ":2: error: ", 0), 0u) << err_.str();
        EXPECT_NE(err_.str().find("no board is built (level first)"), std::string::npos)
            << err_.str();
    }
}

// What a scenario says is quoted in its error lines, but a control byte in it is shown
// escaped: it can neither rewrite the terminal nor break the line.
TEST_F(CliRunTest, ErrorLinesNeverEchoControlBytes) {
    using namespace std::string_literals;
    // The text is a std::string because one case holds a zero byte, which would end a C string
    // early. `shown` is plain text with the escape spelt out: the single byte 0x1b is expected as
    // the four characters \x1b.
    struct Case {
        std::string text;
        const char* shown;
    };
    // Bytes written as \a and \r in the input come out in hex as well, as \x07 and \x0d. The
    // literal with the zero byte is split before the `b`, since a hex escape takes in every hex
    // digit that follows; the suffix holds for the joined literal and keeps its full length.
    const Case cases[] = {
        {"jump\x1b[2J\a\n", "unknown command 'jump\\x1b[2J\\x07'"},
        {"store Gems int 3\x7f\x0b\n", "bad int '3\\x7f\\x0b'"},
        {"start\npieces\n0 1\x08\n", ":3: error: bad piece '1\\x08'"},
        {"key a\x00"s
         "b\n",
         "unknown key 'a\\x00b'"},
        {"start\nlevel \"\x1b]0;owned\x07\r.txt\"\n", "\\x1b]0;owned\\x07\\x0d.txt"},
    };
    for (const Case& c : cases) {
        const std::string scn = Write("ctl.scn", c.text);
        EXPECT_EQ(Run({scn}), 1) << c.shown;
        const std::string e = err_.str();
        EXPECT_NE(e.find(c.shown), std::string::npos) << e;
        for (const char ch : e) {
            // Where char is signed, bytes from 0x80 up are negative and would fail the comparison
            // with 0x20; as unsigned they pass, and only control bytes and 0x7f are turned down.
            const auto byte = static_cast<unsigned char>(ch);
            EXPECT_TRUE((byte >= 0x20 && byte != 0x7f) || byte == '\n')
                << "raw byte " << int{byte} << " in " << e;
        }
        // The first line break is also the last character, so there is exactly one.
        EXPECT_EQ(e.find('\n'), e.size() - 1) << "one line: " << e;
    }
}

// With `--json` the summary is the last line of standard output even when the run fails, where the
// plain form leaves standard output empty. The line at fault and the message are then fields of
// it.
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

// The value is written in one run and required in another, so it can only have come through the
// file. The third run, without `--store`, shows that the scenario does not pass by itself.
TEST_F(CliRunTest, StoreOptionKeepsTheProfileOnDisk) {
    const std::string db = (dir_ / "profile.db").string();
    const std::string write = Write("write.scn", "store Gems int 12\n");
    ASSERT_EQ(Run({"--store", db, write}), 0) << err_.str();
    const std::string read = Write("read.scn", "require store:Gems.value == 12\n");
    EXPECT_EQ(Run({"--store", db, read}), 0) << err_.str();
    EXPECT_EQ(Run({read}), 1) << "without the file the profile starts empty";
}

// The limit is a single move, and the three 0 pieces in the bottom row are the chain that wins
// with it. Going back to the map is where the interstitial comes, and the video is then asked for
// through the life shop. The same script is run twice, so the difference between the two lists is
// due to `--ads off` alone.
TEST_F(CliRunTest, AdsOffKeepsInterstitialsAwayButNotVideos) {
    Write("levels/win.txt",
          "MODE 0\nSIZE 5/5\nLIMIT 0/1\nCOLOR LIMIT 4\nSTARS 30/60/300\nGETSTARS 1\n"
          "10 10 10 10 10\n10 10 10 10 10\n10 10 10 10 10\n10 10 10 10 10\n10 10 10 10 10\n");
    // Level 3 won with the default settings: an interstitial is due.
    const std::string scn = Write("win.scn",
                                  "online on\n"
                                  "ads video watch 5\n"
                                  "level levels/win.txt 3\n"
                                  "pieces\n"
                                  "1 2 3 1 2\n2 3 1 2 3\n3 1 2 3 1\n1 2 3 1 2\n0 0 0 3 1\n"
                                  "chain 0,4 1,4 2,4\n"
                                  "until state == Win\n"
                                  "click CanvasGlobal/MenuComplete/Image/Next\n"
                                  "require state == Map\n"
                                  "invoke CanvasGlobal/LiveShop ShowAds\n"
                                  "dump ads\n");
    ASSERT_EQ(Run({scn}), 0) << err_.str();
    // The order counts: a rewarded ad is loaded early on, and another is loaded after the first
    // has been shown.
    const std::vector<std::string> shown = {"CreateAndLoadRewardedAd", "LoadInterstitial",
                                            "ShowInterstitial", "ShowRewardedAd",
                                            "CreateAndLoadRewardedAd"};
    // Reads the dump of the latest run, its first output line, so it has to be called after each
    // run. A line that does not parse gives an empty list, which matches neither expectation.
    auto asked = [this] {
        std::vector<std::string> ops;
        const std::optional<Json> dump = ParseJson(OutLines().at(0));
        if (dump)
            for (const Json& op : (*dump)["asked"]) ops.push_back(op["op"]);
        return ops;
    };
    EXPECT_EQ(asked(), shown);

    ASSERT_EQ(Run({"--ads", "off", scn}), 0) << err_.str();
    // Not even the loading of an interstitial is asked for, while the rewarded ad is loaded, shown
    // and loaded again as before.
    EXPECT_EQ(asked(), (std::vector<std::string>{"CreateAndLoadRewardedAd", "ShowRewardedAd",
                                                 "CreateAndLoadRewardedAd"}));
}

// The chain takes the three 0 pieces of column 0. The first dump catches the board while the move
// is still being carried out, the second after `settle` has let it come to rest; the third line is
// the summary.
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
    // During the move further dragging is blocked, and the move is already paid for: 4 left of 5.
    EXPECT_TRUE((*during)["dragBlocked"].get<bool>());
    EXPECT_EQ((*during)["Limit"].get<int64_t>(), 4);
    EXPECT_FALSE((*after)["dragBlocked"].get<bool>());
    EXPECT_GT((*after)["frame"].get<int64_t>(), (*during)["frame"].get<int64_t>());
    // Cells are indexed by row, then column. The hole in the middle has to stay empty while pieces
    // come in elsewhere.
    EXPECT_EQ((*after)["cells"][1][1]["type"].get<std::string>(), "NONE");
    EXPECT_TRUE((*after)["cells"][1][1]["item"].is_null());
    // The chain emptied this whole column, so an item in each of its rows must have arrived since.
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE((*after)["cells"][row][0]["item"].is_null())
            << "column 0 refilled, row " << row;
    }
}

}  // namespace
}  // namespace bloom
