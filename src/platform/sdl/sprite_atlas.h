#pragma once
// Every sprite picture packed into a few large textures at start, so the whole board
// draws in one or two geometry batches. Pictures are the PNG files of the sprite folder,
// known by the names the content registered for them (Resources::sprites) and by their
// file name without ".png", so a picture the content forgot to register still shows.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/resources.h"
#include "platform/sdl/atlas_image.h"
#include "platform/sdl/scene_painter.h"
#include "platform/sdl/skyline_packer.h"
#include "platform/sdl/texture_table.h"

struct SDL_Renderer;

namespace bloom::sdl {

/// Decodes a PNG of any colour type, depth or interlacing with libpng straight into the
/// `width` x `height` place at (x, y) of `sheet`, as 8-bit B, G, R, A (colours as stored, no
/// gamma; no alpha reads as 255). False when it cannot be read whole or has another size;
/// then its place is left clear.
bool DecodeInto(const std::string& path, PixelImage& sheet, int x, int y, int width, int height);
/// A PNG's size from its header, without decoding it; false for anything else.
bool PngSize(const std::string& path, int& width, int& height);

struct AtlasFigures {
    int pictures = 0, pages = 0, missing = 0;
    int deferred = 0;  // large pictures kept to be uploaded when a frame first draws them
    /// Registered pictures shown as the placeholder: their files are missing or unreadable.
    std::vector<std::string> placeholders;
    long long pixels = 0;  // texture pixels allocated
    double seconds = 0;    // time spent decoding and packing
};

/// The processor's half of the atlas: every PNG of a folder decoded, its edges bled and
/// packed into page images. Needs no renderer, so it runs while the game starts up.
struct AtlasSheets {
    std::vector<PixelImage> pages;
    /// Per page: a large picture alone on it, uploaded only when a frame first draws it (a
    /// level has no use for the map's backdrop, nor a map for the picture cards).
    std::vector<bool> deferred;
    std::map<std::string, PackRect> files;    // file name -> its place
    std::map<std::string, PixelBox> visible;  // file name -> the part of it that shows
    PackRect blank;                           // the white spot for plain colour
    PackRect placeholder;                     // stands in for a picture that cannot be read
    int missing = 0;                          // files that could not be read or placed
    double seconds = 0;

    /// Pictures of at least this many pixels get a page of their own, deferred.
    static constexpr int64_t kOwnPageArea = 128 * 1024;
    /// Decodes on up to `threads` threads; pages at most `maxPage` pixels on a side.
    static AtlasSheets Prepare(const std::string& spritesDir, int maxPage, int threads = 4,
                               int64_t ownPageArea = kOwnPageArea);
};

class SpriteAtlas {
  public:
    /// The largest page the renderer takes, at most `wanted`.
    static int MaxPage(SDL_Renderer* renderer, int wanted = 2048);

    /// The renderer's half: uploads the pages (textures go to `textures`) and names the
    /// pictures: by the names the content registered, and by file name without ".png".
    AtlasFigures Upload(SDL_Renderer* renderer, TextureTable& textures, AtlasSheets sheets,
                        const std::map<std::string, engine::SpriteInfo>& registered);

    const SpriteRegion* Find(const std::string& name) const {
        auto it = regions_.find(name);
        return it == regions_.end() ? nullptr : &it->second;
    }
    const SpriteRegion& blank() const { return blank_; }
    size_t size() const { return regions_.size(); }
    /// Uploads the deferred page of that texture id, if it is one still waiting.
    void UploadIfPending(SDL_Renderer* renderer, TextureTable& textures, int texture) {
        if (!pending_.empty()) UploadPending(renderer, textures, texture);
    }

  private:
    void UploadPending(SDL_Renderer* renderer, TextureTable& textures, int texture);

    std::unordered_map<std::string, SpriteRegion> regions_;
    std::unordered_map<int, PixelImage> pending_;  // deferred pages by their reserved id
    SpriteRegion blank_;
};

}  // namespace bloom::sdl
