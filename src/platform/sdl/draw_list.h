#pragma once
// A frame's geometry as the GPU wants it: textured, coloured triangles in screen pixels,
// cut into batches that share one texture and one clip rectangle. Building it needs no
// SDL, so what ends up on screen can be checked headless.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math.h"
#include "engine/ui_rect.h"

namespace bloom::sdl {

/// Laid out for SDL_RenderGeometryRaw: position, colour, texture coordinate.
struct Vertex {
    float x = 0, y = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;
};

/// A clip rectangle in whole screen pixels.
struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ClipRect&) const = default;
};

struct Batch {
    int texture = -1;  // the renderer's texture id; -1 draws plain colour
    std::optional<ClipRect> clip;
    int firstIndex = 0, indexCount = 0;
};

/// A sub-rectangle of a texture in 0..1 coordinates.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

/// Where a frame differs from the one on screen, for a renderer whose picture stays put
/// between frames: only this rectangle needs drawing again.
struct Damage {
    ClipRect rect;
    /// Per vertex: drawn again (its new place and colour are on screen after the frame).
    std::vector<uint8_t> redrawn;
};

class DrawList {
  public:
    void Clear();

    /// Sets the clip rectangle for what follows (nothing: no clipping).
    void SetClip(std::optional<ClipRect> clip) { clip_ = clip; }

    /// A quad with corners in order top-left, top-right, bottom-right, bottom-left (as the
    /// picture is seen unflipped); uv maps the picture's own corners in the same order.
    void Quad(int texture, const engine::Vec2 (&corners)[4], UvRect uv, engine::Color color);
    /// The same with a texture coordinate and a colour per corner.
    void Quad(int texture, const engine::Vec2 (&corners)[4], const engine::Vec2 (&uvs)[4],
              const engine::Color (&colors)[4]);
    /// An axis-aligned quad.
    void Rect(int texture, const engine::Rect& r, UvRect uv, engine::Color color);
    /// A fan around vertex 0 of `points` (a convex polygon), with matching uvs.
    void Fan(int texture, const std::vector<engine::Vec2>& points,
             const std::vector<engine::Vec2>& uvs, engine::Color color);

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    const std::vector<Batch>& batches() const { return batches_; }
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }

    static Vertex MakeVertex(engine::Vec2 p, engine::Vec2 uv, engine::Color c);

    /// How many leading indices (whole triangles, in drawing order) draw exactly the same
    /// in both lists: same texture, clip and vertices. What lies before it can be drawn
    /// once and kept.
    int CommonPrefix(const DrawList& other) const;
    /// Whether both lists put the same picture on screen: the same triangles, textures,
    /// clips, colours and texture coordinates, corners moved by less than `tolerance`
    /// pixels (a motion too small to see is no reason to draw again).
    bool LooksLike(const DrawList& other, float tolerance) const;

    /// Against `shown` (what is on screen, the same triangles, textures and clips): the
    /// rectangle (in whole pixels, widened by one for filtering) around every triangle that
    /// moved by `tolerance` or more or changed colour or texture coordinates, old place and
    /// new, grown until no triangle that moved at all is cut by its edge. Nothing when the
    /// lists differ in shape, or when nothing changed that shows.
    std::optional<Damage> DamageAgainst(const DrawList& shown, float tolerance) const;
    /// Takes `shown`'s vertices where `damage` left them as they were on screen, so the
    /// list describes the screen after a frame drawn only inside the damage.
    void KeepUndrawn(const DrawList& shown, const Damage& damage);

  private:
    /// Starts a batch unless the last one has the same texture and clip.
    void Open(int texture);

    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<Batch> batches_;
    std::optional<ClipRect> clip_;
};

}  // namespace bloom::sdl
