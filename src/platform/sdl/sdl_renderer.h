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
struct SDL_Texture;

namespace bloom::sdl {

struct FrameFigures {
    PaintCounts world, ui;
    int batches = 0, triangles = 0;
    /// Whether anything was drawn: a frame that looks as the one on screen is not, and
    /// then there is nothing to present.
    bool drawn = true;
    /// Triangles that came from the kept picture of the still layers instead.
    int cachedTriangles = 0;
    /// Drawn only where it differs from the frame on screen (a renderer whose picture
    /// stays between frames), over this many pixels.
    bool partial = false;
    int damagedPixels = 0;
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
    /// Paints the frame and, unless it looks as the one on screen, draws it (presenting is
    /// the window's job, and only needed when `drawn`). The still layers at the bottom
    /// (backdrop, board cells, outline: whatever has not changed since the last frame) are
    /// drawn once into a picture of their own and copied, without blending, while they
    /// stay as they are. Where the picture on screen stays between frames (the software
    /// renderer), a frame that changed only in places is drawn only there.
    FrameFigures Draw(engine::World& world);
    /// The window's picture was lost or resized: the next frame is drawn in full.
    void Invalidate();

    /// A deferred picture is uploaded here, the first time a frame draws it.
    const SpriteRegion* Sprite(const std::string& name) override {
        const SpriteRegion* region = atlas_.Find(name);
        if (region) atlas_.UploadIfPending(renderer_, textures_, region->texture);
        return region;
    }
    SpriteRegion Blank() override { return atlas_.blank(); }
    const TextImage* Text(const TextRequest& request) override { return text_->Get(request); }

  private:
    /// Draws the triangles of `list_` from index position `from` on (inside `damage_` when
    /// there is one).
    void Submit(int from);
    void SubmitRange(int from, int to);
    /// Draws the first `count` indices of `list_` into the kept picture.
    bool Bake(int count, engine::Color background);

    struct Kept {
        DrawList list;
        engine::Color background;
        uint64_t textures = 0;  // the texture table's generation when it was made
    };

    SDL_Renderer* renderer_;
    std::string assetsDir_;
    TextureTable textures_;
    SpriteAtlas atlas_;
    std::unique_ptr<TextCache> text_;
    ScenePainter painter_;
    DrawList list_;
    Kept shown_;  // on screen now
    bool shownValid_ = false;
    Kept previous_;  // painted last frame (drawn or not)
    Kept cached_;    // in `cache_`: its first `cachedCount_` indices
    int cachedCount_ = 0;
    SDL_Texture* cache_ = nullptr;
    int cacheWidth_ = 0, cacheHeight_ = 0;
    bool targets_ = false;   // the renderer can draw into textures
    bool retained_ = false;  // the picture on screen stays as drawn until drawn over
    std::optional<ClipRect> damage_;
};

}  // namespace bloom::sdl
