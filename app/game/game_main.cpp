// bloomchain: the game in a window.

#include <iostream>
#include <string>
#include <vector>

#include "platform/sdl/game_app.h"
#include "platform/sdl/game_options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bloom::sdl::ParsedOptions parsed = bloom::sdl::ParseGameOptions(args);
    // A parse error is handled before the help flag, so bad arguments with help among them still
    // print to stderr and exit with 2. Help alone prints the same usage to stdout and exits with
    // 0.
    if (!parsed.error.empty()) {
        std::cerr << "bloomchain: " << parsed.error << "\n" << bloom::sdl::GameUsage();
        return 2;
    }
    if (parsed.options.help) {
        std::cout << bloom::sdl::GameUsage();
        return 0;
    }
    return bloom::sdl::RunGame(parsed.options, std::cout, std::cerr);
}
