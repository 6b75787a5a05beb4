#pragma once
// Resources by path: text assets ("Levels/27"), templates ("Prefabs/Item") and the sprite
// and clip names the content uses.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math.h"

namespace engine {

class World;
class GameObject;

/// What the renderer needs to know of a picture: its file and its size in world units.
struct SpriteInfo {
    std::string file;  // relative to the sprites folder, e.g. "piece_0.png"
    Vec2 size{1, 1};   // world units at scale 1
    int pixelWidth = 0, pixelHeight = 0;
};

class Resources {
  public:
    using Factory = std::function<GameObject&(World&)>;

    /// Text assets: an explicit text set for a path wins; otherwise `<dir>/<path>.txt` in
    /// the search folders, first match.
    void AddTextFolder(std::string folder) { textFolders_.push_back(std::move(folder)); }
    void SetText(const std::string& path, std::string text) { texts_[path] = std::move(text); }
    /// Makes `path` read the file `file` (the scenario runner's "Levels/N reads FILE").
    void MapTextFile(const std::string& path, std::string file) { files_[path] = std::move(file); }
    /// The text at `path`; nothing when there is none, or its file is not a regular file
    /// of at most `maxBytes` (then `error`, if given, says why).
    std::optional<std::string> LoadText(const std::string& path,
                                        std::size_t maxBytes = kMaxTextBytes,
                                        std::string* error = nullptr) const;
    static constexpr std::size_t kMaxTextBytes = 16u << 20;
    /// The file a text path resolves to, for error messages ("" for in-memory texts).
    std::string TextSource(const std::string& path) const;

    void RegisterTemplate(const std::string& path, Factory factory) {
        templates_[path] = std::make_shared<const Factory>(std::move(factory));
    }
    bool HasTemplate(std::string_view path) const { return templates_.count(path) != 0; }
    const Factory* FindTemplate(std::string_view path) const;
    /// The template at `path`, held: building from it stays safe while the build registers
    /// templates, even one at the same path.
    std::shared_ptr<const Factory> HoldTemplate(std::string_view path) const;

    void RegisterSprite(const std::string& name, SpriteInfo info) {
        sprites_[name] = std::move(info);
    }
    const SpriteInfo* FindSprite(const std::string& name) const;
    const std::map<std::string, SpriteInfo>& sprites() const { return sprites_; }

  private:
    std::vector<std::string> textFolders_;
    std::map<std::string, std::string> texts_;
    std::map<std::string, std::string> files_;
    // Looked up by a path's view (no string made per piece built), by hash (every piece
    // built looks one up); shared, so that a build holds its template without copying it.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const {
            return std::hash<std::string_view>{}(path);
        }
    };
    std::unordered_map<std::string, std::shared_ptr<const Factory>, PathHash, std::equal_to<>>
        templates_;
    std::map<std::string, SpriteInfo> sprites_;
};

}  // namespace engine
