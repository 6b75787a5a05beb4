#pragma once
// The sound folder's manifest: which file plays a clip name. One line per clip,
// "clip name<TAB>file"; blank lines and lines starting with '#' are skipped. Clip names
// may hold blanks, so only a tab separates the two fields.

#include <istream>
#include <map>
#include <string>
#include <vector>

namespace bloom::sdl {

struct SoundManifest {
    std::map<std::string, std::string> files;  // clip name -> file in the sound folder
    std::vector<std::string> problems;         // "line N: reason" for lines we could not use

    static SoundManifest Parse(std::istream& in);
    static SoundManifest Load(const std::string& path);

    /// The file for a clip, or "" when the manifest does not name it.
    std::string FileFor(const std::string& clip) const;
};

}  // namespace bloom::sdl
