#pragma once
// The windowed game's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bloom::sdl {

struct GameOptions {
    int level = 1;  // level to start straight into
    bool levelGiven = false;
    uint64_t seed = 0;  // 0: seeded from the clock
    bool seedGiven = false;
    std::string storePath;     // empty: the profile in the user's data folder
    std::string settingsPath;  // remote settings from this JSON file; empty: the service's,
                               // or without one the defaults
    bool adsOff = false;       // --ads off: a player who paid for no interstitials
    int adFailEvery = 0;       // the stand-in ad network fails every n-th load; 0: none
    std::string serverUrl;     // bloomchain-server ("http://HOST:PORT"); empty: offline
    std::string levelFile;     // play this file as level `level` instead of the shipped one
    std::string piecesFile;
    std::string dumpStatePath;
    std::string stateFilePath;  // kept up to date while the game runs, for scripts
    int windowWidth = 540, windowHeight = 960;
    bool windowGiven = false;  // --window: else the size the window had when last closed
    bool fullscreen = false;
    int benchFrames = 0;     // 0: play until the window closes
    bool benchIdle = false;  // the benchmark leaves the board alone (idle frames)
    /// "auto": the GPU's renderer where the machine has one, else SDL's software renderer;
    /// "gpu" or "software" forces one.
    std::string renderer = "auto";
    bool online = false;
    bool map = false;        // open on the map rather than straight into a level
    bool demo = false;       // the renderer's own test scene instead of the game
    bool developer = false;  // the level makers' keyboard shortcuts
    bool help = false;
};

struct ParsedOptions {
    GameOptions options;
    std::string error;  // empty when the command line was understood
};

ParsedOptions ParseGameOptions(const std::vector<std::string>& args);
std::string GameUsage();

/// Parses "WxH" (e.g. "540x960"); false on anything else or on a non-positive side.
bool ParseSize(const std::string& text, int& width, int& height);

}  // namespace bloom::sdl
