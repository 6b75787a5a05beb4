#pragma once
// Looks at a level that loaded for signs that it cannot be won or was not meant that way:
// the level checker's warnings. A warning never stops a level from being played.

#include <string>
#include <vector>

#include "level/level_data.h"
#include "level/level_loader.h"

namespace bloom {

struct LevelWarning {
    int line = 0;  // the line behind the value; 0 when it came from an earlier file
    std::string text;
};

/// The warnings for `data` as just loaded; `info` is what the read of its file saw.
std::vector<LevelWarning> CheckLevel(const LevelData& data, const LoadInfo& info);

/// "FILE:LINE: warning: TEXT", the form the tools print.
std::string FormatWarning(const std::string& file, const LevelWarning& warning);

}  // namespace bloom
