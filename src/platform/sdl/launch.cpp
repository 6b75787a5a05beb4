#include "platform/sdl/launch.h"

#include <cstring>
#include <thread>

#if defined(__linux__) && !defined(__ANDROID__)
#include <spawn.h>
#include <sys/wait.h>
#endif

namespace bloom::sdl {

bool Launch(const std::string& program, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, std::string& error) {
#if defined(__linux__) && !defined(__ANDROID__)
    // posix_spawn takes C arrays of writable strings; the copies live until it returns.
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envStrings = environment;
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> out;
        out.reserve(strings.size() + 1);
        for (std::string& s : strings) out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    };
    std::vector<char*> argv = pointers(argStrings);
    std::vector<char*> envp = pointers(envStrings);
    pid_t pid = 0;
    if (const int failed =
            posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
        failed != 0) {
        error = "cannot start " + program + ": " + std::strerror(failed);
        return false;
    }
    // Collected when it ends, so it leaves no zombie behind; the game does not wait.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
#else
    (void)arguments;
    (void)environment;
    error = "cannot start " + program + " here";
    return false;
#endif
}

}  // namespace bloom::sdl
