// Level and scenario paths that are no readable file of a sane size, through `levels` and
// `run` alike: an error line naming the file, exit 1, and never a hang or a crash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/cli_fixture.h"

namespace bloom {
namespace {

struct DamagedPath {
    const char* name;
    // Makes the path in `dir`, sized for a level (or for a scenario); returns it.
    std::string (*make)(const std::string& dir, bool scenario);
    int exitCode;        // of `levels PATH`, `run PATH` and `run` with `level PATH` alike
    const char* reason;  // a part of the error (or warning) line
    // Why the row cannot be made here (e.g. permissions do not hold for root), or null.
    const char* (*unavailable)() = nullptr;
};

const char* UnlessRoot() {
    return geteuid() == 0 ? "root reads every file whatever its permissions" : nullptr;
}

const char* UnlessProcMounted() {
    struct stat st {};
    return stat("/proc/self/mem", &st) == 0 ? nullptr : "no /proc/self/mem here";
}

void PrintTo(const DamagedPath& p, std::ostream* os) {
    *os << p.name;
}

std::string Filled(const std::string& path, std::size_t bytes, const std::string& line) {
    std::ofstream out(path, std::ios::binary);
    for (std::size_t n = 0; n < bytes; n += line.size()) out << line;
    return path;
}

const DamagedPath kDamagedPaths[] = {
    {"Directory",
     [](const std::string& dir, bool) {
         const std::string path = dir + "/folder.txt";
         std::filesystem::create_directory(path);
         return path;
     },
     1, ":0: error: is a directory"},
    {"Device", [](const std::string&, bool) { return std::string("/dev/null"); }, 1,
     ":0: error: is not a regular file"},
    {"EndlessDevice", [](const std::string&, bool) { return std::string("/dev/zero"); }, 1,
     ":0: error: is not a regular file"},
    {"Unreadable",
     [](const std::string& dir, bool scenario) {
         const std::string path = Filled(dir + (scenario ? "/locked.scn" : "/locked.txt"), 7,
                                         scenario ? "start\n" : "MODE 0\n");
         chmod(path.c_str(), 0);
         return path;
     },
     1, ":0: error: cannot read the file (Permission denied)", UnlessRoot},
    // A file that opens but fails as it is read: the memory of the reading process, whose
    // first page is never mapped.
    {"ReadError", [](const std::string&, bool) { return std::string("/proc/self/mem"); }, 1,
     ":0: error: cannot read the file (Input/output error)", UnlessProcMounted},
    {"Pipe",
     [](const std::string& dir, bool) {
         const std::string path = dir + "/pipe.txt";
         mkfifo(path.c_str(), 0600);
         return path;
     },
     1, ":0: error: is not a regular file"},
    {"Oversize",
     [](const std::string& dir, bool scenario) {
         // One byte past the cap; every line of it would be fine.
         return scenario ? Filled(dir + "/big.scn", (16u << 20) + 1, "# a comment line\n")
                         : Filled(dir + "/big.txt", (1u << 20) + 1, "MODE 0\n");
     },
     1, ":0: error: is larger than"},
    {"Empty", [](const std::string& dir, bool) { return Filled(dir + "/empty.txt", 0, "x"); }, 0,
     ""},
};

class DamagedInputTest : public testing_support::CliTest,
                         public testing::WithParamInterface<DamagedPath> {};

TEST_P(DamagedInputTest, FailsWithTheFileNamedThroughLevelsAndRun) {
    const DamagedPath& p = GetParam();
    if (p.unavailable != nullptr)
        if (const char* why = p.unavailable()) GTEST_SKIP() << why;
    const std::string dir = dir_.string();

    const std::string level = p.make(dir, false);
    EXPECT_EQ(RunCli("levels", {level}), p.exitCode) << err_.str();
    if (p.exitCode != 0) {
        EXPECT_EQ(err_.str().rfind(level + p.reason, 0), 0u) << err_.str();
    } else {
        // An empty level loads, with the previous values; it is worth a warning.
        EXPECT_NE(err_.str().find(level + ":0: warning: the file sets nothing"), std::string::npos)
            << err_.str();
        EXPECT_EQ(RunCli("levels", {"--strict", level}), 1);
    }

    const std::string scenario = p.make(dir, true);
    EXPECT_EQ(RunCli("run", {scenario}), p.exitCode) << err_.str();
    if (p.exitCode != 0) {
        EXPECT_EQ(err_.str().rfind(scenario + p.reason, 0), 0u) << err_.str();
    } else {
        EXPECT_NE(out_.str().find("ok: 0 commands"), std::string::npos) << out_.str();
    }

    // The same path as the level a scenario plays: the run fails at that line.
    const std::string script = Write("play.scn", "start\nlevel " + level + "\n");
    const int played = RunCli("run", {script});
    if (p.exitCode != 0) {
        EXPECT_EQ(played, 1);
        EXPECT_EQ(err_.str().rfind(script + ":2: error: ", 0), 0u) << err_.str();
        const std::string reason = std::string(p.reason).substr(std::string(":0: error: ").size());
        EXPECT_NE(err_.str().find(reason), std::string::npos) << err_.str();
    } else {
        EXPECT_EQ(played, 0) << err_.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, DamagedInputTest, testing::ValuesIn(kDamagedPaths),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace bloom
