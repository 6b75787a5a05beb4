#pragma once
// Texts rendered once with SDL_ttf into white textures and kept while they are drawn;
// colour, fades and outlines are applied when drawing, so they cost no new texture. A text
// not drawn for a while is dropped (a running timer label makes a new one every second).

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/sdl/scene_painter.h"
#include "platform/sdl/texture_table.h"

struct SDL_Renderer;
typedef struct _TTF_Font TTF_Font;

namespace bloom::sdl {

class TextCache {
  public:
    /// Font names map to `<fontsDir>/<name>.ttf`; an empty name to `defaultFont`.
    TextCache(SDL_Renderer* renderer, TextureTable& textures, std::string fontsDir,
              std::string defaultFont);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    const TextImage* Get(const TextRequest& request);
    /// Call once per frame: drops texts unused for `keepFrames` frames.
    void EndFrame(int keepFrames = 180);

    size_t size() const { return entries_.size(); }
    int rendered() const { return rendered_; }

  private:
    struct Entry {
        TextImage image;
        uint64_t lastFrame = 0;
    };
    TTF_Font* Font(const std::string& name, int pixelSize);

    SDL_Renderer* renderer_;
    TextureTable& textures_;
    std::string fontsDir_, defaultFont_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::unordered_map<std::string, Entry> entries_;
    std::string key_;
    uint64_t frame_ = 0;
    int rendered_ = 0;
};

}  // namespace bloom::sdl
