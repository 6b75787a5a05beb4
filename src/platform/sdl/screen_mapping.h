#pragma once
// Window coordinates and screen pixels. SDL reports the pointer in window units, which on a
// high-DPI display are larger than the pixels we draw into; the world sees the drawable
// pixels (World::SetScreenSize), so every pointer position is scaled the same way.

#include "engine/math.h"

namespace bloom::sdl {

struct ScreenMapping {
    int windowWidth = 1, windowHeight = 1;      // SDL_GetWindowSize
    int drawableWidth = 1, drawableHeight = 1;  // SDL_GetRendererOutputSize

    float scaleX() const { return windowWidth > 0 ? float(drawableWidth) / windowWidth : 1.0f; }
    float scaleY() const { return windowHeight > 0 ? float(drawableHeight) / windowHeight : 1.0f; }
    /// A mouse position (window units, origin top-left) as a screen pixel.
    engine::Vec2 FromWindow(float x, float y) const { return {x * scaleX(), y * scaleY()}; }
    /// A touch position (0..1 across the window) as a screen pixel.
    engine::Vec2 FromNormalized(float x, float y) const {
        return {x * drawableWidth, y * drawableHeight};
    }
    /// A screen pixel back in window units (what a desktop tool such as xdotool aims at).
    engine::Vec2 ToWindow(engine::Vec2 screen) const {
        return {screen.x / scaleX(), screen.y / scaleY()};
    }
};

}  // namespace bloom::sdl
