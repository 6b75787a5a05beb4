/*
 * Works out from the environment where libX11 should get its compose table, then changes the
 * environment to match. The planning only asks questions through the two functions it is given;
 * the preparing step runs it on the real system and applies the answer with setenv. Two file-level
 * variables remember whether the empty table was set and what stood there before, so that the
 * environment given to other programs can have that change taken back. Preparing must therefore
 * come before the first request for the starting environment.
 */
#include "platform/sdl/compose_table.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#if defined(__linux__) && !defined(__ANDROID__)
#include <unistd.h>
#endif

namespace bloom::sdl {

namespace fs = std::filesystem;

namespace {

constexpr char kTableVariable[] = "XCOMPOSEFILE";
constexpr std::size_t kTableVariableLength = sizeof kTableVariable - 1;

// The test for '=' right after the name keeps a longer name such as XCOMPOSEFILE2 from matching,
// and the strict size test makes reading that character valid.
bool IsTableVariable(const std::string& entry) {
    return entry.size() > kTableVariableLength &&
           entry.compare(0, kTableVariableLength, kTableVariable) == 0 &&
           entry[kTableVariableLength] == '=';
}

// An absolute path from the environment, or "".
std::string AbsoluteFrom(const std::function<const char*(const char*)>& getenv, const char* name) {
    const char* value = getenv(name);
    // A relative path would depend on the current folder, so it counts as not set, like a null or
    // empty value.
    if (!value || !*value || !fs::path(value).is_absolute()) return "";
    return value;
}

// Whether the empty table was set, and what `XCOMPOSEFILE` held before; written once,
// before any other thread runs.
bool gEmptyTable = false;
std::optional<std::string> gStartedTable;

}  // namespace

ComposePlan PlanComposeTable(bool root, const std::function<const char*(const char*)>& getenv,
                             const std::function<bool(const std::string&)>& exists) {
    ComposePlan plan;
    const std::string home = AbsoluteFrom(getenv, "HOME");
    // Root leaves here with no cache folder in the plan, whatever the cache variables say. An
    // empty XCOMPOSEFILE does not count as a choice.
    if (root) {
        const char* chosen = getenv(kTableVariable);
        const bool own = (chosen && *chosen) ||
                         (!home.empty() && exists((fs::path(home) / ".XCompose").string()));
        plan.emptyTable = !own;
        return plan;
    }
    if (const char* chosen = getenv("XCOMPOSECACHE"); chosen && *chosen) return plan;
    if (!home.empty() && exists((fs::path(home) / ".compose-cache").string())) return plan;
    std::string cache = AbsoluteFrom(getenv, "XDG_CACHE_HOME");
    if (cache.empty() && !home.empty()) cache = (fs::path(home) / ".cache").string();
    // With HOME=/home/a and no XDG_CACHE_HOME this gives /home/a/.cache/bloomchain/compose. With
    // neither known the folder stays empty and nothing is set.
    if (!cache.empty()) plan.cacheFolder = (fs::path(cache) / "bloomchain" / "compose").string();
    return plan;
}

void PrepareComposeTable() {
#if defined(__linux__) && !defined(__ANDROID__)
    const ComposePlan plan = PlanComposeTable(
        geteuid() == 0, [](const char* name) { return std::getenv(name); },
        [](const std::string& path) {
            std::error_code ec;
            return fs::exists(path, ec);
        });
    if (plan.emptyTable && !gEmptyTable) {
        // Copied before setenv replaces it. A variable that was set but empty is kept as "" and
        // given back as such, while one that was not set leaves the optional empty and is later
        // dropped.
        if (const char* value = std::getenv(kTableVariable)) gStartedTable = value;
        gEmptyTable = setenv(kTableVariable, "/dev/null", 1) == 0;
    }
    if (!plan.cacheFolder.empty()) {
        std::error_code ec;
        fs::create_directories(plan.cacheFolder, ec);
        if (!ec && fs::is_directory(plan.cacheFolder, ec))
            setenv("XCOMPOSECACHE", plan.cacheFolder.c_str(), 0);
    }
#endif
}

std::vector<std::string> StartingEnvironment(const std::vector<std::string>& environment,
                                             const std::optional<std::string>& started) {
    std::vector<std::string> out;
    out.reserve(environment.size() + 1);
    for (const std::string& entry : environment)
        if (!IsTableVariable(entry)) out.push_back(entry);
    if (started) out.push_back(std::string(kTableVariable) + "=" + *started);
    return out;
}

std::vector<std::string> StartingEnvironment() {
    std::vector<std::string> environment;
#if defined(__linux__) && !defined(__ANDROID__)
    for (char** entry = environ; entry && *entry; ++entry) environment.emplace_back(*entry);
    if (gEmptyTable) return StartingEnvironment(environment, gStartedTable);
#endif
    return environment;
}

}  // namespace bloom::sdl
