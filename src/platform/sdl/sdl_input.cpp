/*
 * Translates SDL events into queued input for the game, merging mouse and touch into a single
 * pointer. Handle remembers which of the two holds the pointer in mouseHeld_ and finger_, and
 * refuses the other until it is released, so each queued press is followed by one release. Cancel
 * ends a hold without an event, using the last known position.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

namespace bloom::sdl {

// These are key codes, which follow the keyboard layout: W is the key that types w, wherever it
// sits.
std::optional<engine::Key> KeyFor(int32_t code) {
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return engine::Key::Back;
        case SDLK_SPACE:
            return engine::Key::Space;
        case SDLK_w:
            return engine::Key::W;
        case SDLK_l:
            return engine::Key::L;
        case SDLK_u:
            return engine::Key::U;
        case SDLK_BACKSPACE:
            return engine::Key::Backspace;
        case SDLK_LCTRL:
            return engine::Key::LeftControl;
        default:
            return std::nullopt;
    }
}

// Written as exceptions, so a key newly added to KeyFor is held back from players until it is
// named here.
bool IsDeveloperKey(engine::Key key) {
    return key != engine::Key::Back && key != engine::Key::Backspace;
}

bool PointerInput::Handle(const SDL_Event& e, const ScreenMapping& m, engine::Input& input) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches arrive as finger events too; their mouse copies would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            // A finger already owns the pointer.
            if (finger_) return false;
            // Scaled to pixels: with a window 1280 wide and a drawable 2560 wide, x 100 becomes
            // 200.
            last_ = m.FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                mouseHeld_ = true;
                input.QueuePointerDown(last_);
            } else {
                // A release whose press was not queued, or was already ended by Cancel, is
                // dropped; otherwise the game would get an up without a down.
                if (!mouseHeld_) return false;
                mouseHeld_ = false;
                input.QueuePointerUp(last_);
            }
            return true;
        }
        case SDL_MOUSEMOTION:
            // Moves are passed on without a button held too, so the game also sees the pointer
            // hover.
            if (e.motion.which == SDL_TOUCH_MOUSEID || finger_) return false;
            last_ = m.FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            input.QueuePointerMove(last_);
            return true;
        case SDL_FINGERDOWN:
            // A later finger, or a touch while the mouse button is down, is not tracked at all.
            if (finger_ || mouseHeld_) return false;
            finger_ = e.tfinger.fingerId;
            last_ = m.FromNormalized(e.tfinger.x, e.tfinger.y);
            input.QueuePointerDown(last_);
            return true;
        case SDL_FINGERMOTION:
            // Only the tracked finger counts. The id is optional because 0 could be a real one.
            if (!finger_ || *finger_ != e.tfinger.fingerId) return false;
            last_ = m.FromNormalized(e.tfinger.x, e.tfinger.y);
            input.QueuePointerMove(last_);
            return true;
        case SDL_FINGERUP:
            if (!finger_ || *finger_ != e.tfinger.fingerId) return false;
            finger_.reset();
            last_ = m.FromNormalized(e.tfinger.x, e.tfinger.y);
            input.QueuePointerUp(last_);
            return true;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
            // A flipped wheel reports the opposite sign, so y of 1 is queued as -1 and the
            // direction stays the same for the game.
            input.QueueScroll(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
                                  ? -static_cast<float>(e.wheel.y)
                                  : static_cast<float>(e.wheel.y));
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is ignored: a key held down gives one press and one release.
            if (e.key.repeat) return false;
            std::optional<engine::Key> key = KeyFor(e.key.keysym.sym);
            if (!key || (IsDeveloperKey(*key) && !developerKeys_)) return false;
            input.QueueKey(*key, e.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_TEXTINPUT:
            // Typing into the focused input field (the sign-in dialog's).
            input.QueueText(e.text.text);
            return true;
        default:
            return false;
    }
}

void PointerInput::Cancel(engine::Input& input) {
    // With nothing held, no release is queued.
    if (!held()) return;
    // Cleared so that the real release, if it still arrives, is ignored by Handle.
    mouseHeld_ = false;
    finger_.reset();
    input.QueuePointerUp(last_);
}

}  // namespace bloom::sdl
