#pragma once
// What the host throws when an operation cannot be done: a message for the scenario's
// author.

#include <stdexcept>
#include <string>

namespace bloom {

class SessionError : public std::runtime_error {
  public:
    explicit SessionError(const std::string& message, int gridRow_ = -1)
        : std::runtime_error(message), gridRow(gridRow_) {}
    /// The board row a `pieces` failure is about, or -1.
    int gridRow;
};

}  // namespace bloom
