/*
 * Gathers a frame's triangles into vertices, indices and batches, and compares two such lists to
 * find how little must be drawn again. The drawing methods first open a batch, then append
 * vertices and indices and add to that batch's count, so the batches cover the indices in order
 * without gaps; the comparisons depend on this. For a partial redraw, the damage is worked out
 * against the list on screen, and the same pair is then passed on to keep the vertices that were
 * not redrawn.
 */
#include "platform/sdl/draw_list.h"

#include <algorithm>
#include <cmath>

namespace bloom::sdl {

namespace {
// Adding a half rounds to the nearest step: 0.5 gives 128, and 1 gives 255.5, which is cut to 255
// and so still fits the byte.
uint8_t Channel(float c) {
    float v = engine::Clamp01(c) * 255.0f + 0.5f;
    return static_cast<uint8_t>(v);
}
}  // namespace

Vertex DrawList::MakeVertex(engine::Vec2 p, engine::Vec2 uv, engine::Color c) {
    Vertex v;
    v.x = p.x;
    v.y = p.y;
    v.r = Channel(c.r);
    v.g = Channel(c.g);
    v.b = Channel(c.b);
    v.a = Channel(c.a);
    v.u = uv.x;
    v.v = uv.y;
    return v;
}

// The clip goes too, so a new frame starts unclipped. Clearing the vectors keeps their memory for
// the next frame.
void DrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    clip_.reset();
}

// Looks at the last batch alone, as joining an earlier one would change the drawing order:
// textures 1, 2, 1 make three batches. The new batch has no indices yet; the caller must add its
// count.
void DrawList::Open(int texture) {
    if (!batches_.empty() && batches_.back().texture == texture && batches_.back().clip == clip_)
        return;
    Batch b;
    b.texture = texture;
    b.clip = clip_;
    b.firstIndex = static_cast<int>(indices_.size());
    batches_.push_back(b);
}

void DrawList::Quad(int texture, const engine::Vec2 (&p)[4], UvRect uv, engine::Color color) {
    // Tested before a batch is opened, so an invisible quad cannot split two that would share one.
    if (color.a <= 0) return;
    Open(texture);
    const int base = static_cast<int>(vertices_.size());
    vertices_.push_back(MakeVertex(p[0], {uv.u0, uv.v0}, color));
    vertices_.push_back(MakeVertex(p[1], {uv.u1, uv.v0}, color));
    vertices_.push_back(MakeVertex(p[2], {uv.u1, uv.v1}, color));
    vertices_.push_back(MakeVertex(p[3], {uv.u0, uv.v1}, color));
    // Two triangles sharing the diagonal from corner 0 to corner 2. The base makes the indices
    // count from the start of the whole list: after one quad they are 4, 5, 6, 4, 6, 7.
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    batches_.back().indexCount += 6;
}

void DrawList::Quad(int texture, const engine::Vec2 (&p)[4], const engine::Vec2 (&uvs)[4],
                    const engine::Color (&colors)[4]) {
    // One visible corner is enough to draw it, as the colour runs across the quad from corner to
    // corner.
    if (colors[0].a <= 0 && colors[1].a <= 0 && colors[2].a <= 0 && colors[3].a <= 0) return;
    Open(texture);
    const int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < 4; ++i) vertices_.push_back(MakeVertex(p[i], uvs[i], colors[i]));
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    batches_.back().indexCount += 6;
}

void DrawList::Rect(int texture, const engine::Rect& r, UvRect uv, engine::Color color) {
    const engine::Vec2 corners[4] = {
        {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    Quad(texture, corners, uv, color);
}

void DrawList::Fan(int texture, const std::vector<engine::Vec2>& points,
                   const std::vector<engine::Vec2>& uvs, engine::Color color) {
    // Too few points or lists of unequal length draw nothing, without an error.
    if (points.size() < 3 || uvs.size() != points.size() || color.a <= 0) return;
    Open(texture);
    const int base = static_cast<int>(vertices_.size());
    for (size_t i = 0; i < points.size(); ++i)
        vertices_.push_back(MakeVertex(points[i], uvs[i], color));
    // Points n make n - 2 triangles around the first: five give (0,1,2), (0,2,3) and (0,3,4), nine
    // indices.
    for (int i = 1; i + 1 < static_cast<int>(points.size()); ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
    batches_.back().indexCount += static_cast<int>(points.size() - 2) * 3;
}

namespace {

bool SameVertex(const Vertex& a, const Vertex& b) {
    return a.x == b.x && a.y == b.y && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a &&
           a.u == b.u && a.v == b.v;
}

// Leaves out the index range, because a common prefix may end inside a batch that goes on longer
// in one list. The other comparisons check the range themselves.
bool SameBatch(const Batch& a, const Batch& b) {
    return a.texture == b.texture && a.clip == b.clip;
}

}  // namespace

// Walks both lists in step and compares the vertices the indices lead to, not the index numbers.
int DrawList::CommonPrefix(const DrawList& other) const {
    size_t ba = 0, bb = 0;
    const size_t n = std::min(indices_.size(), other.indices_.size());
    size_t i = 0;
    for (; i < n; ++i) {
        // Moves on to the batch that holds index i. As i only grows, the batches are passed once
        // over the whole walk.
        while (ba < batches_.size() &&
               i >= static_cast<size_t>(batches_[ba].firstIndex + batches_[ba].indexCount))
            ++ba;
        while (
            bb < other.batches_.size() &&
            i >= static_cast<size_t>(other.batches_[bb].firstIndex + other.batches_[bb].indexCount))
            ++bb;
        if (ba >= batches_.size() || bb >= other.batches_.size()) break;
        if (!SameBatch(batches_[ba], other.batches_[bb])) break;
        const Vertex& va = vertices_[static_cast<size_t>(indices_[i])];
        const Vertex& vb = other.vertices_[static_cast<size_t>(other.indices_[i])];
        if (!SameVertex(va, vb)) break;
    }
    // Rounds down to whole triangles: a first difference at index 8 gives 6.
    return static_cast<int>(i - i % 3);
}

// The tolerance is for position alone; colours and texture coordinates must match exactly. A move
// of exactly the tolerance already counts as different, so with 0 even equal lists fail once they
// have a vertex.
bool DrawList::LooksLike(const DrawList& other, float tolerance) const {
    if (indices_ != other.indices_ || vertices_.size() != other.vertices_.size() ||
        batches_.size() != other.batches_.size())
        return false;
    for (size_t k = 0; k < batches_.size(); ++k) {
        const Batch& a = batches_[k];
        const Batch& b = other.batches_[k];
        if (!SameBatch(a, b) || a.firstIndex != b.firstIndex || a.indexCount != b.indexCount)
            return false;
    }
    for (size_t k = 0; k < vertices_.size(); ++k) {
        const Vertex& a = vertices_[k];
        const Vertex& b = other.vertices_[k];
        if (std::fabs(a.x - b.x) >= tolerance || std::fabs(a.y - b.y) >= tolerance) return false;
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a || a.u != b.u || a.v != b.v)
            return false;
    }
    return true;
}

namespace {

// Starts empty, marked by a right edge left of the left one; the first point sets both corners.
struct Box {
    float x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
    void Add(float x, float y) {
        if (empty()) {
            x0 = x1 = x;
            y0 = y1 = y;
            return;
        }
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    void Add(const Box& b) {
        // The corners of an empty box are placeholders near the origin and would stretch this box
        // to there.
        if (b.empty()) return;
        Add(b.x0, b.y0);
        Add(b.x1, b.y1);
    }
    // Near counts: the rectangle is widened to whole pixels and one more, and a filtered
    // edge reaches a pixel beyond its corner.
    bool Meets(const Box& b) const {
        // Boxes with a gap of up to three pixels still meet: one ending at x = 10 and one starting
        // at 13 do.
        constexpr float kNear = 3;
        return !empty() && !b.empty() && b.x0 <= x1 + kNear && x0 <= b.x1 + kNear &&
               b.y0 <= y1 + kNear && y0 <= b.y1 + kNear;
    }
};

}  // namespace

// Grades the vertices, boxes each triangle over both its places, then grows the area. An empty
// result does not tell a different shape from an unchanged picture; LooksLike with the same
// tolerance does, being true just for the second.
std::optional<Damage> DrawList::DamageAgainst(const DrawList& shown, float tolerance) const {
    if (indices_ != shown.indices_ || vertices_.size() != shown.vertices_.size() ||
        batches_.size() != shown.batches_.size())
        return std::nullopt;
    for (size_t k = 0; k < batches_.size(); ++k) {
        const Batch& a = batches_[k];
        const Batch& b = shown.batches_[k];
        if (!SameBatch(a, b) || a.firstIndex != b.firstIndex || a.indexCount != b.indexCount)
            return std::nullopt;
    }
    // Per vertex: 0 the same, 1 moved too little to see, 2 changed so that it shows.
    std::vector<uint8_t> change(vertices_.size(), 0);
    bool shows = false;
    for (size_t k = 0; k < vertices_.size(); ++k) {
        const Vertex& a = vertices_[k];
        const Vertex& b = shown.vertices_[k];
        if (SameVertex(a, b)) continue;
        const bool seen = std::fabs(a.x - b.x) >= tolerance || std::fabs(a.y - b.y) >= tolerance ||
                          a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a || a.u != b.u ||
                          a.v != b.v;
        change[k] = seen ? 2 : 1;
        shows = shows || seen;
    }
    if (!shows) return std::nullopt;

    // Each changed triangle, old place and new.
    const size_t triangles = indices_.size() / 3;
    std::vector<uint8_t> level(triangles, 0);
    std::vector<Box> boxes(triangles);
    Box damage;
    for (size_t t = 0; t < triangles; ++t) {
        for (size_t c = 0; c < 3; ++c) {
            const size_t v = static_cast<size_t>(indices_[t * 3 + c]);
            level[t] = std::max(level[t], change[v]);
            boxes[t].Add(vertices_[v].x, vertices_[v].y);
            // The old place belongs in the box as well, or what was drawn there would stay on
            // screen.
            boxes[t].Add(shown.vertices_[v].x, shown.vertices_[v].y);
        }
        if (level[t] == 2) damage.Add(boxes[t]);
    }
    // A triangle that moved a little and is partly inside would be drawn half at its new
    // place: take all of it, until none is cut. (A still picture cut by the edge is drawn
    // again inside as it was; scaled and clipped, it may be sampled up to a quarter of a
    // pixel off there, the motion that is not worth a frame anyway.)
    std::vector<uint8_t> taken(triangles, 0);
    for (size_t t = 0; t < triangles; ++t) taken[t] = level[t] == 2;
    // Goes round again after any growth, since the larger area may now reach a triangle passed
    // over earlier. It ends because a round either takes a new triangle or is the last.
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t t = 0; t < triangles; ++t) {
            if (taken[t] || level[t] != 1 || !damage.Meets(boxes[t])) continue;
            taken[t] = 1;
            damage.Add(boxes[t]);
            grew = true;
        }
    }
    Damage out;
    out.redrawn.assign(vertices_.size(), 0);
    for (size_t t = 0; t < triangles; ++t)
        if (taken[t])
            for (size_t c = 0; c < 3; ++c)
                out.redrawn[static_cast<size_t>(indices_[t * 3 + c])] = 1;
    // Whole pixels, one more on every side for the filtered edge.
    const int x0 = static_cast<int>(std::floor(damage.x0)) - 1;
    const int y0 = static_cast<int>(std::floor(damage.y0)) - 1;
    const int x1 = static_cast<int>(std::ceil(damage.x1)) + 1;
    const int y1 = static_cast<int>(std::ceil(damage.y1)) + 1;
    out.rect = ClipRect{x0, y0, x1 - x0, y1 - y0};
    return out;
}

// Needs the damage worked out from this same pair of lists; only the sizes are checked, and if
// they differ nothing is changed.
void DrawList::KeepUndrawn(const DrawList& shown, const Damage& damage) {
    if (shown.vertices_.size() != vertices_.size() || damage.redrawn.size() != vertices_.size())
        return;
    // Keeping the old place lets small moves add up when this list is the next one compared
    // against. With a tolerance of 0.25, a corner drifting 0.1 pixel a frame is redrawn on the
    // third frame, not left behind for good.
    for (size_t k = 0; k < vertices_.size(); ++k)
        if (!damage.redrawn[k]) vertices_[k] = shown.vertices_[k];
}

}  // namespace bloom::sdl
