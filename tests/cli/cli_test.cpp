// What every command answers to wrong usage (exit status 2, the reason and the usage on
// standard error, nothing on standard output) and to --help.

#include <gtest/gtest.h>

#include "support/cli_fixture.h"

namespace bloom {
namespace {

// Adds nothing to CliTest but a suite name; Write and the captured streams out_ and err_ are
// inherited.
class CliUsage : public testing_support::CliTest {};

TEST_F(CliUsage, EveryCommandRefusesWrongUsageWithItsReason) {
    // Rows that pass this path point at a file that exists, so their refusal cannot come from a
    // missing file.
    const std::string level =
        Write("u.txt",
              "MODE 0\nSIZE 5/5\nLIMIT 0/2\nCOLOR LIMIT 4\nSTARS 10/20/30\nGETSTARS 1\n"
              "10 10 10 10 10\n10 10 10 10 10\n10 10 10 10 10\n10 10 10 10 10\n10 10 10 10 10\n");
    struct Case {
        cli::Args args;  // the command first
        int status;
        std::string says;  // on standard error for status 2, on standard output for 0
    };
    // An empty command line and a bare --help expect the same usage text; what differs is the
    // status, 2 against 0, and with it the stream searched.
    const std::vector<Case> cases = {
        {{}, 2, "usage: bloomchain-cli <command>"},
        {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
        {{"--help"}, 0, "usage: bloomchain-cli <command>"},
        {{"run"}, 2, "no scenario given"},
        {{"run", "--fast", "a.scn"}, 2, "unknown option '--fast'"},
        {{"run", "a.scn", "b.scn"}, 2, "one scenario at a time"},
        {{"run", "--store"}, 2, "--store needs a file"},
        {{"run", "--ads", "maybe", "a.scn"}, 2, "--ads takes on or off"},
        {{"run", "--help"}, 0, "usage: bloomchain-cli run"},
        {{"levels"}, 2, "no level files given"},
        {{"levels", "--json"}, 2, "no level files given"},
        {{"levels", "--jsn", level}, 2, "unknown option '--jsn'"},
        {{"levels", "--help"}, 0, "FILE: ok: GOAL"},
        {{"autoplay"}, 2, "no level files"},
        {{"autoplay", "--plays", "0", level}, 2, "--plays"},
        {{"autoplay", "--plays", "many", level}, 2, "--plays"},
        {{"autoplay", "--plays"}, 2, "--plays needs a value"},
        {{"autoplay", "--seed", "-1", level}, 2, "--seed"},
        {{"autoplay", "--policy", "smart", level}, 2, "unknown policy 'smart'"},
        {{"autoplay", "--level", "0", level}, 2, "--level"},
        {{"autoplay", "--fps", "1000", level}, 2, "--fps"},
        {{"autoplay", "--jobs", "0", level}, 2, "--jobs"},
        {{"autoplay", "--fast", level}, 2, "unknown option '--fast'"},
        {{"autoplay", "--help"}, 0, "greedy"},
        {{"report"}, 2, "no level files given"},
        {{"report", "--plays", "0", level}, 2, "--plays takes a whole number of 1 or more"},
        {{"report", "--jobs", "0", level}, 2, "--jobs"},
        {{"report", "--svg"}, 2, "--svg needs a value"},
        {{"report", "--x", level}, 2, "unknown option '--x'"},
    };
    for (const Case& c : cases) {
        // Names the failing row in the messages: for run --store it reads " run --store", and for
        // the empty command line it stays empty.
        std::string what;
        for (const std::string& a : c.args) what += " " + a;
        // The rows share both streams, so text left by an earlier row could satisfy the search of
        // a later one.
        out_.str("");
        err_.str("");
        EXPECT_EQ(cli::Main(c.args, out_, err_), c.status) << what;
        const std::string& text = c.status == 0 ? out_.str() : err_.str();
        EXPECT_NE(text.find(c.says), std::string::npos) << what << ": " << text;
        // Only rows with something after the command are held to the usage of that command. The
        // size test also keeps args[0] from being read on the empty row, and passes over
        // 'frobnicate', which is no command and has no usage of its own.
        if (c.status == 2 && c.args.size() > 1) {
            EXPECT_NE(err_.str().find("usage: bloomchain-cli " + c.args[0]), std::string::npos)
                << what;
            EXPECT_TRUE(out_.str().empty()) << what;
        }
    }
}

}  // namespace
}  // namespace bloom
