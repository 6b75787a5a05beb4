// Where the game asks libX11 to keep the parsed compose table: only where the player has
// not chosen a place already, and never from a relative path.

#include "platform/sdl/compose_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace bloom::sdl {
namespace {

TEST(ComposeCache, FolderFollowsTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> env;
        std::set<std::string> folders;
        std::string want;
    };
    const Case cases[] = {
        {{{"HOME", "/home/ann"}}, {}, "/home/ann/.cache/bloomchain/compose"},
        {{{"HOME", "/home/ann"}, {"XDG_CACHE_HOME", "/var/ann"}},
         {},
         "/var/ann/bloomchain/compose"},
        // A relative cache folder would depend on where the game was started.
        {{{"HOME", "/home/ann"}, {"XDG_CACHE_HOME", "cache"}},
         {},
         "/home/ann/.cache/bloomchain/compose"},
        // The player's own choices stand.
        {{{"HOME", "/home/ann"}, {"XCOMPOSECACHE", "/tmp/mine"}}, {}, ""},
        {{{"HOME", "/home/ann"}}, {"/home/ann/.compose-cache"}, ""},
        // No home, or none that can be used.
        {{}, {}, ""},
        {{{"HOME", "ann"}}, {}, ""},
        {{{"XDG_CACHE_HOME", "/var/cache/ann"}}, {}, "/var/cache/ann/bloomchain/compose"},
    };
    for (const Case& c : cases) {
        const std::string got = ComposeCacheFolder(
            [&](const char* name) -> const char* {
                auto it = c.env.find(name);
                return it == c.env.end() ? nullptr : it->second.c_str();
            },
            [&](const std::string& path) { return c.folders.count(path) > 0; });
        EXPECT_EQ(got, c.want) << (c.env.count("HOME") ? c.env.at("HOME") : "(no home)");
    }
}

}  // namespace
}  // namespace bloom::sdl
