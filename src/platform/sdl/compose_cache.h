#pragma once
// The keyboard's compose table, kept parsed between starts.
//
// When SDL opens the X input method, libX11 reads the locale's compose table (thousands of
// lines, character by character): about two-fifths of SDL's start. libX11 keeps a parsed
// copy, but only in a folder that already exists (`XCOMPOSECACHE`, else
// `~/.compose-cache`), and none does on most desktops. The game names a folder of its own
// in the user's cache, so every start after the first maps the parsed table instead.

#include <functional>
#include <string>

namespace bloom::sdl {

/// The folder to hand libX11 for its compose cache, or "" where the player already has one
/// (`XCOMPOSECACHE` set, or `~/.compose-cache` there) or no home is known. `getenv` reads
/// the environment; `isFolder` tells whether a path is a folder. Pure, for testing.
std::string ComposeCacheFolder(const std::function<const char*(const char*)>& getenv,
                               const std::function<bool(const std::string&)>& isFolder);

/// Creates that folder and sets `XCOMPOSECACHE` to it, before SDL starts (and before any
/// other thread runs, as it changes the environment). Does nothing for root (libX11
/// keeps no parsed table for it), where the folder cannot be made, or off X11 desktops.
void KeepComposeTable();

}  // namespace bloom::sdl
