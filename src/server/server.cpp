/*
 * Turns the command line into server options and runs the HTTP server until a signal stops it.
 * ParseServerArgs only fills the options and reports errors as text, while RunServer does the work
 * in a fixed order: database, migrations, routes, port, then the blocking listen loop. Migrations
 * come before the port is bound, so no request meets an outdated schema. The signal handler
 * reaches the server through a file-wide pointer that is set only while the server runs.
 */
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>

#include <httplib.h>

#include "online/sync_values.h"
#include "server/database.h"
#include "server/migrations.h"
#include "server/service.h"

namespace bloom::server {

namespace {

// A signal handler receives no context of its own, so this has to be shared; it allows one running
// server per process.
httplib::Server* running = nullptr;

extern "C" void StopOnSignal(int) {
    if (running) running->stop();
}

// Accepts only text that is a number to its end, so "80x" and "" fail. A number too large for long
// is clamped by strtol and then fails the range check. On failure out is left unchanged.
bool ParseCount(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < min || value > max) return false;
    out = value;
    return true;
}

}  // namespace

bool ParseServerArgs(int argc, const char* const* argv, ServerOptions& out, std::string& error) {
    bool listenGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        bool hasValue = i + 1 < argc;
        long n = 0;
        // The only option without a value, so it must be tested before the missing-value check to
        // work as the last argument.
        if (arg == "--access-log") {
            out.service.accessLog = true;
        } else if (!hasValue) {
            error = std::string(arg) + ": unknown option or missing value";
            return false;
        } else if (arg == "--db") {
            out.dbUrl = argv[++i];
        } else if (arg == "--listen") {
            std::string_view value = argv[++i];
            // The last colon separates the port, so a host that contains colons itself stays
            // whole.
            auto colon = value.rfind(':');
            if (colon == std::string_view::npos ||
                !ParseCount(std::string(value.substr(colon + 1)).c_str(), 0, 65535, n)) {
                error = "--listen takes HOST:PORT";
                return false;
            }
            out.host = std::string(value.substr(0, colon));
            out.port = static_cast<int>(n);
            listenGiven = true;
        } else if (arg == "--threads" && ParseCount(argv[i + 1], 1, 256, n)) {
            out.threads = static_cast<std::size_t>(n);
            ++i;
        } else if (arg == "--db-connections" && ParseCount(argv[i + 1], 1, 256, n)) {
            out.dbConnections = static_cast<std::size_t>(n);
            ++i;
        } else if (arg == "--levels" && ParseCount(argv[i + 1], 1, sync::kMaxLevels, n)) {
            out.service.levelCount = static_cast<int>(n);
            ++i;
        } else if (arg == "--token-days" && ParseCount(argv[i + 1], 1, 3650, n)) {
            out.service.tokenDays = static_cast<int>(n);
            ++i;
        } else {
            error = std::string(arg) + ": unknown option or bad value";
            return false;
        }
    }
    // A separate flag records --listen because port 0 is a valid choice and cannot mean "not
    // given".
    if (out.dbUrl.empty() || !listenGiven) {
        error = "--db and --listen are required";
        return false;
    }
    return true;
}

int RunServer(const ServerOptions& options) {
    // Declared before the HTTP server and so destroyed after it, since the routes work on this
    // object.
    Database db(options.dbUrl, options.dbConnections);
    try {
        for (const std::string& name : ApplyMigrations(db, BuiltInMigrations()))
            std::fprintf(stderr, "bloomchain-server: applied migration %s\n", name.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bloomchain-server: cannot prepare the database: %s\n", e.what());
        return 1;
    }
    httplib::Server http;
    std::size_t threads = options.threads;
    // httplib takes ownership of the pool and deletes it.
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http.set_keep_alive_max_count(1000);
    http.set_tcp_nodelay(true);
    // An idle kept-alive connection gives its thread back soon.
    http.set_keep_alive_timeout(2);
    InstallRoutes(http, db, options.service);
    // Port 0: the system picks a free one, and the line below names it.
    int port = options.port;
    // Binding is separate from listening so that the real port can be printed before the call that
    // blocks.
    if (port == 0) {
        port = http.bind_to_any_port(options.host);
    } else if (!http.bind_to_port(options.host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::fprintf(stderr, "bloomchain-server: cannot listen on %s:%d\n", options.host.c_str(),
                     options.port);
        return 1;
    }
    running = &http;
    std::signal(SIGINT, StopOnSignal);
    std::signal(SIGTERM, StopOnSignal);
    std::fprintf(stderr, "bloomchain-server: listening on %s:%d\n", options.host.c_str(), port);
    http.listen_after_bind();
    // The handlers stay installed after this function returns, and http is about to be destroyed,
    // so a late signal must find null here.
    running = nullptr;
    return 0;
}

}  // namespace bloom::server
