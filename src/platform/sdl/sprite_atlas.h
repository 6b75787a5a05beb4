#pragma once
// Every sprite picture packed into a few large textures at start, so the whole board
// draws in one or two geometry batches. Sprites come from the names the content
// registered (Resources::sprites) and from the PNG files of the sprite folder (by file
// name without ".png"), so a picture the content forgot to register still shows.

#include <map>
#include <string>
#include <unordered_map>

#include "engine/resources.h"
#include "platform/sdl/atlas_image.h"
#include "platform/sdl/scene_painter.h"
#include "platform/sdl/texture_table.h"

struct SDL_Renderer;

namespace bloom::sdl {

/// Reads a PNG (or any SDL_image format) as RGBA; false when it cannot be read.
bool LoadRgbaImage(const std::string& path, RgbaImage& out);

struct AtlasFigures {
    int pictures = 0, pages = 0, missing = 0;
    long long pixels = 0;  // texture pixels allocated
    double seconds = 0;    // time spent loading and packing
};

class SpriteAtlas {
  public:
    /// Loads and packs; textures go to `textures`. Pages are at most `maxPage` pixels wide
    /// and high (kept within the renderer's limit).
    AtlasFigures Build(SDL_Renderer* renderer, TextureTable& textures,
                       const std::string& spritesDir,
                       const std::map<std::string, engine::SpriteInfo>& registered,
                       int maxPage = 2048);

    const SpriteRegion* Find(const std::string& name) const {
        auto it = regions_.find(name);
        return it == regions_.end() ? nullptr : &it->second;
    }
    const SpriteRegion& blank() const { return blank_; }
    size_t size() const { return regions_.size(); }

  private:
    std::unordered_map<std::string, SpriteRegion> regions_;
    SpriteRegion blank_;
};

}  // namespace bloom::sdl
