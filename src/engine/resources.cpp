/*
 * Finds texts, templates and sprites in the tables filled through the class's setters. LoadText
 * and TextSource try the same places in the same order: in-memory text, then a mapped file, then
 * the text folders as added.
 */
#include "engine/resources.h"

#include <fstream>

#include "engine/text_file.h"

namespace engine {

std::optional<std::string> Resources::LoadText(const std::string& path, std::size_t maxBytes,
                                               std::string* error) const {
    // In-memory text is returned whole: maxBytes limits only what is read from files.
    if (auto it = texts_.find(path); it != texts_.end()) return it->second;
    // Stays the reason when there are no folders to search. A mapped file that fails ends the
    // search without trying the folders.
    std::string why = kNoSuchFile;
    auto text = [&]() -> std::optional<std::string> {
        if (auto it = files_.find(path); it != files_.end())
            return ReadTextFile(it->second, maxBytes, why);
        for (const std::string& folder : textFolders_) {
            // The first file there is the one meant, readable or not.
            if (auto t = ReadTextFile(folder + "/" + path + ".txt", maxBytes, why)) return t;
            if (why != kNoSuchFile) return std::nullopt;
        }
        return std::nullopt;
    }();
    if (!text && error != nullptr) *error = why;
    return text;
}

std::string Resources::TextSource(const std::string& path) const {
    if (texts_.count(path)) return path;
    // Returned without opening it, so a mapped file that is missing can still be named.
    if (auto it = files_.find(path); it != files_.end()) return it->second;
    for (const std::string& folder : textFolders_) {
        std::string file = folder + "/" + path + ".txt";
        if (std::ifstream(file)) return file;
    }
    return path;
}

const Resources::Factory* Resources::FindTemplate(std::string_view path) const {
    auto it = templates_.find(path);
    return it == templates_.end() ? nullptr : it->second.get();
}

// The returned share keeps the factory alive when RegisterTemplate replaces the entry; a pointer
// from FindTemplate lasts only as long as the entry's own share.
std::shared_ptr<const Resources::Factory> Resources::HoldTemplate(std::string_view path) const {
    auto it = templates_.find(path);
    return it == templates_.end() ? nullptr : it->second;
}

const SpriteInfo* Resources::FindSprite(const std::string& name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : &it->second;
}

}  // namespace engine
