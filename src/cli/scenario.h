#pragma once
// Scenario files of `bloomchain-cli run`: one command per line, `#` starts a comment.
// The whole file is parsed before anything runs, so a typo on the last line fails the run
// before any frame is stepped. What depends on the running game (a cell outside the board,
// the number of rows of a `pieces` grid) is checked when the command runs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/scenario_require.h"
#include "engine/device.h"
#include "engine/input.h"
#include "engine/store.h"
#include "session/pieces.h"

namespace bloom::scenario {

/// Largest scenario file read: room for hours of scripted play.
inline constexpr std::size_t kMaxScenarioFileBytes = 16u << 20;

struct PiecesRow {
    int line = 0;
    std::vector<PieceToken> tokens;
};

struct Seed {
    uint64_t value;
};
struct Screen {
    int width, height;
};
struct StoreWrite {
    std::string key;
    engine::StoreValue value;
};
struct Start {};
struct Level {
    std::string file;  // resolved against the scenario's folder
    int number = 1;
    /// `level` presses Play and runs until Playing; `choose` stops at the open dialog.
    bool play = true;
};
struct Pieces {
    std::vector<PiecesRow> rows;
};
struct Press {
    Cell cell;
};
struct Drag {
    Cell cell;
};
struct Release {};
struct Chain {
    std::vector<Cell> cells;
};
struct Tap {
    Cell cell;
};
/// Taps the map's button of level `number` with the pointer.
struct MapTap {
    int number = 1;
};
/// Drags the pointer between two screen points (pixels), in steps of one frame.
struct MapDrag {
    Cell from, to;
};
/// Mouse wheel steps, positive away from the player.
struct Wheel {
    int steps = 0;
};
struct Settle {};
struct Wait {
    double seconds;
};
struct KeyPress {
    engine::Key key;
};
struct Click {
    std::string path;
};
struct Invoke {
    std::string path;  // an object path, or "@Class" for the first object with that component
    std::string operation;
    std::vector<std::string> args;
};
struct ClockChange {
    bool absolute = false;
    int64_t seconds = 0;         // forward, when not absolute
    engine::LocalDateTime at{};  // when absolute
};
struct Online {
    bool on;
};
struct Account {
    bool signUp = false;
    std::string name, password;
};
struct Sync {};
/// The scripted online profile: a value, a level result, refusing logins, a player one may
/// invite, or a leaderboard row.
struct Cloud {
    enum class Kind { Value, Level, Refuse, Invitable, Board } kind = Kind::Value;
    std::string key, value;
    int level = 0, stars = 0, score = 0, avatar = 0;
};
/// The remote-settings service delivers `value` under `key`.
struct Remote {
    std::string key, value;
};
/// The remote settings come from this file from now on (read at once, or as the game starts).
struct SettingsFile {
    std::string file;
};
/// How the scripted ad network answers from now on.
struct AdsInterstitial {
    bool fill;
};
struct AdsVideo {
    enum class Mode { Watch, Skip, None } mode;
    int amount = 0;  // what a video watched to the end pays
};
struct Pause {};
struct Resume {};
struct Restart {
    int64_t seconds = 0;
};
struct Dump {
    std::string what;  // state, store, events, ui, device
};
struct Require {
    RequireExpr expr;
};
/// Steps frames until the expression holds (at most kUntilLimit seconds of game time).
struct Until {
    RequireExpr expr;
};

using Action =
    std::variant<Seed, Screen, StoreWrite, Start, Level, Pieces, Press, Drag, Release, Chain, Tap,
                 MapTap, MapDrag, Wheel, Settle, Wait, KeyPress, Click, Invoke, ClockChange, Online,
                 Account, Sync, Cloud, Remote, SettingsFile, AdsInterstitial, AdsVideo, Pause,
                 Resume, Restart, Dump, Require, Until>;

struct Command {
    int line = 0;      // 1-based line of the command word
    std::string text;  // the line without its comment, for messages
    Action action;
};

struct ParseError {
    int line = 0;
    std::string message;
};

struct Script {
    std::vector<Command> commands;
};

/// Parses a whole scenario. `baseDir` is the folder file arguments are relative to.
/// On failure: the first bad line and why.
[[nodiscard]] std::variant<Script, ParseError> Parse(std::string_view text,
                                                     const std::string& baseDir);

}  // namespace bloom::scenario
