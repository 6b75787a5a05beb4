// The game's HTTP client module (see online/http_link.h): cpp-httplib behind the game's
// HttpLink, loaded by the game the first time it opens a link.

#include <httplib.h>

#include <exception>
#include <type_traits>

#include "online/http_link.h"

namespace {

class HttplibLink final : public bloom::HttpLink {
  public:
    HttplibLink(const std::string& baseUrl, const bloom::HttpOptions& options) : http_(baseUrl) {
        http_.set_connection_timeout(options.connectSeconds, 0);
        http_.set_read_timeout(options.readSeconds, 0);
        http_.set_write_timeout(options.writeSeconds, 0);
        http_.set_keep_alive(options.keepAlive);
        http_.set_tcp_nodelay(true);
    }

    bloom::HttpReply Send(const std::string& method, const std::string& path,
                          const bloom::HttpHeaders& headers, const std::string& body,
                          const std::string& contentType) override {
        httplib::Headers h(headers.begin(), headers.end());
        httplib::Result res = method == "GET"    ? http_.Get(path, h)
                              : method == "POST" ? http_.Post(path, h, body, contentType)
                              : method == "PUT"  ? http_.Put(path, h, body, contentType)
                              : method == "DELETE"
                                  ? http_.Delete(path, h)
                                  : httplib::Result(nullptr, httplib::Error::Unknown);
        if (!res) return {};
        return {res->status, res->body};
    }

  private:
    httplib::Client http_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) bloom::HttpLink* bloom_open_http_link(
    const char* baseUrl, const bloom::HttpOptions* options) {
    // Nothing thrown crosses back into the game: a URL the client refuses is no link.
    try {
        return new HttplibLink(baseUrl, *options);
    } catch (const std::exception&) {
        return nullptr;
    }
}
static_assert(std::is_same_v<decltype(bloom_open_http_link), bloom::OpenHttpLinkFn>);
