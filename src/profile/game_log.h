#pragma once
// The game's few log lines (a damaged profile value, a refused map jump). They go to the
// standard log stream and the last ones are kept, so that tools and tests can read them.

#include <string>
#include <vector>

namespace bloom {

class GameLog {
  public:
    static void Write(const std::string& line);
    /// The most recent lines, oldest first (at most kKept).
    static const std::vector<std::string>& Recent();
    static void Clear();
    /// Whether lines also go to std::clog (off in tools that print JSON on stdout).
    static thread_local bool echo;
    static constexpr std::size_t kKept = 64;
};

}  // namespace bloom
