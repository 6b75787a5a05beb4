#pragma once
// bloomchain-server's HTTP/JSON interface. Every request is answered from the database
// alone, so any number of copies can serve one database. Routes and their bodies are listed
// in docs/online.md.

#include <cstddef>
#include <string>

namespace httplib {
class Server;
}

namespace bloom::server {

class Database;

struct ServiceOptions {
    /// Levels 1 ... levelCount exist; results for others are refused.
    int levelCount = 2500;
    int tokenDays = 30;
    std::size_t maxBodyBytes = 64 * 1024;
    /// One line per request on standard error: method, path, status, milliseconds.
    bool accessLog = false;
};

/// Registers every route of the service on http.
void InstallRoutes(httplib::Server& http, Database& db, const ServiceOptions& options);

struct ServerOptions {
    std::string dbUrl;
    std::string host = "127.0.0.1";
    int port = 8080;
    /// Connections served at once (a kept-alive connection holds its thread).
    std::size_t threads = 64;
    /// Database connections held; requests beyond wait for one.
    std::size_t dbConnections = 16;
    ServiceOptions service;
};

/// Applies the migrations, then serves until stopped (SIGINT or SIGTERM). Returns the
/// process's exit status.
int RunServer(const ServerOptions& options);

/// Parses `--db URL --listen HOST:PORT [--threads N] [--db-connections N] [--levels N]
/// [--token-days N] [--access-log]`; on a usage error returns false with the reason in error.
bool ParseServerArgs(int argc, const char* const* argv, ServerOptions& out, std::string& error);

}  // namespace bloom::server
