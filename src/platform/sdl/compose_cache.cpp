/*
 * Picks a folder for libX11's parsed compose table and names it in XCOMPOSECACHE, on Linux other
 * than Android. ComposeCacheFolder decides through the lookups passed to it, and an empty result
 * means the environment stays as it is. KeepComposeTable must run before libX11 looks for the
 * table.
 */
#include "platform/sdl/compose_cache.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#if defined(__linux__) && !defined(__ANDROID__)
#include <unistd.h>
#endif

namespace bloom::sdl {

namespace fs = std::filesystem;

namespace {

// An absolute path from the environment, or "".
std::string AbsoluteFrom(const std::function<const char*(const char*)>& getenv, const char* name) {
    const char* value = getenv(name);
    // A relative path counts as unset, since it would depend on the working directory.
    if (!value || !*value || !fs::path(value).is_absolute()) return "";
    return value;
}

}  // namespace

std::string ComposeCacheFolder(const std::function<const char*(const char*)>& getenv,
                               const std::function<bool(const std::string&)>& isFolder) {
    if (const char* chosen = getenv("XCOMPOSECACHE"); chosen && *chosen) return "";
    const std::string home = AbsoluteFrom(getenv, "HOME");
    // libX11 already uses this folder when it exists, so nothing needs choosing.
    if (!home.empty() && isFolder((fs::path(home) / ".compose-cache").string())) return "";
    std::string cache = AbsoluteFrom(getenv, "XDG_CACHE_HOME");
    if (cache.empty() && !home.empty()) cache = (fs::path(home) / ".cache").string();
    if (cache.empty()) return "";
    return (fs::path(cache) / "bloomchain" / "compose").string();
}

void KeepComposeTable() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (geteuid() == 0) return;  // libX11 keeps no parsed table for root: no folder to make
    const std::string folder =
        ComposeCacheFolder([](const char* name) { return std::getenv(name); },
                           [](const std::string& path) {
                               std::error_code ec;
                               return fs::is_directory(path, ec);
                           });
    if (folder.empty()) return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // create_directories also returns false for a folder that exists, so the error code and a
    // fresh look decide.
    if (ec || !fs::is_directory(folder, ec)) return;
    // The 0 keeps a value that is already set.
    setenv("XCOMPOSECACHE", folder.c_str(), 0);
#endif
}

}  // namespace bloom::sdl
