/*
 * Reads the sound manifest line by line into a map from clip to file. A bad line is noted in the
 * problems and skipped, so the rest still loads; Load adds only the opening of the file to Parse.
 */
#include "platform/sdl/sound_manifest.h"

#include <fstream>

namespace bloom::sdl {

namespace {
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

SoundManifest SoundManifest::Parse(std::istream& in) {
    SoundManifest m;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == '#') continue;
        // Searched in the untrimmed line, so a line that starts with a tab is reported for its
        // empty clip name instead of taking the file as the clip.
        size_t tab = line.find('\t');
        std::string clip = tab == std::string::npos ? "" : Trim(line.substr(0, tab));
        std::string file = tab == std::string::npos ? "" : Trim(line.substr(tab + 1));
        // Anything after a second tab is a remark.
        if (size_t more = file.find('\t'); more != std::string::npos)
            file = Trim(file.substr(0, more));
        if (clip.empty() || file.empty()) {
            m.problems.push_back("line " + std::to_string(number) + ": expected clip<TAB>file");
            continue;
        }
        // Any ".." is refused, even inside a file name.
        if (file.find("..") != std::string::npos || file.front() == '/') {
            m.problems.push_back("line " + std::to_string(number) + ": file outside the folder");
            continue;
        }
        // A clip named twice keeps its last file, without a problem being noted.
        m.files[clip] = file;
    }
    return m;
}

SoundManifest SoundManifest::Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        SoundManifest m;
        m.problems.push_back("cannot read " + path);
        return m;
    }
    return Parse(in);
}

std::string SoundManifest::FileFor(const std::string& clip) const {
    auto it = files.find(clip);
    return it == files.end() ? std::string() : it->second;
}

}  // namespace bloom::sdl
