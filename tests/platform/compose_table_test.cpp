// What the game hands libX11 for the compose table: a folder of its own to keep the parsed
// table in, only where the player has not chosen a place already and never from a relative
// path; for root an empty table, unless root chose one. The programs it opens get the
// environment it was started with, and their arguments as they stand.

#include "platform/sdl/compose_table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "platform/sdl/launch.h"
#include "support/temp_dir.h"

namespace bloom::sdl {
namespace {

TEST(ComposeTable, PlanFollowsTheUserAndTheEnvironment) {
    struct Case {
        bool root;
        std::map<std::string, std::string> env;
        std::set<std::string> there;
        std::string folder;
        bool empty;
    };
    const Case cases[] = {
        {false, {{"HOME", "/home/ann"}}, {}, "/home/ann/.cache/bloomchain/compose", false},
        {false,
         {{"HOME", "/home/ann"}, {"XDG_CACHE_HOME", "/var/ann"}},
         {},
         "/var/ann/bloomchain/compose",
         false},
        // A relative cache folder would depend on where the game was started.
        {false,
         {{"HOME", "/home/ann"}, {"XDG_CACHE_HOME", "cache"}},
         {},
         "/home/ann/.cache/bloomchain/compose",
         false},
        // The player's own choices stand.
        {false, {{"HOME", "/home/ann"}, {"XCOMPOSECACHE", "/tmp/mine"}}, {}, "", false},
        {false, {{"HOME", "/home/ann"}}, {"/home/ann/.compose-cache"}, "", false},
        // No home, or none that can be used.
        {false, {}, {}, "", false},
        {false, {{"HOME", "ann"}}, {}, "", false},
        {false,
         {{"XDG_CACHE_HOME", "/var/cache/ann"}},
         {},
         "/var/cache/ann/bloomchain/compose",
         false},
        // Root: no cache (libX11 would not use it), an empty table unless root chose one.
        {true, {{"HOME", "/root"}}, {}, "", true},
        {true, {}, {}, "", true},
        {true, {{"HOME", "/root"}, {"XCOMPOSEFILE", "/etc/mine"}}, {}, "", false},
        {true, {{"HOME", "/root"}}, {"/root/.XCompose"}, "", false},
        {true, {{"HOME", "/root"}, {"XCOMPOSEFILE", ""}}, {}, "", true},
    };
    for (const Case& c : cases) {
        const ComposePlan got = PlanComposeTable(
            c.root,
            [&](const char* name) -> const char* {
                auto it = c.env.find(name);
                return it == c.env.end() ? nullptr : it->second.c_str();
            },
            [&](const std::string& path) { return c.there.count(path) > 0; });
        const std::string who = (c.root ? "root, " : "") +
                                (c.env.count("HOME") ? c.env.at("HOME") : std::string("no home"));
        EXPECT_EQ(got.cacheFolder, c.folder) << who;
        EXPECT_EQ(got.emptyTable, c.empty) << who;
    }
}

TEST(ComposeTable, ProgramsOpenedGetTheStartingEnvironment) {
    struct Case {
        std::vector<std::string> now;
        std::optional<std::string> started;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        // The game set it where root had none: the program gets none.
        {{"HOME=/home/ann", "XCOMPOSEFILE=/dev/null", "LANG=C.UTF-8"},
         std::nullopt,
         {"HOME=/home/ann", "LANG=C.UTF-8"}},
        // The table it started with comes back.
        {{"XCOMPOSEFILE=/dev/null", "HOME=/home/ann"},
         "/home/ann/.XCompose",
         {"HOME=/home/ann", "XCOMPOSEFILE=/home/ann/.XCompose"}},
        // Set but empty is still set.
        {{"XCOMPOSEFILE=/dev/null"}, "", {"XCOMPOSEFILE="}},
        // Names that only begin alike are other variables.
        {{"XCOMPOSEFILES=a", "XCOMPOSEFILE", "XCOMPOSECACHE=/c"},
         std::nullopt,
         {"XCOMPOSEFILES=a", "XCOMPOSEFILE", "XCOMPOSECACHE=/c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartingEnvironment(c.now, c.started), c.want)
            << (c.now.empty() ? "" : c.now.front());
    }
}

#if defined(__linux__) && !defined(__ANDROID__)
// Waits (up to ten seconds: a slow machine, not a speed figure) for the started program
// to have written `path`.
std::string ReadWhenWritten(const std::filesystem::path& path) {
    const std::filesystem::path done = path.string() + ".done";
    for (int i = 0; i < 1000 && !std::filesystem::exists(done); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Launch, PassesArgumentsAndEnvironmentAsTheyStand) {
    testing_support::TempDir dir;
    const std::filesystem::path out = dir.Path() / "out";
    // An argument a shell would split, expand or run, which the program must get whole.
    const std::string link = "https://example.org/a b?c=$HOME&d=`true`;e";
    std::string error;
    ASSERT_TRUE(Launch("sh",
                       {"-c",
                        "printf '%s|%s|%s' \"$1\" \"$XCOMPOSEFILE\" \"${HOME-none}\" > \"$2\"; "
                        ": > \"$2.done\"",
                        "sh", link, out.string()},
                       {"PATH=/usr/bin:/bin", "XCOMPOSEFILE=/home/ann/.XCompose"}, error))
        << error;
    EXPECT_EQ(ReadWhenWritten(out), link + "|/home/ann/.XCompose|none");
}

TEST(Launch, SaysWhenTheProgramCannotStart) {
    std::string error;
    EXPECT_FALSE(Launch("bloomchain-no-such-program", {}, {"PATH=/usr/bin:/bin"}, error));
    EXPECT_NE(error.find("bloomchain-no-such-program"), std::string::npos) << error;
}
#endif

}  // namespace
}  // namespace bloom::sdl
