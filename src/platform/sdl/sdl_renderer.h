#pragma once
// Draws a world into an SDL renderer: the camera's background, the world renderers and the
// canvases, as a few SDL_RenderGeometry batches.

#include <future>
#include <memory>
#include <string>

#include "engine/world.h"
#include "platform/sdl/draw_list.h"
#include "platform/sdl/scene_painter.h"
#include "platform/sdl/sprite_atlas.h"
#include "platform/sdl/text_cache.h"
#include "platform/sdl/texture_table.h"

struct SDL_Renderer;

namespace bloom::sdl {

struct FrameFigures {
    PaintCounts world, ui;
    int batches = 0, triangles = 0;
};

class SdlRenderer : public PaintSource {
  public:
    /// `assetsDir` holds sprites/ and fonts/.
    SdlRenderer(SDL_Renderer* renderer, std::string assetsDir);
    ~SdlRenderer() override;

    /// Starts decoding and packing the sprite pictures of `<assetsDir>/sprites` on other
    /// threads; needs no window, so it can start first thing.
    static std::future<AtlasSheets> DecodeSprites(const std::string& assetsDir);
    /// Waits for the pictures and uploads them; call once the content has registered its
    /// sprites.
    AtlasFigures LoadSprites(std::future<AtlasSheets> decoding, const engine::Resources& resources);
    /// Clears and draws the frame (presenting is the window's job).
    FrameFigures Draw(engine::World& world);

    const SpriteRegion* Sprite(const std::string& name) override { return atlas_.Find(name); }
    SpriteRegion Blank() override { return atlas_.blank(); }
    const TextImage* Text(const TextRequest& request) override { return text_->Get(request); }

  private:
    void Submit();

    SDL_Renderer* renderer_;
    std::string assetsDir_;
    TextureTable textures_;
    SpriteAtlas atlas_;
    std::unique_ptr<TextCache> text_;
    ScenePainter painter_;
    DrawList list_;
};

}  // namespace bloom::sdl
