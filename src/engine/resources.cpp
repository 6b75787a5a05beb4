#include "engine/resources.h"

#include <fstream>
#include <sstream>

namespace engine {

namespace {
std::optional<std::string> ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

std::optional<std::string> Resources::LoadText(const std::string& path) const {
    if (auto it = texts_.find(path); it != texts_.end()) return it->second;
    if (auto it = files_.find(path); it != files_.end()) return ReadFile(it->second);
    for (const std::string& folder : textFolders_) {
        if (auto text = ReadFile(folder + "/" + path + ".txt")) return text;
    }
    return std::nullopt;
}

std::string Resources::TextSource(const std::string& path) const {
    if (texts_.count(path)) return path;
    if (auto it = files_.find(path); it != files_.end()) return it->second;
    for (const std::string& folder : textFolders_) {
        std::string file = folder + "/" + path + ".txt";
        if (std::ifstream(file)) return file;
    }
    return path;
}

const Resources::Factory* Resources::FindTemplate(const std::string& path) const {
    auto it = templates_.find(path);
    return it == templates_.end() ? nullptr : &it->second;
}

const SpriteInfo* Resources::FindSprite(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace engine
