/*
 * Walks the object tree and emits quads and fans into a DrawList, in two separate passes.
 * PaintWorld gathers the drawable renderers into items_, sorts them and projects each through a
 * View; PaintUi recurses through each canvas, handing clip and fade down by value. Both passes
 * sort components with KindOf, whose cache kinds_ outlives the frame, and both get their textures
 * from the PaintSource. PaintUi must set uiView_ before it walks the canvases, because BoxOf reads
 * it to place world-space ones.
 */
#include "platform/sdl/scene_painter.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace bloom::sdl {

using engine::Color;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int kSprite = 0, kLine = 1, kParticles = 2;

Vec2 UvAt(const UvRect& uv, float fx, float fy) {
    return {engine::Lerp(uv.u0, uv.u1, fx), engine::Lerp(uv.v0, uv.v1, fy)};
}

// The rectangle is rounded outwards, so a partly covered pixel stays inside the clip: x 10.4 with
// width 5.2 ends at 15.6 and becomes x 10, w 6. With no clip in force yet, the result is that
// rectangle alone.
std::optional<ClipRect> Intersect(std::optional<ClipRect> a, const engine::Rect& r) {
    ClipRect b{static_cast<int>(std::floor(r.x)), static_cast<int>(std::floor(r.y)),
               static_cast<int>(std::ceil(r.x + r.width)) - static_cast<int>(std::floor(r.x)),
               static_cast<int>(std::ceil(r.y + r.height)) - static_cast<int>(std::floor(r.y))};
    if (!a) return b;
    int x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    int x1 = std::min(a->x + a->w, b.x + b.w), y1 = std::min(a->y + a->h, b.y + b.h);
    // Rectangles that do not meet give a clip of zero size, never a negative one. It must stay a
    // ClipRect, because nullopt means no clipping and would show everything.
    return ClipRect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The texture rectangle of `part` (shares from the top-left) of the picture at `uv`.
UvRect PartOf(const UvRect& uv, const UvRect& part) {
    // The differences keep their sign, so a mirrored uv works too. With u from 0.2 to 0.6 and a
    // part from 0.25 to 0.75 the result runs from 0.3 to 0.5.
    const float du = uv.u1 - uv.u0, dv = uv.v1 - uv.v0;
    return UvRect{uv.u0 + du * part.u0, uv.v0 + dv * part.v0, uv.u0 + du * part.u1,
                  uv.v0 + dv * part.v1};
}

// A round cap of radius r at p (plain colour), so segments meet without notches.
void Cap(DrawList& out, const SpriteRegion& blank, Vec2 p, float r, Color c) {
    // Twelve corners, one every 30 degrees. All of them sample the middle of the blank region, so
    // no neighbouring texels reach the disc and its colour comes from c.
    constexpr int kSides = 12;
    std::vector<Vec2> pts, uvs;
    Vec2 uv = UvAt(blank.uv, 0.5f, 0.5f);
    for (int i = 0; i < kSides; ++i) {
        float a = 2 * engine::kPi * i / kSides;
        pts.push_back({p.x + r * std::cos(a), p.y + r * std::sin(a)});
        uvs.push_back(uv);
    }
    out.Fan(blank.texture, pts, uvs, c);
}

}  // namespace

// Compares the bounding box of the points with the screen, so a tilted quad near a corner may pass
// without showing. A box that only touches the edge counts as inside. Reads p[0] first, so n must
// be at least 1.
bool ScenePainter::View::Outside(const Vec2* p, int n) const {
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    return x1 < 0 || y1 < 0 || x0 > width || y0 > height;
}

// --- world -------------------------------------------------------------------------------

ScenePainter::Kind ScenePainter::KindOf(const engine::Component& c) {
    // dynamic_cast compares type names; a frame asks about every component of the tree, so
    // the answer is kept per dynamic type.
    const void* type = &typeid(c);
    if (auto it = kinds_.find(type); it != kinds_.end()) return it->second;
    // The first matching cast decides. Other is stored as well, so a component type that is never
    // painted also pays for the row of casts just once.
    Kind k = Kind::Other;
    if (dynamic_cast<const engine::SpriteRenderer*>(&c))
        k = Kind::Sprite;
    else if (dynamic_cast<const engine::LineRenderer*>(&c))
        k = Kind::Line;
    else if (dynamic_cast<const engine::ParticleSystem*>(&c))
        k = Kind::Particles;
    else if (dynamic_cast<const engine::Image*>(&c))
        k = Kind::Image;
    else if (dynamic_cast<const engine::Text*>(&c))
        k = Kind::Text;
    else if (dynamic_cast<const engine::Canvas*>(&c))
        k = Kind::Canvas;
    else if (dynamic_cast<const engine::RectMask2D*>(&c))
        k = Kind::Mask;
    else if (dynamic_cast<const engine::CanvasGroup*>(&c))
        k = Kind::Group;
    else if (dynamic_cast<const engine::RectTransform*>(&c))
        k = Kind::Rect;
    kinds_.emplace(type, k);
    return k;
}

// Numbers the renderers depth first, an object's own components before its children. seq is shared
// by reference through the recursion, so the numbers run on across branches and can settle ties in
// the sort. An inactive object drops its whole subtree, a disabled component only itself.
void ScenePainter::Collect(const engine::GameObject& object, int& seq) {
    if (!object.activeInHierarchy()) return;
    for (const auto& c : object.components()) {
        if (!c->enabled()) continue;
        engine::Component* comp = c.get();
        switch (KindOf(*comp)) {
            case Kind::Sprite: {
                auto* s = static_cast<engine::SpriteRenderer*>(comp);
                if (!s->sprite.empty() && s->color.a > 0)
                    items_.push_back({s->sortingLayer, s->sortingOrder, seq++, comp, kSprite});
                break;
            }
            case Kind::Line: {
                auto* l = static_cast<engine::LineRenderer*>(comp);
                // PaintLine divides by the point count minus one, so it relies on this check for
                // at least two points.
                if (l->positionCount() >= 2)
                    items_.push_back({l->sortingLayer, l->sortingOrder, seq++, comp, kLine});
                break;
            }
            case Kind::Particles: {
                auto* p = static_cast<engine::ParticleSystem*>(comp);
                if (p->particleCount() > 0)
                    items_.push_back({p->sortingLayer, p->sortingOrder, seq++, comp, kParticles});
                break;
            }
            default:
                break;
        }
    }
    for (const auto& child : object.children()) Collect(*child, seq);
}

std::optional<ScenePainter::View> ScenePainter::MakeView(const engine::World& world,
                                                         const engine::Camera* camera) {
    // No view means nothing can be projected: there is no camera, the screen has no area, or the
    // scale could not be inverted below. At 0.01 units per pixel the view has 100 pixels per unit;
    // on an 800 by 600 screen with the camera at the origin, world point (1, 2) lands at (500,
    // 100), as screen y grows downwards.
    if (!camera || world.screenWidth() <= 0 || world.screenHeight() <= 0) return std::nullopt;
    float upp = camera->unitsPerPixel();
    if (upp <= 0) return std::nullopt;
    View view;
    view.camera = camera->transform().position().xy();
    view.pixelsPerUnit = 1.0f / upp;
    view.width = static_cast<float>(world.screenWidth());
    view.height = static_cast<float>(world.screenHeight());
    view.halfWidth = view.width * 0.5f;
    view.halfHeight = view.height * 0.5f;
    return view;
}

PaintCounts ScenePainter::PaintWorld(engine::World& world, const engine::Camera* camera,
                                     PaintSource& source, DrawList& out) {
    PaintCounts counts;
    const std::optional<View> made = MakeView(world, camera);
    if (!made) return counts;
    const View& view = *made;
    // The items hold plain pointers into the tree, so the list is rebuilt on every call; clearing
    // it keeps the allocated memory for the next frame.
    items_.clear();
    int seq = 0;
    Collect(world.sceneRoot(), seq);
    // seq differs for every item, so no two compare equal and the result is fixed even though
    // std::sort is not stable.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.seq < b.seq;
    });
    // World renderers are not masked, so a clip left on the list by earlier drawing has to go
    // first.
    out.SetClip(std::nullopt);
    for (const Item& item : items_) {
        switch (item.kind) {
            case kSprite:
                PaintSprite(static_cast<const engine::SpriteRenderer&>(*item.renderer), view,
                            source, out, counts);
                break;
            case kLine:
                PaintLine(static_cast<const engine::LineRenderer&>(*item.renderer), view, source,
                          out, counts);
                break;
            default:
                PaintParticles(static_cast<const engine::ParticleSystem&>(*item.renderer), view,
                               source, out, counts);
        }
    }
    return counts;
}

void ScenePainter::PaintSprite(const engine::SpriteRenderer& s, const View& view,
                               PaintSource& source, DrawList& out, PaintCounts& counts) {
    const SpriteRegion* region = source.Sprite(s.sprite);
    if (!region) return;
    Vec2 size = s.size;
    // A size of zero on both axes means the sprite's own size from the resources, or one unit
    // square when they have no entry for it.
    if (size.x == 0 && size.y == 0) {
        const engine::SpriteInfo* info = s.world().resources().FindSprite(s.sprite);
        size = info ? info->size : Vec2{1, 1};
    }
    const engine::Transform& t = s.transform();
    Vec3 scale = t.lossyScale();
    Vec3 centre = t.position();
    float hw = size.x * scale.x * 0.5f, hh = size.y * scale.y * 0.5f;
    float rot = t.rotation();
    // Only the part of the picture that shows is drawn: its edges as placed around the
    // centre, a flip mirroring them.
    const UvRect& part = region->shown;
    // Edges are offsets from the centre, y up, while the shares count from the top-left. With hw 2
    // and a part from u 0.25 to 0.75, left is -2 + 4 * 0.25 = -1 and right is 1; with hh 1 and v
    // from 0 to 0.5, top is 1 and bottom is 0.
    UvRect uv = PartOf(region->uv, part);
    float left = -hw + 2 * hw * part.u0, right = -hw + 2 * hw * part.u1;
    float top = hh - 2 * hh * part.v0, bottom = hh - 2 * hh * part.v1;
    // Mirroring about the centre swaps the two edges and negates them, which keeps left below
    // right: -2 and 1 become -1 and 2. The uv ends swap along with them, so an off-centre visible
    // part moves to the other side.
    if (s.flipX) {
        std::swap(uv.u0, uv.u1);
        std::swap(left, right);
        left = -left, right = -right;
    }
    if (s.flipY) {
        std::swap(uv.v0, uv.v1);
        std::swap(top, bottom);
        top = -top, bottom = -bottom;
    }
    // clipTop is a height in world units. The cut works on the edges before any rotation, so it
    // applies only to upright sprites whose top edge is above their bottom edge.
    if (rot == 0 && top > bottom && centre.y + top > s.clipTop) {
        // Cut at the clip height: the picture's top part and its texture with it.
        if (centre.y + bottom >= s.clipTop) return;
        // Both edges are relative to the centre, so the clip height is made relative too. For top
        // 1, bottom -1 and a cut at 0.5, a quarter of the height goes and v0 moves a quarter of
        // the way to v1. The signed difference keeps this right after a vertical flip.
        const float cut = s.clipTop - centre.y;
        uv.v0 += (uv.v1 - uv.v0) * (top - cut) / (top - bottom);
        top = cut;
    }
    // Corners in the picture's own order: top-left, top-right, bottom-right, bottom-left.
    const Vec2 local[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    Vec2 corners[4];
    // Rotation is about the sprite's centre, so it comes before the centre is added; the order of
    // the corners must match the order in which the quad takes its uv.
    for (int i = 0; i < 4; ++i) {
        Vec2 w = rot != 0 ? engine::Rotate(local[i], rot) : local[i];
        corners[i] = view.ToScreen({centre.x + w.x, centre.y + w.y, 0});
    }
    if (view.Outside(corners, 4)) {
        ++counts.culled;
        return;
    }
    out.Quad(region->texture, corners, uv, s.color);
    ++counts.sprites;
}

void ScenePainter::PaintLine(const engine::LineRenderer& l, const View& view, PaintSource& source,
                             DrawList& out, PaintCounts& counts) {
    const int n = l.positionCount();
    // A line whose picture cannot be found is still drawn, in plain colour from the blank region,
    // with discs instead of brush dabs at its points.
    const SpriteRegion* region = l.sprite.empty() ? nullptr : source.Sprite(l.sprite);
    const SpriteRegion blank = source.Blank();
    const SpriteRegion& tex = region ? *region : blank;
    std::vector<Vec2> pts(n);
    for (int i = 0; i < n; ++i) pts[i] = view.ToScreen(l.WorldPosition(i));
    if (view.Outside(pts.data(), n)) {
        ++counts.culled;
        return;
    }
    for (int i = 0; i + 1 < n; ++i) {
        // Width and colour follow the point index, not the distance along the line: four points
        // sit at 0, 1/3, 2/3 and 1 however unevenly they are spaced.
        float t0 = float(i) / (n - 1), t1 = float(i + 1) / (n - 1);
        Vec2 a = pts[i], b = pts[i + 1];
        Vec2 d = b - a;
        float len = d.Length();
        // Points that coincide give no direction, and the normal below divides by the length. The
        // round ends drawn afterwards still cover such a spot.
        if (len < 1e-4f) continue;
        Vec2 nrm{-d.y / len, d.x / len};
        // Half the width, in pixels, because the quad reaches that far to each side of the centre
        // line: a width of 0.2 at 100 pixels per unit gives 10. The two ends may differ, which
        // makes the segment taper.
        float wa = l.WidthAt(t0) * view.pixelsPerUnit * 0.5f;
        float wb = l.WidthAt(t1) * view.pixelsPerUnit * 0.5f;
        Color ca = l.ColorAt(t0), cb = l.ColorAt(t1);
        const Vec2 corners[4] = {a + nrm * wa, b + nrm * wb, b - nrm * wb, a - nrm * wa};
        // A picture is a brush: its middle column is the profile across the line, so a
        // soft dot gives a soft line of even strength however long the segment.
        const float mid = (tex.uv.u0 + tex.uv.u1) * 0.5f;
        const Vec2 uvs[4] = {
            {mid, tex.uv.v0}, {mid, tex.uv.v0}, {mid, tex.uv.v1}, {mid, tex.uv.v1}};
        const Color colors[4] = {ca, cb, cb, ca};
        out.Quad(tex.texture, corners, uvs, colors);
    }
    // Round ends at every point, so segments meet without notches: the brush itself, or a
    // disc of plain colour.
    for (int i = 0; i < n; ++i) {
        // Uses the same index share as the segments, so each dab has the width and colour that the
        // segments have where they meet it.
        const float t = float(i) / (n - 1);
        const float r = l.WidthAt(t) * view.pixelsPerUnit * 0.5f;
        if (region) {
            const engine::Rect dab{pts[i].x - r, pts[i].y - r, 2 * r, 2 * r};
            out.Rect(tex.texture, dab, tex.uv, l.ColorAt(t));
        } else {
            Cap(out, blank, pts[i], r, l.ColorAt(t));
        }
    }
    ++counts.lines;
}

// Each particle is tested against the screen by itself, since one system can spread far beyond it;
// those left out are not added to culled. Without a usable picture, particles are plain coloured
// squares.
void ScenePainter::PaintParticles(const engine::ParticleSystem& p, const View& view,
                                  PaintSource& source, DrawList& out, PaintCounts& counts) {
    const SpriteRegion* region = p.sprite.empty() ? nullptr : source.Sprite(p.sprite);
    const SpriteRegion tex = region ? *region : source.Blank();
    for (int k = 0; k < p.particleCount(); ++k) {
        const engine::Particle q = p.particle(k);
        if (q.color.a <= 0 || q.size <= 0) continue;
        // size is the full side of the square in world units; the corners turn about the
        // particle's position.
        float h = q.size * 0.5f;
        const Vec2 local[4] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
        Vec2 corners[4];
        for (int i = 0; i < 4; ++i) {
            Vec2 w = q.rotation != 0 ? engine::Rotate(local[i], q.rotation) : local[i];
            corners[i] = view.ToScreen({q.position.x + w.x, q.position.y + w.y, 0});
        }
        if (view.Outside(corners, 4)) continue;
        out.Quad(tex.texture, corners, tex.uv, q.color);
        ++counts.particles;
    }
}

// --- screen-space UI -----------------------------------------------------------------------

PaintCounts ScenePainter::PaintUi(engine::World& world, const engine::Camera* camera,
                                  PaintSource& source, DrawList& out) {
    PaintCounts counts;
    // Taken afresh on every call. When it is empty, world-space canvases get no placement from it,
    // while screen-space ones do not need it.
    uiView_ = MakeView(world, camera);
    for (engine::Canvas* canvas : engine::Canvas::Collect(world)) {
        // Groups above the canvas fade it too.
        float alpha = 1;
        // Starts at the parent because PaintCanvasTree applies a group on the canvas object
        // itself; starting at the canvas would fade it twice. Factors multiply, so two enabled
        // groups at 0.5 leave 0.25.
        for (const engine::GameObject* o = canvas->gameObject().parent(); o; o = o->parent())
            if (auto* g = o->GetComponent<engine::CanvasGroup>(); g && g->enabled())
                alpha *= engine::Clamp01(g->alpha);
        PaintCanvasTree(canvas->gameObject(), *canvas, std::nullopt, alpha, source, out, counts,
                        true);
    }
    out.SetClip(std::nullopt);
    return counts;
}

ScenePainter::UiBox ScenePainter::BoxOf(const engine::GameObject& object,
                                        const engine::Canvas& canvas,
                                        const engine::RectTransform* rt) const {
    UiBox box;
    if (canvas.renderMode == engine::Canvas::RenderMode::WorldSpace) {
        // As the layout places it: the pivot at the object's world position, sizeDelta times
        // the lossy scale in world units, through the main camera (taken once per frame).
        if (!uiView_) return box;
        const Vec2 size = rt ? rt->sizeDelta : Vec2{};
        const Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
        const Vec3 scale = object.transform().lossyScale();
        const Vec2 c = uiView_->ToScreen(object.transform().position());
        const float ppu = uiView_->pixelsPerUnit;
        // The scale's sign is dropped, so a mirrored object still gets a box of positive size.
        const float w = size.x * std::abs(scale.x) * ppu, h = size.y * std::abs(scale.y) * ppu;
        // The pivot counts up from the bottom while screen y runs down, hence 1 - pivot.y. With
        // the pivot at (400, 300), a box of 200 by 100 and pivot (0.5, 0), the top-left corner is
        // (300, 200) and the bottom edge passes through the pivot.
        box.rect = {c.x - w * pivot.x, c.y - h * (1 - pivot.y), w, h};
        box.pixelsPerUnit = std::abs(scale.y) * ppu;
        return box;
    }
    box.rect = rt ? rt->ScreenRect() : engine::ScreenRectOf(object);
    box.pixelsPerUnit = rt ? rt->PixelsPerUnit().y : canvas.scaleFactor();
    return box;
}

// Looks over the components twice: first to learn the mask, fade and rect, then to paint, so a
// group or mask listed after an image still affects it. clip and alpha are copies, so changes here
// reach this object and its descendants but not its siblings. Children come last and therefore lie
// on top of their parent.
void ScenePainter::PaintCanvasTree(const engine::GameObject& object, const engine::Canvas& canvas,
                                   std::optional<ClipRect> clip, float alpha, PaintSource& source,
                                   DrawList& out, PaintCounts& counts, bool isRoot) {
    if (!object.activeInHierarchy()) return;
    bool masked = false, drawn = false;
    const engine::RectTransform* rt = nullptr;
    for (const auto& c : object.components()) {
        switch (KindOf(*c)) {
            case Kind::Canvas:
                if (!isRoot) return;  // a canvas further down draws in its own turn
                break;
            case Kind::Mask:
                masked = masked || c->enabled();
                break;
            case Kind::Group:
                if (c->enabled())
                    alpha *= engine::Clamp01(static_cast<const engine::CanvasGroup&>(*c).alpha);
                break;
            case Kind::Rect:
                rt = static_cast<const engine::RectTransform*>(c.get());
                break;
            case Kind::Image:
            case Kind::Text:
                drawn = drawn || c->enabled();
                break;
            default:
                break;
        }
    }
    // Narrowed before painting, so a mask also cuts the images and texts on its own object, and a
    // mask inside another can only shrink the clip.
    if (masked) clip = Intersect(clip, engine::ScreenRectOf(object));
    out.SetClip(clip);
    if (drawn) {
        const UiBox box = BoxOf(object, canvas, rt);
        for (const auto& c : object.components()) {
            if (!c->enabled()) continue;
            switch (KindOf(*c)) {
                case Kind::Image:
                    PaintImage(static_cast<const engine::Image&>(*c), box, alpha, source, out,
                               counts);
                    break;
                case Kind::Text:
                    PaintText(static_cast<const engine::Text&>(*c), canvas, box, alpha, source, out,
                              counts);
                    break;
                default:
                    break;
            }
        }
    }
    for (const auto& child : object.children()) {
        PaintCanvasTree(*child, canvas, clip, alpha, source, out, counts, false);
        // The child may have left a narrower clip on the list. Setting this one again keeps the
        // list in step with the level that is being walked.
        out.SetClip(clip);
    }
}

// Shrinks the rectangle and its uv by the same share, so the picture is uncovered rather than
// squeezed. An x of 10 and width of 100 at amount 0.25 from the right give x 85 and width 25, with
// u from 0.75 to 1 of the picture. Methods other than Horizontal are handled as vertical, and
// origins other than 1 as left or bottom.
engine::Rect ScenePainter::LinearFill(const engine::Rect& r, engine::Image::FillMethod method,
                                      int origin, float amount, UvRect& uv) {
    amount = engine::Clamp01(amount);
    engine::Rect shown = r;
    if (method == engine::Image::FillMethod::Horizontal) {
        shown.width = r.width * amount;
        float du = (uv.u1 - uv.u0) * amount;
        if (origin == 1) {  // from the right
            shown.x = r.x + r.width - shown.width;
            uv.u0 = uv.u1 - du;
        } else {
            uv.u1 = uv.u0 + du;
        }
    } else {
        shown.height = r.height * amount;
        float dv = (uv.v1 - uv.v0) * amount;
        if (origin == 1) {  // from the top
            uv.v1 = uv.v0 + dv;
        } else {  // from the bottom (screen y grows downwards)
            shown.y = r.y + r.height - shown.height;
            uv.v0 = uv.v1 - dv;
        }
    }
    return shown;
}

std::vector<Vec2> ScenePainter::RadialFill(const engine::Rect& r, float amount, int origin,
                                           bool clockwise) {
    amount = engine::Clamp01(amount);
    std::vector<Vec2> pts;
    if (amount <= 0 || r.width <= 0 || r.height <= 0) return pts;
    const Vec2 c = r.center();
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // Screen angles (y down): 0 right, 90 bottom, so growing angles turn clockwise.
    static constexpr float kStart[4] = {90, 0, 270, 180};
    // The double remainder keeps the index within 0 to 3 for negative origins as well: -1 becomes
    // 3, the left side.
    const float start = kStart[((origin % 4) + 4) % 4];
    const float sweep = amount * 360.0f;
    const float dir = clockwise ? 1.0f : -1.0f;
    // Follows a ray from the centre to the border, which it meets at the nearer of the vertical
    // and horizontal sides. With hw 50 and hh 20 at 45 degrees the distances are about 70.7 and
    // 28.3, so the point lies 20 right and 20 below the centre. A ray parallel to a side gets a
    // huge distance for it instead of a division by zero.
    auto edge = [&](float deg) {
        float a = deg * engine::kDeg2Rad;
        Vec2 d{std::cos(a), std::sin(a)};
        float tx = std::abs(d.x) > 1e-6f ? hw / std::abs(d.x) : 1e30f;
        float ty = std::abs(d.y) > 1e-6f ? hh / std::abs(d.y) : 1e30f;
        float t = std::min(tx, ty);
        return Vec2{c.x + d.x * t, c.y + d.y * t};
    };
    // Corner angles relative to the start, in the direction of the sweep.
    std::vector<std::pair<float, Vec2>> corners;
    // Finds the corners the sweep passes. Adding 720 keeps the value positive, since fmod keeps
    // the sign. On a square from the top (270) clockwise, the top-right corner at -45 gives 405,
    // so 45; a half turn keeps it and the bottom-right corner at 135. A corner lying right at the
    // end of the sweep is left out because edge adds that point anyway.
    for (Vec2 k : {Vec2{hw, hh}, Vec2{-hw, hh}, Vec2{-hw, -hh}, Vec2{hw, -hh}}) {
        float a = std::atan2(k.y, k.x) * engine::kRad2Deg;
        float rel = std::fmod((a - start) * dir + 720.0f, 360.0f);
        if (rel > 1e-3f && rel < sweep - 1e-3f) corners.push_back({rel, c + k});
    }
    std::sort(corners.begin(), corners.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // The corners must be in sweep order between the two border points, or the outline would cross
    // itself. A full turn ends where it started, which closes the shape.
    pts.push_back(c);
    pts.push_back(edge(start));
    for (auto& k : corners) pts.push_back(k.second);
    pts.push_back(edge(start + dir * sweep));
    return pts;
}

void ScenePainter::PaintImage(const engine::Image& image, const UiBox& box, float alpha,
                              PaintSource& source, DrawList& out, PaintCounts& counts) {
    Color color = image.color;
    color.a *= alpha;
    if (color.a <= 0) return;
    engine::Rect r = box.rect;
    if (r.width <= 0 || r.height <= 0) return;
    const SpriteRegion* region = image.sprite.empty() ? nullptr : source.Sprite(image.sprite);
    if (!image.sprite.empty() && !region) return;  // a missing picture draws nothing
    const SpriteRegion tex = region ? *region : source.Blank();
    if (region && image.preserveAspect && region->pixelWidth > 0 && region->pixelHeight > 0) {
        // Fits the picture inside the box and centres it. A 200 by 100 picture (aspect 2) in a box
        // 300 wide and 100 high becomes 200 wide, moved right by 50; in a 200 by 200 box it
        // becomes 100 high, moved down by 50.
        float aspect = float(region->pixelWidth) / region->pixelHeight;
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    UvRect uv = tex.uv;
    if (image.type == engine::Image::Type::Filled) {
        if (image.fillMethod == engine::Image::FillMethod::Radial360) {
            std::vector<Vec2> pts =
                RadialFill(r, image.fillAmount, image.fillOrigin, image.fillClockwise);
            std::vector<Vec2> uvs;
            // Each point takes the uv of its own place in the full rectangle, so the picture
            // stands still while the fill sweeps over it.
            for (Vec2 p : pts)
                uvs.push_back(UvAt(uv, (p.x - r.x) / r.width, (p.y - r.y) / r.height));
            out.Fan(tex.texture, pts, uvs, color);
            ++counts.images;
            return;
        }
        r = LinearFill(r, image.fillMethod, image.fillOrigin, image.fillAmount, uv);
        if (r.width <= 0 || r.height <= 0) return;
    } else {
        // Only the part of the picture that shows.
        const UvRect& part = tex.shown;
        // Rectangle and uv are cut by the same shares: in a box 100 wide, a part from 0.1 to 0.9
        // moves x by 10 and leaves a width of 80. Filled images skip this and use the whole
        // picture, so the amount is a share of the full box.
        r = engine::Rect{r.x + r.width * part.u0, r.y + r.height * part.v0,
                         r.width * (part.u1 - part.u0), r.height * (part.v1 - part.v0)};
        uv = PartOf(uv, part);
    }
    out.Rect(tex.texture, r, uv, color);
    ++counts.images;
}

void ScenePainter::PaintText(const engine::Text& text, const engine::Canvas& canvas,
                             const UiBox& box, float alpha, PaintSource& source, DrawList& out,
                             PaintCounts& counts) {
    Color color = text.color;
    color.a *= alpha;
    if (color.a <= 0) return;
    std::string visible = text.VisibleText();
    if (visible.empty()) return;
    engine::Rect r = box.rect;
    // Rendered at the canvas scale only; local scales (popups growing in) stretch the
    // quad, so a tween does not render a new texture every frame.
    float canvasScale = std::max(canvas.scaleFactor(), 1e-3f);
    // What remains of the screen scale once the canvas scale is baked into the texture: a canvas
    // at 2 inside a box at 3 pixels per unit stretches the quad by 1.5. The floor on canvasScale
    // keeps this division finite.
    float localScale = box.pixelsPerUnit / canvasScale;
    if (localScale <= 0) return;
    int px = std::max(1, static_cast<int>(std::lround(text.fontSize * canvasScale)));
    if (canvas.renderMode == engine::Canvas::RenderMode::WorldSpace) {
        // In the world a canvas unit can be any number of pixels: render near the size on
        // screen, on a ladder of sizes 10 % apart so a growing label reuses its textures.
        float onScreen = text.fontSize * box.pixelsPerUnit;
        if (onScreen < 1) return;
        // Rounds to the nearest power of 1.1: 30 pixels on screen is about 35.7 steps, so step 36,
        // which is 30.9 and renders at 31. Tiny labels are rendered at 4 pixels and shrunk.
        px = std::max(4, static_cast<int>(std::lround(
                             std::pow(1.1f, std::round(std::log(onScreen) / std::log(1.1f))))));
        // Makes up for the rounding, so 30 on screen from a size of 31 scales by about 0.97.
        // canvasScale is reset to match, so its product with localScale is again the box's pixels
        // per unit, which the outline width depends on.
        localScale = onScreen / px;
        canvasScale = px / static_cast<float>(text.fontSize);
    }
    // -1 is left or top, 0 the middle, 1 right or bottom; each case sets only the axes that leave
    // the middle.
    int hAlign = 0, vAlign = 0;
    switch (text.alignment) {
        case engine::TextAnchor::UpperLeft:
            hAlign = -1, vAlign = -1;
            break;
        case engine::TextAnchor::UpperCenter:
            vAlign = -1;
            break;
        case engine::TextAnchor::UpperRight:
            hAlign = 1, vAlign = -1;
            break;
        case engine::TextAnchor::MiddleLeft:
            hAlign = -1;
            break;
        case engine::TextAnchor::MiddleCenter:
            break;
        case engine::TextAnchor::MiddleRight:
            hAlign = 1;
            break;
        case engine::TextAnchor::LowerLeft:
            hAlign = -1, vAlign = 1;
            break;
        case engine::TextAnchor::LowerCenter:
            vAlign = 1;
            break;
        case engine::TextAnchor::LowerRight:
            hAlign = 1, vAlign = 1;
            break;
    }
    // The request only views its strings, so visible has to stay alive until source.Text returns.
    TextRequest req;
    req.text = visible;
    req.font = text.font;
    req.pixelSize = px;
    // Wrapping happens in texture pixels, before the stretch: a box 300 wide at a scale of 1.5
    // wraps at 200. A box without width does not wrap.
    req.wrapWidth = r.width > 0 ? static_cast<int>(r.width / localScale) : 0;
    req.align = hAlign;
    const TextImage* img = source.Text(req);
    if (!img || img->width <= 0 || img->height <= 0) return;
    float w = img->width * localScale, h = img->height * localScale;
    // Only ever shrinks, by one factor for both axes so the glyphs keep their shape: 200 by 50 in
    // a box of 100 by 40 takes 0.5 and becomes 100 by 25. The finished quad is scaled, so no
    // second text is requested.
    if (text.bestFit && r.width > 0 && r.height > 0 && (w > r.width || h > r.height)) {
        float f = std::min(r.width / w, r.height / h);
        w *= f;
        h *= f;
    }
    // Without bestFit a text larger than its box is kept whole and spills over: centred, a width
    // of 120 in a box of 100 starts 10 to the left of it.
    float x = hAlign < 0 ? r.x : hAlign > 0 ? r.x + r.width - w : r.x + (r.width - w) * 0.5f;
    float y = vAlign < 0 ? r.y : vAlign > 0 ? r.y + r.height - h : r.y + (r.height - h) * 0.5f;
    // Whole pixels keep glyphs crisp when the quad is not scaled.
    if (localScale == 1) {
        x = std::round(x);
        y = std::round(y);
    }
    const UvRect full{};
    if (text.outline && text.outlineColor.a > 0) {
        // At least one pixel, so the outline does not vanish on small text. Its alpha is
        // multiplied by the text's already faded alpha, so both fade together.
        float ow = std::max(1.0f, text.outlineWidth * canvasScale * localScale);
        Color oc = text.outlineColor;
        oc.a *= color.a;
        // The glyphs stamped around their place give an outline without a second texture.
        for (int k = 0; k < 8; ++k) {
            float a = k * engine::kPi / 4;
            // Whole-pixel offsets keep the stamps as sharp as the text. A width of 2 gives 2 along
            // the axes and 1 by 1 on the diagonals.
            float dx = std::round(std::cos(a) * ow), dy = std::round(std::sin(a) * ow);
            out.Rect(img->texture, {x + dx, y + dy, w, h}, full, oc);
        }
    }
    // Drawn after the stamps so that the text covers their middle and only the rim shows.
    out.Rect(img->texture, {x, y, w, h}, full, color);
    ++counts.texts;
}

}  // namespace bloom::sdl
