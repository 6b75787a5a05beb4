// The command line, the sound manifest and the pieces file: what the player or a script
// writes, read with checks.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/sdl/game_options.h"
#include "platform/sdl/pieces_file.h"
#include "platform/sdl/sound_manifest.h"

namespace bloom::sdl {
namespace {

// Three readers of outside text are checked here: the command line, the sound manifest and the
// grid of pieces. Each hands back its result together with its complaints. The options and the
// grid carry one error string, empty on success, while the manifest collects a list of problems
// and keeps the lines it could use. Tests of good input therefore check the complaint before the
// values, and tests of bad input look for the place named in it.
TEST(GameOptions, ReadsEveryOption) {
    auto r = ParseGameOptions({"--level",
                               "7",
                               "--seed",
                               "42",
                               "--store",
                               "p.db",
                               "--pieces",
                               "g.txt",
                               "--level-file",
                               "l.txt",
                               "--dump-state-on-exit",
                               "s.json",
                               "--window",
                               "720x1280",
                               "--fullscreen",
                               "--bench-frames",
                               "300",
                               "--bench-idle",
                               "--renderer",
                               "software",
                               "--online",
                               "--settings",
                               "r.json",
                               "--ads",
                               "off",
                               "--ad-fail-every",
                               "3",
                               "--dev"});
    ASSERT_EQ(r.error, "");
    const GameOptions& o = r.options;
    EXPECT_EQ(o.level, 7);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_TRUE(o.seedGiven);
    EXPECT_TRUE(o.levelGiven);
    EXPECT_EQ(o.storePath, "p.db");
    EXPECT_EQ(o.piecesFile, "g.txt");
    EXPECT_EQ(o.levelFile, "l.txt");
    EXPECT_EQ(o.dumpStatePath, "s.json");
    EXPECT_EQ(o.windowWidth, 720);
    EXPECT_EQ(o.windowHeight, 1280);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.benchFrames, 300);
    EXPECT_TRUE(o.benchIdle);
    EXPECT_EQ(o.renderer, "software");
    EXPECT_TRUE(o.online);
    EXPECT_EQ(o.settingsPath, "r.json");
    EXPECT_TRUE(o.adsOff);
    EXPECT_EQ(o.adFailEvery, 3);
    EXPECT_TRUE(o.developer);
    EXPECT_TRUE(o.windowGiven);
}

TEST(GameOptions, DefaultsArePortraitLevelOneOffline) {
    auto r = ParseGameOptions({});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.level, 1);
    EXPECT_EQ(r.options.windowWidth, 540);
    EXPECT_EQ(r.options.windowHeight, 960);
    EXPECT_FALSE(r.options.online);
    EXPECT_FALSE(r.options.developer);
    EXPECT_FALSE(r.options.windowGiven);
    EXPECT_FALSE(r.options.seedGiven);
    // The level is 1 here without being asked for, so the value alone cannot tell a default from
    // an explicit "--level 1"; this flag can.
    EXPECT_FALSE(r.options.levelGiven);
    EXPECT_EQ(r.options.renderer, "auto");
    EXPECT_FALSE(r.options.adsOff);
    EXPECT_EQ(r.options.adFailEvery, 0);
}

TEST(GameOptions, RejectsWhatItCannotUse) {
    // The cases cover a missing value, a number out of range, trailing characters ("3x" must not
    // pass as 3), a size without both parts, a word outside the accepted set and an unknown
    // option.
    const std::vector<std::vector<std::string>> bad = {
        {"--level"},
        {"--level", "0"},
        {"--level", "3x"},
        {"--seed", "-1"},
        {"--window", "540"},
        {"--window", "0x960"},
        {"--window", "ax9"},
        {"--bench-frames", "0"},
        {"--frobnicate"},
        {"--store"},
        {"--settings"},
        {"--renderer", "gl"},
        {"--ads", "maybe"},
        {"--ads"},
        {"--ad-fail-every", "0"},
    };
    for (const auto& args : bad) {
        auto r = ParseGameOptions(args);
        // Some cases hold only the option, so the second argument is printed only when there is
        // one.
        EXPECT_NE(r.error, "") << args[0] << (args.size() > 1 ? " " + args[1] : "");
    }
}

TEST(SoundManifest, MapsClipNamesToFilesAndReportsBadLines) {
    // Tabs alone separate the fields, so a clip name may contain a space. The fourth line also has
    // a third field and a carriage return, and neither may end up in the file name.
    std::istringstream in(
        "# clip<TAB>file\n"
        "\n"
        "click\tclick.wav\n"
        "sfx Excellent\tsfx_Excellent.wav\tpraise\r\n"
        "no tab here\n"
        "escape\t../secret.wav\n"
        "music_map\tmusic_map.ogg\n");
    SoundManifest m = SoundManifest::Parse(in);
    EXPECT_EQ(m.FileFor("click"), "click.wav");
    EXPECT_EQ(m.FileFor("sfx Excellent"), "sfx_Excellent.wav");
    EXPECT_EQ(m.FileFor("music_map"), "music_map.ogg");
    // A refused line leaves no entry, so its clip looks the same as one that was never listed: an
    // empty name.
    EXPECT_EQ(m.FileFor("escape"), "");
    EXPECT_EQ(m.FileFor("missing"), "");
    ASSERT_EQ(m.problems.size(), 2u);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    // Comments and blank lines count in the numbering, which makes the line without a tab number 5
    // and the path that climbs out of the folder number 6.
    EXPECT_EQ(m.problems[0].rfind("line 5:", 0), 0u) << m.problems[0];
    EXPECT_EQ(m.problems[1].rfind("line 6:", 0), 0u) << m.problems[1];
}

TEST(SoundManifest, TheShippedManifestNamesFilesThatExist) {
    const std::string dir = std::string(BLOOM_SOURCE_DIR) + "/assets/sounds";
    SoundManifest m = SoundManifest::Load(dir + "/manifest.txt");
    // Only a manifest that yields problems and no entries at all skips the test; one with some
    // good lines goes on and fails on its problems.
    if (!m.problems.empty() && m.files.empty()) GTEST_SKIP() << "no sounds yet";
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(m.problems.empty()) << m.problems.front();
    for (const auto& [clip, file] : m.files) {
        std::ifstream f(dir + "/" + file);
        EXPECT_TRUE(f.good()) << clip << " -> " << file;
    }
}

TEST(PiecesGrid, ReadsTheScenarioTokens) {
    PiecesGrid g = ParsePiecesGrid(
        "pieces\n"
        "# the first board\n"
        "0 0 v3 .\n"
        "\n"
        "i0 b2:7 h1 5  # trailing remark\n");
    ASSERT_EQ(g.error, "");
    // The "pieces" heading, the comment and the blank line make no rows.
    ASSERT_EQ(g.rows.size(), 2u);
    ASSERT_EQ(g.rows[0].size(), 4u);
    using K = scenario::PieceToken::Kind;
    EXPECT_EQ(g.rows[0][2].kind, K::Vertical);
    EXPECT_EQ(g.rows[0][2].color, 3);
    // A dot still takes up a cell, which keeps the row at four columns.
    EXPECT_EQ(g.rows[0][3].kind, K::None);
    EXPECT_EQ(g.rows[1][0].kind, K::Ingredient);
    EXPECT_EQ(g.rows[1][1].kind, K::Bomb);
    // In "b2:7" the number after the colon is the timer.
    EXPECT_EQ(g.rows[1][1].timer, 7);
    EXPECT_EQ(g.rows[1][3].kind, K::Plain);
    // A bare number is a plain piece of that colour; the remark after it is dropped.
    EXPECT_EQ(g.rows[1][3].color, 5);
}

TEST(PiecesGrid, NamesTheLineOfABadTokenOrARaggedRow) {
    EXPECT_EQ(ParsePiecesGrid("0 1\n1 x\n").error.rfind("line 2:", 0), 0u);
    EXPECT_EQ(ParsePiecesGrid("0 1 2\n\n1 2\n").error.rfind("line 3:", 0), 0u);
    // Text without a single row is an error too, not an empty grid.
    EXPECT_NE(ParsePiecesGrid("# nothing\n").error, "");
}

// A pieces file comes from outside like a level: folders and devices are refused with the
// reason, never read (a device such as /dev/zero would never end).
TEST(PiecesGrid, RefusesWhatIsNoFile) {
    for (const char* path : {"no/such/file.txt", ".", "/dev/zero"}) {
        const PiecesGrid g = LoadPiecesGrid(path);
        EXPECT_TRUE(g.rows.empty()) << path;
        EXPECT_EQ(g.error.rfind(std::string("cannot read ") + path + ": ", 0), 0u)
            << path << ": " << g.error;
    }
}

}  // namespace
}  // namespace bloom::sdl
