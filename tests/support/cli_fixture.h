#pragma once
// A fixture for the command line's tests: a folder of its own for the files a test writes
// (TempDirTest), one `bloomchain-cli COMMAND ...` run at a time with what it printed kept.

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "session/json.h"
#include "support/temp_dir.h"

namespace bloom::testing_support {

class CliTest : public TempDirTest {
  protected:
    /// Runs `bloomchain-cli command args...` and returns its exit status.
    int RunCli(const std::string& command, cli::Args args) {
        out_.str("");
        err_.str("");
        args.insert(args.begin(), command);
        return cli::Main(args, out_, err_);
    }

    /// The lines the last run printed on standard output.
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out_.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    /// Those lines read as JSON; a line that is not JSON fails the test.
    std::vector<Json> JsonLines() const {
        std::vector<Json> docs;
        for (const std::string& line : OutLines()) {
            std::string error;
            std::optional<Json> doc = ParseJson(line, &error);
            EXPECT_TRUE(doc) << error << ": " << line;
            if (doc) docs.push_back(std::move(*doc));
        }
        return docs;
    }

    std::ostringstream out_;
    std::ostringstream err_;
};

}  // namespace bloom::testing_support
