#include "platform/sdl/sdl_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

#include "engine/camera.h"

namespace bloom::sdl {

static_assert(sizeof(SDL_Color) == 4, "vertex colours are four bytes");

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, std::string assetsDir)
    : renderer_(renderer), assetsDir_(std::move(assetsDir)) {
    text_ = std::make_unique<TextCache>(renderer_, textures_, assetsDir_ + "/fonts",
                                        "Comfortaa-Bold.ttf");
}

SdlRenderer::~SdlRenderer() {
    text_.reset();
}

namespace {
constexpr int kLargestPage = 2048;
int DecodeThreads() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}
}  // namespace

std::future<AtlasSheets> SdlRenderer::DecodeSprites(const std::string& assetsDir) {
    return std::async(std::launch::async, [dir = assetsDir + "/sprites"] {
        return AtlasSheets::Prepare(dir, kLargestPage, DecodeThreads());
    });
}

AtlasFigures SdlRenderer::LoadSprites(std::future<AtlasSheets> decoding,
                                      const engine::Resources& resources) {
    AtlasSheets sheets = decoding.valid() ? decoding.get() : AtlasSheets{};
    // A renderer that takes only smaller textures gets smaller pages.
    const int maxPage = SpriteAtlas::MaxPage(renderer_, kLargestPage);
    bool fits = decoding.valid() || !sheets.pages.empty();
    for (const RgbaImage& page : sheets.pages)
        fits = fits && page.width <= maxPage && page.height <= maxPage;
    if (!fits) sheets = AtlasSheets::Prepare(assetsDir_ + "/sprites", maxPage, DecodeThreads());
    return atlas_.Upload(renderer_, textures_, std::move(sheets), resources.sprites());
}

FrameFigures SdlRenderer::Draw(engine::World& world) {
    FrameFigures f;
    const engine::Camera* camera = engine::Camera::main(world);
    engine::Color bg = camera ? camera->backgroundColor : engine::Color::Black();
    auto byte = [](float c) { return static_cast<Uint8>(engine::Clamp01(c) * 255 + 0.5f); };
    SDL_SetRenderDrawColor(renderer_, byte(bg.r), byte(bg.g), byte(bg.b), 255);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderClear(renderer_);

    list_.Clear();
    f.world = painter_.PaintWorld(world, camera, *this, list_);
    f.ui = painter_.PaintUi(world, camera, *this, list_);
    f.batches = static_cast<int>(list_.batches().size());
    f.triangles = list_.triangleCount();
    Submit();
    text_->EndFrame();
    return f;
}

void SdlRenderer::Submit() {
    const std::vector<Vertex>& v = list_.vertices();
    const std::vector<int>& idx = list_.indices();
    if (v.empty()) return;
    const float* xy = &v[0].x;
    const SDL_Color* color = reinterpret_cast<const SDL_Color*>(&v[0].r);
    const float* uv = &v[0].u;
    constexpr int stride = sizeof(Vertex);
    std::optional<ClipRect> clip;
    for (const Batch& b : list_.batches()) {
        if (b.indexCount == 0) continue;
        if (b.clip != clip) {
            clip = b.clip;
            if (clip) {
                SDL_Rect r{clip->x, clip->y, clip->w, clip->h};
                SDL_RenderSetClipRect(renderer_, &r);
            } else {
                SDL_RenderSetClipRect(renderer_, nullptr);
            }
        }
        SDL_RenderGeometryRaw(renderer_, textures_.Get(b.texture), xy, stride, color, stride, uv,
                              stride, static_cast<int>(v.size()), idx.data() + b.firstIndex,
                              b.indexCount, sizeof(int));
    }
    if (clip) SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace bloom::sdl
