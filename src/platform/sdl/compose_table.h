#pragma once
// The keyboard's compose table, which SDL's start would otherwise parse every time.
//
// When SDL opens the X input method, libX11 reads the locale's compose table (thousands of
// lines, character by character: about half of SDL's start), which turns key sequences
// such as a dead accent and a letter into the characters typed in the sign-in fields.
// libX11 keeps a parsed copy, but only in a folder that already exists (`XCOMPOSECACHE`,
// else `~/.compose-cache`), and none does on most desktops: the game names a folder of its
// own in the user's cache, so every start after the first maps the parsed table instead.
// For root libX11 keeps no copy at all; there the game reads an empty table, unless root
// chose one (`XCOMPOSEFILE`, `~/.XCompose`): typing works, without those key sequences.
// The programs the game opens get the environment it was started with.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bloom::sdl {

/// What to hand libX11 before SDL starts.
struct ComposePlan {
    std::string cacheFolder;  // where to keep the parsed table (made first), or ""
    bool emptyTable = false;  // read an empty table instead of the locale's
};

/// The plan for a user (`root` or not) whose environment `getenv` reads; `exists` tells
/// whether a path is there (a folder or a file). Pure, for testing.
ComposePlan PlanComposeTable(bool root, const std::function<const char*(const char*)>& getenv,
                             const std::function<bool(const std::string&)>& exists);

/// Carries the plan out: makes the folder and sets `XCOMPOSECACHE`, or sets `XCOMPOSEFILE`
/// to /dev/null. Call it before SDL starts and before any other thread runs, as it changes
/// the environment. Does nothing off Linux desktops, or where the folder cannot be made.
void PrepareComposeTable();

/// `environment` ("name=value" entries) as it was before `PrepareComposeTable` set an
/// empty table: its `XCOMPOSEFILE` given back the value it `started` with, or dropped if
/// it had none. Pure, for testing.
std::vector<std::string> StartingEnvironment(const std::vector<std::string>& environment,
                                             const std::optional<std::string>& started);

/// The process's environment as the game was started, for the programs it opens.
std::vector<std::string> StartingEnvironment();

}  // namespace bloom::sdl
