#pragma once
// A file a script driving the window reads while the game runs (`--state-file`): the
// state dump, the frame count, the start's times, whether the loading screen is up, and
// every button the pointer can press with its centre in window pixels. It is written
// aside and renamed into place, so a reader never sees half of one.

#include <string>

#include "engine/engine.h"
#include "session/json.h"

namespace bloom {
class Session;
}

namespace bloom::sdl {

/// The active, interactable buttons under a canvas, in tree order: {"path", "screen"}.
Json ButtonsOnScreen(engine::World& world);

class StateFile {
  public:
    explicit StateFile(std::string path) : path_(std::move(path)) {}
    /// Called every frame; writes every tenth frame and whenever the game's state, the open
    /// popups or the loading screen changed. `menuReadyMs` is negative until the menu is.
    void Update(Session& session, uint64_t frame, double firstFrameMs, double menuReadyMs);
    /// Writes now (the last one, as the game closes).
    bool Write(Session& session, uint64_t frame, double firstFrameMs, double menuReadyMs);

  private:
    std::string path_;
    std::string lastKey_;
};

}  // namespace bloom::sdl
