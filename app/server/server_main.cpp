// bloomchain-server: the online profile, friends and leaderboard service.

#include <cstdio>
#include <string>

#include "server/service.h"

int main(int argc, char** argv) {
    bloom::server::ServerOptions options;
    std::string error;
    // On false, error holds the text for the message below, and the process exits with 2 before
    // any service is run. Otherwise options is filled in and the exit code is whatever RunServer
    // returns.
    if (!bloom::server::ParseServerArgs(argc, argv, options, error)) {
        std::fprintf(stderr,
                     "bloomchain-server: %s\n"
                     "usage: bloomchain-server --db postgresql://USER@HOST:PORT/DB "
                     "--listen HOST:PORT [--threads N] [--db-connections N] [--levels N] "
                     "[--token-days N] "
                     "[--access-log]\n",
                     error.c_str());
        return 2;
    }
    return bloom::server::RunServer(options);
}
