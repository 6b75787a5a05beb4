#pragma once
// bloomchain-cli: the headless tool for level makers (check, replay, measure).
// Exit status everywhere: 0 success, 1 a level or scenario failed, 2 wrong usage.

#include <ostream>
#include <string>
#include <vector>

namespace bloom::cli {

using Args = std::vector<std::string>;

/// Dispatches `bloomchain-cli <command> ...`; also --help and --version.
int Main(const Args& args, std::ostream& out, std::ostream& err);

/// `levels [--json] FILE...`
int Levels(const Args& args, std::ostream& out, std::ostream& err);

/// `run [--json] [--store FILE] SCENARIO`
int Run(const Args& args, std::ostream& out, std::ostream& err);

/// `autoplay [--plays N] [--seed S] [--policy NAME] [--level N] [--fps F] [--json] FILE...`
int Autoplay(const Args& args, std::ostream& out, std::ostream& err);

}  // namespace bloom::cli
