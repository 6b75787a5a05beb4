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
    SDL_RendererInfo info{};
    const bool known = SDL_GetRendererInfo(renderer_, &info) == 0;
    targets_ = known && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    // The software renderer draws into the window's own picture, which keeps what was drawn;
    // a GPU's back buffer holds nothing reliable after it was presented.
    retained_ = known && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SdlRenderer::~SdlRenderer() {
    if (cache_) SDL_DestroyTexture(cache_);
    text_.reset();
}

namespace {
constexpr int kLargestPage = 1024;
// The pictures decode while SDL starts and the game is built on the main thread: every
// core but that one's, up to eight (the largest picture alone takes an eighth of the work).
int DecodeThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 8u));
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
    for (const PixelImage& page : sheets.pages)
        fits = fits && page.width <= maxPage && page.height <= maxPage;
    if (!fits) sheets = AtlasSheets::Prepare(assetsDir_ + "/sprites", maxPage, DecodeThreads());
    return atlas_.Upload(renderer_, textures_, std::move(sheets), resources.sprites());
}

namespace {

// Motion below a quarter of a pixel is not worth a frame (the pieces' breathing moves them
// by a tenth of one per frame: they are drawn again once it shows).
constexpr float kUnseenMotion = 0.25f;
// The still layers are kept once they cover this many triangles.
constexpr int kMinKeptIndices = 3 * 64;
// A frame that changed over more than this share of the screen is drawn in full.
constexpr double kLargestDamage = 0.5;

Uint8 Byte(float c) {
    return static_cast<Uint8>(engine::Clamp01(c) * 255 + 0.5f);
}

bool SameColor(engine::Color a, engine::Color b) {
    return Byte(a.r) == Byte(b.r) && Byte(a.g) == Byte(b.g) && Byte(a.b) == Byte(b.b);
}

}  // namespace

void SdlRenderer::Invalidate() {
    shownValid_ = false;
    cachedCount_ = 0;
}

FrameFigures SdlRenderer::Draw(engine::World& world) {
    FrameFigures f;
    const engine::Camera* camera = engine::Camera::main(world);
    const engine::Color bg = camera ? camera->backgroundColor : engine::Color::Black();

    list_.Clear();
    f.world = painter_.PaintWorld(world, camera, *this, list_);
    f.ui = painter_.PaintUi(world, camera, *this, list_);
    f.batches = static_cast<int>(list_.batches().size());
    f.triangles = list_.triangleCount();
    const uint64_t textures = textures_.generation();

    if (shownValid_ && shown_.textures == textures && SameColor(shown_.background, bg) &&
        list_.LooksLike(shown_.list, kUnseenMotion)) {
        f.drawn = false;
    } else {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer_, &width, &height);
        if (width != cacheWidth_ || height != cacheHeight_) cachedCount_ = 0;
        // What changed since the frame on screen, where only that needs drawing again.
        std::optional<Damage> damage;
        if (retained_ && shownValid_ && shown_.textures == textures &&
            SameColor(shown_.background, bg))
            damage = list_.DamageAgainst(shown_.list, kUnseenMotion);
        if (damage) {
            ClipRect& r = damage->rect;
            const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
            const int x1 = std::min(width, r.x + r.w), y1 = std::min(height, r.y + r.h);
            r = ClipRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
            if (static_cast<double>(r.w) * r.h > kLargestDamage * width * height) damage.reset();
        }
        // The kept picture serves while what it holds is still at the bottom of the frame.
        bool keep = cachedCount_ > 0 && cached_.textures == textures &&
                    SameColor(cached_.background, bg) &&
                    list_.CommonPrefix(cached_.list) >= cachedCount_;
        if (targets_ && previous_.textures == textures && SameColor(previous_.background, bg)) {
            // What did not change since the last frame is likely to stay: keep it (again,
            // when much more has come to rest than the kept picture holds).
            const int still = list_.CommonPrefix(previous_.list);
            if (still >= kMinKeptIndices && (!keep || still > 2 * cachedCount_))
                keep = Bake(still, bg) || keep;
        }
        SDL_SetRenderDrawColor(renderer_, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
        SDL_RenderSetClipRect(renderer_, nullptr);
        if (!keep) cachedCount_ = 0;
        if (damage) {
            const SDL_Rect r{damage->rect.x, damage->rect.y, damage->rect.w, damage->rect.h};
            if (r.w > 0 && r.h > 0) {
                SDL_RenderSetClipRect(renderer_, &r);
                if (keep) {
                    SDL_RenderCopy(renderer_, cache_, &r, &r);
                } else {
                    // Clearing ignores the clip: fill the rectangle with the background.
                    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                    SDL_RenderFillRect(renderer_, &r);
                    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                }
                SDL_RenderSetClipRect(renderer_, nullptr);
                damage_ = damage->rect;
                Submit(cachedCount_);
                damage_.reset();
            }
            f.partial = true;
            f.damagedPixels = r.w * r.h;
            f.cachedTriangles = cachedCount_ / 3;
            // Outside the rectangle the screen still shows the earlier places.
            DrawList screen = list_;
            screen.KeepUndrawn(shown_.list, *damage);
            shown_.list = std::move(screen);
        } else if (keep) {
            SDL_RenderCopy(renderer_, cache_, nullptr, nullptr);
            f.cachedTriangles = cachedCount_ / 3;
            Submit(cachedCount_);
            shown_.list = list_;
        } else {
            SDL_RenderClear(renderer_);
            Submit(0);
            shown_.list = list_;
        }
        shown_.background = bg;
        shown_.textures = textures;
        shownValid_ = true;
    }
    std::swap(previous_.list, list_);
    previous_.background = bg;
    previous_.textures = textures;
    text_->EndFrame();
    return f;
}

bool SdlRenderer::Bake(int count, engine::Color background) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    if (!cache_ || width != cacheWidth_ || height != cacheHeight_) {
        if (cache_) SDL_DestroyTexture(cache_);
        cache_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                   width, height);
        cacheWidth_ = width;
        cacheHeight_ = height;
        if (!cache_) {
            targets_ = false;  // this renderer cannot keep pictures after all
            cachedCount_ = 0;
            return false;
        }
        SDL_SetTextureBlendMode(cache_, SDL_BLENDMODE_NONE);  // opaque: copied as it is
    }
    if (SDL_SetRenderTarget(renderer_, cache_) != 0) {
        cachedCount_ = 0;
        return false;
    }
    SDL_SetRenderDrawColor(renderer_, Byte(background.r), Byte(background.g), Byte(background.b),
                           255);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderClear(renderer_);
    cached_.list = list_;
    cached_.background = background;
    cached_.textures = textures_.generation();
    cachedCount_ = count;
    SubmitRange(0, count);
    SDL_SetRenderTarget(renderer_, nullptr);
    return true;
}

void SdlRenderer::Submit(int from) {
    SubmitRange(from, static_cast<int>(list_.indices().size()));
}

void SdlRenderer::SubmitRange(int from, int to) {
    const std::vector<Vertex>& v = list_.vertices();
    const std::vector<int>& idx = list_.indices();
    if (v.empty() || from >= to) return;
    const float* xy = &v[0].x;
    const SDL_Color* color = reinterpret_cast<const SDL_Color*>(&v[0].r);
    const float* uv = &v[0].u;
    constexpr int stride = sizeof(Vertex);
    std::optional<ClipRect> clip;
    for (const Batch& b : list_.batches()) {
        const int first = std::max(b.firstIndex, from);
        const int last = std::min(b.firstIndex + b.indexCount, to);
        if (last <= first) continue;
        std::optional<ClipRect> want = b.clip;
        if (damage_) {
            const ClipRect& d = *damage_;
            const ClipRect c = want.value_or(d);
            const int x0 = std::max(c.x, d.x), y0 = std::max(c.y, d.y);
            const int x1 = std::min(c.x + c.w, d.x + d.w), y1 = std::min(c.y + c.h, d.y + d.h);
            if (x1 <= x0 || y1 <= y0) continue;
            want = ClipRect{x0, y0, x1 - x0, y1 - y0};
        }
        if (want != clip) {
            clip = want;
            if (clip) {
                SDL_Rect r{clip->x, clip->y, clip->w, clip->h};
                SDL_RenderSetClipRect(renderer_, &r);
            } else {
                SDL_RenderSetClipRect(renderer_, nullptr);
            }
        }
        SDL_RenderGeometryRaw(renderer_, textures_.Get(b.texture), xy, stride, color, stride, uv,
                              stride, static_cast<int>(v.size()), idx.data() + first, last - first,
                              sizeof(int));
    }
    if (clip) SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace bloom::sdl
