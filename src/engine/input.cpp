/*
 * Replays the events queued since the last frame, in order, into state that then holds until the
 * next BeginFrame. Edge flags are cleared first, so a press and release within one frame set both
 * flags even though the button ends up not held.
 */
#include "engine/input.h"

namespace engine {

void Input::BeginFrame() {
    pressed_ = released_ = false;
    scroll_ = 0;
    keysDown_.fill(false);
    keysUp_.fill(false);
    typed_ = std::move(typedQueue_);
    typedQueue_.clear();
    for (const Event& e : queue_) {
        switch (e.type) {
            case Ev::Down:
                pos_ = e.pos;
                if (!held_) pressed_ = true;
                held_ = true;
                break;
            case Ev::Move:
                pos_ = e.pos;
                break;
            case Ev::Up:
                pos_ = e.pos;
                if (held_) released_ = true;
                held_ = false;
                break;
            case Ev::KeyDown:
                // A repeated KeyDown for a key already held is no new press.
                if (!keys_[Index(e.key)]) keysDown_[Index(e.key)] = true;
                keys_[Index(e.key)] = true;
                break;
            case Ev::Scroll:
                scroll_ += e.pos.y;
                break;
            case Ev::KeyUp:
                if (keys_[Index(e.key)]) keysUp_[Index(e.key)] = true;
                keys_[Index(e.key)] = false;
                break;
        }
    }
    queue_.clear();
}

}  // namespace engine
