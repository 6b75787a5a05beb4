#pragma once
// A strip across the top of the screen, over every screen and popup, that tells the player
// something about the game itself, such as that progress is not being saved.

#include <string>

#include "engine/engine.h"

namespace bloom {

inline constexpr const char* kNoticeCanvas = "CanvasNotice";

/// Shows `text` in the strip (made on first use). It lets the pointer through to what lies
/// beneath. With `seconds` > 0 it hides itself after that much real time; else it stays.
engine::GameObject& ShowNotice(engine::World& world, const std::string& text, float seconds = 0);

}  // namespace bloom
