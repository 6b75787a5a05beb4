#pragma once
// Turns the object tree into a DrawList: world renderers (sprites, lines, particles) seen
// through the main camera, sorted by sorting layer, then order, then tree order; then the
// screen-space canvases bottom first, each in tree order. Textures come from a
// PaintSource, so this runs headless in tests with a fake one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/camera.h"
#include "engine/line_renderer.h"
#include "engine/particles.h"
#include "engine/sprite.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "platform/sdl/draw_list.h"

namespace bloom::sdl {

/// Where a picture lives: a texture and the part of it the picture covers.
struct SpriteRegion {
    int texture = -1;
    UvRect uv{};
    int pixelWidth = 0, pixelHeight = 0;
    /// The part of the picture with visible pixels, as shares of its width and height from
    /// its top-left corner: a quad drawn over only that part looks the same and blends
    /// fewer pixels.
    UvRect shown{};
};

/// A text to be rendered into a texture (white, tinted when drawn).
struct TextRequest {
    std::string_view text;
    std::string_view font;  // empty: the default font
    int pixelSize = 16;
    int wrapWidth = 0;  // pixels; 0 does not wrap
    int align = 0;      // lines aligned -1 left, 0 centre, 1 right
};

struct TextImage {
    int texture = -1;
    int width = 0, height = 0;
};

class PaintSource {
  public:
    virtual ~PaintSource() = default;
    /// The picture of a sprite name; null when there is none.
    virtual const SpriteRegion* Sprite(const std::string& name) = 0;
    /// An opaque white spot for plain colour (so plain shapes share the atlas batch).
    virtual SpriteRegion Blank() = 0;
    /// The rendered text; null when it cannot be rendered (no font).
    virtual const TextImage* Text(const TextRequest& request) = 0;
};

struct PaintCounts {
    int sprites = 0, lines = 0, particles = 0, images = 0, texts = 0, culled = 0;
};

class ScenePainter {
  public:
    /// World renderers through `camera` (nothing without one), for the world's screen size.
    PaintCounts PaintWorld(engine::World& world, const engine::Camera* camera, PaintSource& source,
                           DrawList& out);
    /// Every canvas of the world, bottom first; world-space ones through `camera`.
    PaintCounts PaintUi(engine::World& world, const engine::Camera* camera, PaintSource& source,
                        DrawList& out);

    /// The polygon (centre first) of a radial fill over `r`: `amount` of a full turn from
    /// `origin` (0 bottom, 1 right, 2 top, 3 left), clockwise as seen on screen or not.
    static std::vector<engine::Vec2> RadialFill(const engine::Rect& r, float amount, int origin,
                                                bool clockwise);
    /// The part of `r` a horizontal or vertical fill shows, and the matching part of `uv`.
    static engine::Rect LinearFill(const engine::Rect& r, engine::Image::FillMethod method,
                                   int origin, float amount, UvRect& uv);

  private:
    struct Item {
        int layer, order, seq;
        engine::Component* renderer;
        int kind;  // 0 sprite, 1 line, 2 particles
    };
    struct View {
        engine::Vec2 camera;
        float pixelsPerUnit = 1;
        float halfWidth = 0, halfHeight = 0;
        float width = 0, height = 0;
        engine::Vec2 ToScreen(engine::Vec3 p) const {
            return {halfWidth + (p.x - camera.x) * pixelsPerUnit,
                    halfHeight - (p.y - camera.y) * pixelsPerUnit};
        }
        bool Outside(const engine::Vec2* p, int n) const;
    };

    enum class Kind : uint8_t {
        Other,
        Sprite,
        Line,
        Particles,
        Image,
        Text,
        Canvas,
        Mask,
        Group,
        Rect
    };
    /// Where a UI object is on screen and how many pixels one of its units is.
    struct UiBox {
        engine::Rect rect;
        float pixelsPerUnit = 1;
    };
    Kind KindOf(const engine::Component& c);
    void Collect(const engine::GameObject& object, int& seq);
    void PaintSprite(const engine::SpriteRenderer& s, const View& view, PaintSource& source,
                     DrawList& out, PaintCounts& counts);
    void PaintLine(const engine::LineRenderer& l, const View& view, PaintSource& source,
                   DrawList& out, PaintCounts& counts);
    void PaintParticles(const engine::ParticleSystem& p, const View& view, PaintSource& source,
                        DrawList& out, PaintCounts& counts);

    static std::optional<View> MakeView(const engine::World& world, const engine::Camera* camera);
    UiBox BoxOf(const engine::GameObject& object, const engine::Canvas& canvas,
                const engine::RectTransform* rt) const;
    void PaintCanvasTree(const engine::GameObject& object, const engine::Canvas& canvas,
                         std::optional<ClipRect> clip, float alpha, PaintSource& source,
                         DrawList& out, PaintCounts& counts, bool isRoot);
    void PaintImage(const engine::Image& image, const UiBox& box, float alpha, PaintSource& source,
                    DrawList& out, PaintCounts& counts);
    void PaintText(const engine::Text& text, const engine::Canvas& canvas, const UiBox& box,
                   float alpha, PaintSource& source, DrawList& out, PaintCounts& counts);

    std::vector<Item> items_;
    std::optional<View> uiView_;                   // the main camera's, for world-space canvases
    std::unordered_map<const void*, Kind> kinds_;  // by the address of the dynamic type
};

}  // namespace bloom::sdl
