#pragma once
// Input state, sampled once per frame from the events the back end queued.
// Pointer positions are window pixels with the origin at the top-left corner.

#include <array>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class Key { Back, Space, W, L, U, LeftControl, Backspace, Count };

class Input {
  public:
    // Back ends (SDL, the scenario runner, tests) queue events between frames.
    void QueuePointerDown(Vec2 pos) { queue_.push_back({Ev::Down, pos, {}}); }
    void QueuePointerMove(Vec2 pos) { queue_.push_back({Ev::Move, pos, {}}); }
    void QueuePointerUp(Vec2 pos) { queue_.push_back({Ev::Up, pos, {}}); }
    void QueueKey(Key k, bool down) { queue_.push_back({down ? Ev::KeyDown : Ev::KeyUp, {}, k}); }
    /// Text the player typed (UTF-8), for the focused input field.
    void QueueText(const std::string& utf8) { typedQueue_ += utf8; }
    /// Mouse wheel steps; positive scrolls up (away from the player).
    void QueueScroll(float steps) { queue_.push_back({Ev::Scroll, {0, steps}, {}}); }

    /// Applies the queued events: the start of the frame's input step.
    void BeginFrame();

    bool GetMouseButton() const { return held_; }
    bool GetMouseButtonDown() const { return pressed_; }
    bool GetMouseButtonUp() const { return released_; }
    Vec2 mousePosition() const { return pos_; }
    /// Wheel steps of this frame.
    float mouseScrollDelta() const { return scroll_; }
    bool GetKey(Key k) const { return keys_[Index(k)]; }
    bool GetKeyDown(Key k) const { return keysDown_[Index(k)]; }
    bool GetKeyUp(Key k) const { return keysUp_[Index(k)]; }
    /// Text typed since the last frame.
    const std::string& typedText() const { return typed_; }

  private:
    enum class Ev { Down, Move, Up, KeyDown, KeyUp, Scroll };
    struct Event {
        Ev type;
        Vec2 pos;
        Key key;
    };
    static size_t Index(Key k) { return static_cast<size_t>(k); }
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);

    std::vector<Event> queue_;
    std::string typedQueue_, typed_;
    Vec2 pos_{};
    float scroll_ = 0;
    bool held_ = false, pressed_ = false, released_ = false;
    std::array<bool, kKeys> keys_{}, keysDown_{}, keysUp_{};
};

}  // namespace engine
