#pragma once
// The game's HTTP client. What does the work (cpp-httplib, with OpenSSL, zlib and brotli
// beneath it) lives in a module loaded the first time a link is opened: those libraries take
// longer to load and set up than the rest of the program's start, and most runs (a level
// checked or played, a game with no service set) never speak HTTP.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bloom {

struct HttpOptions {
    int connectSeconds = 2;
    int readSeconds = 10;
    int writeSeconds = 10;
    /// Keeps the connection open between requests (one link, many requests).
    bool keepAlive = false;
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
    int status = 0;  // 0: no answer came (unreachable, timed out, or no client to send with)
    std::string body;
};

class HttpLink {
  public:
    virtual ~HttpLink() = default;
    /// One request ("GET", "POST", "PUT" or "DELETE"), answered on the calling thread.
    /// `contentType` goes with a body (POST and PUT).
    virtual HttpReply Send(const std::string& method, const std::string& path,
                           const HttpHeaders& headers, const std::string& body,
                           const std::string& contentType) = 0;
};

/// A link to `baseUrl` ("http://host:port", or "https://..."). Where the client's module
/// cannot be loaded the link answers nothing (status 0), and why is written to the game's
/// log, once.
std::unique_ptr<HttpLink> OpenHttpLink(const std::string& baseUrl, const HttpOptions& options);

// What the module exports: one function, found by name, that makes a link.
using OpenHttpLinkFn = HttpLink*(const char* baseUrl, const HttpOptions* options);
inline constexpr const char* kHttpModuleEntry = "bloom_open_http_link";
inline constexpr const char* kHttpModuleFile = "libbloom_http.so";

struct HttpModule {
    OpenHttpLinkFn* open = nullptr;
    std::string error;  // why no candidate loaded, each tried named
};
/// Loads the first candidate that is a client module (tried in order). Kept loaded for the
/// life of the process: links and their threads may outlive whoever opened them.
HttpModule LoadHttpModule(const std::vector<std::string>& candidates);
/// Where the game looks: beside its executable, then where the build put the module, then
/// the dynamic loader's own search.
std::vector<std::string> HttpModuleCandidates();

}  // namespace bloom
