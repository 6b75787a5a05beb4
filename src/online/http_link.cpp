/*
 * Finds the HTTP client module, loads it and opens links through it. OpenHttpLink asks TheModule,
 * which on first use tries the paths from HttpModuleCandidates in order and keeps the outcome for
 * the whole process. When no module loads, or the module returns no link, the caller still gets a
 * link object, one whose replies all have status 0, so callers need no null check.
 */
#include "online/http_link.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "profile/game_log.h"

namespace bloom {

namespace {

// A link without a client: every request goes unanswered, as with a service out of reach.
class Unanswered final : public HttpLink {
  public:
    HttpReply Send(const std::string&, const std::string&, const HttpHeaders&, const std::string&,
                   const std::string&) override {
        return {};
    }
};

const HttpModule& TheModule() {
    // A function-local static is set up once even when several threads arrive together, so a
    // failed load is neither repeated nor logged again.
    static const HttpModule module = [] {
        HttpModule m = LoadHttpModule(HttpModuleCandidates());
        if (!m.open) GameLog::Write("online service: no HTTP client: " + m.error);
        return m;
    }();
    return module;
}

}  // namespace

HttpModule LoadHttpModule(const std::vector<std::string>& candidates) {
    HttpModule m;
    for (const std::string& path : candidates) {
        // RTLD_NOW makes a module with unresolved symbols fail here and not at its first call;
        // RTLD_LOCAL keeps its symbols out of later lookups.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            m.error += (m.error.empty() ? "" : "; ") + std::string(why ? why : path.c_str());
            continue;
        }
        if (void* entry = dlsym(handle, kHttpModuleEntry)) {
            m.open = reinterpret_cast<OpenHttpLinkFn*>(entry);
            // Errors from earlier candidates no longer matter once one has loaded.
            m.error.clear();
            return m;
        }
        m.error += (m.error.empty() ? "" : "; ") + path + ": not the game's HTTP client";
        dlclose(handle);
    }
    if (candidates.empty()) m.error = "nowhere to look for " + std::string(kHttpModuleFile);
    return m;
}

std::vector<std::string> HttpModuleCandidates() {
    std::vector<std::string> out;
    std::error_code ec;
    // The link names the running executable, so the search does not depend on the working
    // directory.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && self.has_parent_path())
        out.push_back((self.parent_path() / kHttpModuleFile).string());
#ifdef BLOOM_HTTP_MODULE_PATH
    if (out.empty() || out.front() != BLOOM_HTTP_MODULE_PATH)
        out.emplace_back(BLOOM_HTTP_MODULE_PATH);
#endif
    // A bare file name without a slash makes dlopen use its own search paths.
    out.emplace_back(kHttpModuleFile);
    return out;
}

std::unique_ptr<HttpLink> OpenHttpLink(const std::string& baseUrl, const HttpOptions& options) {
    if (const HttpModule& module = TheModule(); module.open) {
        if (HttpLink* link = module.open(baseUrl.c_str(), &options))
            return std::unique_ptr<HttpLink>(link);
    }
    return std::make_unique<Unanswered>();
}

}  // namespace bloom
