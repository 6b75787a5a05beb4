#pragma once
// bloomchain-cli: the headless tool for level makers (check, replay, measure).
// Exit status everywhere: 0 success, 1 a level or scenario failed, 2 wrong usage.

#include <charconv>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "level/level_data.h"
#include "level/level_loader.h"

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

/// `report [--plays N] [--seed S] [--jobs J] [--svg FILE] [--pacing FILE] [--check] FILE...`
int Report(const Args& args, std::ostream& out, std::ostream& err);

/// Parses the whole of `text` as a decimal number.
template <class T>
bool ParseNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

/// Reads `path` into a fresh `data` as the game loads a level file; the error if it fails.
std::optional<LoadError> ReadLevelFile(const std::string& path, LevelData& data);

}  // namespace bloom::cli
