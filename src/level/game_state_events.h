#pragma once
// A parameterless notification with a list of listeners. The level controller keeps eight
// of them class-wide (OnMapState, OnLevelLoaded, ...); raising one without listeners is a
// no-op.

#include <functional>
#include <utility>
#include <vector>

namespace bloom {

class GameStateEvents {
  public:
    using Handler = std::function<void()>;
    using Id = int;

    /// Returns the id to pass to Remove.
    Id Add(Handler handler);
    void Remove(Id id);
    /// Calls every listener subscribed when the raise began, in subscription order. A
    /// listener removed by an earlier one during the raise is not called.
    void Invoke() const;
    std::size_t size() const { return listeners_.size(); }
    void Clear() { listeners_.clear(); }

  private:
    std::vector<std::pair<Id, Handler>> listeners_;
    Id nextId_ = 1;
};

}  // namespace bloom
