#pragma once
// The windowed game: opens the window, hosts the game's world, runs the frame loop on real
// time and quits cleanly (window closed, the game's quit, SIGTERM or SIGINT), writing the
// state dump and flushing the profile on the way out.

#include <iosfwd>

#include "platform/sdl/game_options.h"

namespace bloom::sdl {

/// Runs the game until it quits; the process exit status.
int RunGame(const GameOptions& options, std::ostream& out, std::ostream& err);

}  // namespace bloom::sdl
