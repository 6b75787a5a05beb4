#pragma once
// SDL events into the world's input queue. The pointer is the left mouse button or the
// first finger down (later fingers are ignored until it lifts); positions become screen
// pixels through the window's mapping. Escape and Android's back key are the back key.

#include <cstdint>
#include <optional>

#include "engine/input.h"
#include "platform/sdl/screen_mapping.h"

union SDL_Event;

namespace bloom::sdl {

/// The engine key an SDL key code stands for, if any.
std::optional<engine::Key> KeyFor(int32_t sdlKeycode);
/// The level makers' shortcuts (win at once, one move left, reshuffle, stars on the map):
/// live only in a developer's run, never in a player's.
bool IsDeveloperKey(engine::Key key);

class PointerInput {
  public:
    /// Queues what `event` means for the game; returns false when it means nothing.
    bool Handle(const SDL_Event& event, const ScreenMapping& mapping, engine::Input& input);
    /// The pointer is let go (the window lost focus while it was held).
    void Cancel(engine::Input& input);
    bool held() const { return mouseHeld_ || finger_.has_value(); }
    /// Lets the developer keys through (off unless the game runs with --dev).
    void SetDeveloperKeys(bool on) { developerKeys_ = on; }

  private:
    bool developerKeys_ = false;
    bool mouseHeld_ = false;
    std::optional<int64_t> finger_;
    engine::Vec2 last_{};
};

}  // namespace bloom::sdl
