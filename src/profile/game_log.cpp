/*
 * Keeps recent log lines in a list of each thread's own and echoes them to the log stream.
 */
#include "profile/game_log.h"

#include <iostream>

namespace bloom {

namespace {
std::vector<std::string>& Lines() {
    thread_local std::vector<std::string> lines;
    return lines;
}
}  // namespace

thread_local bool GameLog::echo = true;

void GameLog::Write(const std::string& line) {
    std::vector<std::string>& lines = Lines();
    // At 64 lines the oldest goes before the new one is added.
    if (lines.size() >= kKept) lines.erase(lines.begin());
    lines.push_back(line);
    if (echo) std::clog << line << std::endl;
}

const std::vector<std::string>& GameLog::Recent() {
    return Lines();
}

void GameLog::Clear() {
    Lines().clear();
}

}  // namespace bloom
