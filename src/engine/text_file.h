#pragma once
// Reading a whole text file from outside (a level, a scenario) within a size cap.

#include <cstddef>
#include <optional>
#include <string>

namespace engine {

/// The error of ReadTextFile for a path where there is nothing.
inline constexpr const char* kNoSuchFile = "no such file";

/// The contents of the regular file at `path`, if it holds at most `maxBytes`. Otherwise
/// nothing, and `error` says why: no such file, a directory, a device or pipe, a file
/// that cannot be read, or one over the cap. Never blocks on a pipe or a device.
std::optional<std::string> ReadTextFile(const std::string& path, std::size_t maxBytes,
                                        std::string& error);

}  // namespace engine
