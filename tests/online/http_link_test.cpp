// The HTTP client's module: found beside the programs, refused when it is not one, and a
// link that nobody answers reports no answer rather than failing.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "online/http_link.h"
#include "support/temp_dir.h"

namespace bloom::test {
namespace {

TEST(HttpModule, LoadsFromWhereTheGameLooks) {
    const HttpModule m = LoadHttpModule(HttpModuleCandidates());
    EXPECT_NE(m.open, nullptr) << m.error;
    EXPECT_EQ(m.error, "");
}

TEST(HttpModule, RefusesWhatIsNotTheClientAndSaysWhy) {
    testing_support::TempDir dir;
    const std::string text = dir.Write("notes.so", "not a library\n");
    const std::string missing = (dir.Path() / "libbloom_http.so").string();
    // libm is a library, but not the game's client: it has no entry point of ours.
    const HttpModule m = LoadHttpModule({missing, text, "libm.so.6"});
    EXPECT_EQ(m.open, nullptr);
    EXPECT_NE(m.error.find(missing), std::string::npos) << m.error;
    EXPECT_NE(m.error.find(text), std::string::npos) << m.error;
    EXPECT_NE(m.error.find("libm.so.6: not the game's HTTP client"), std::string::npos) << m.error;

    // A candidate that loads after those that do not: the errors before it are forgotten.
    std::vector<std::string> tried{missing};
    for (const std::string& c : HttpModuleCandidates()) tried.push_back(c);
    const HttpModule found = LoadHttpModule(tried);
    EXPECT_NE(found.open, nullptr) << found.error;
    EXPECT_EQ(found.error, "");
}

// A loopback port that was free a moment ago: nobody listens on it.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), len), 0);
    EXPECT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    close(fd);
    return ntohs(a.sin_port);
}

TEST(HttpLink, NobodyListeningIsNoAnswer) {
    const auto link =
        OpenHttpLink("http://127.0.0.1:" + std::to_string(ClosedPort()), HttpOptions{});
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
        const HttpReply reply =
            link->Send(method, "/settings", {{"X-Test", "1"}}, "{}", "application/json");
        EXPECT_EQ(reply.status, 0) << method;
        EXPECT_EQ(reply.body, "") << method;
    }
}

}  // namespace
}  // namespace bloom::test
