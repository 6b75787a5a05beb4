#include "platform/sdl/draw_list.h"

#include <algorithm>
#include <cmath>

namespace bloom::sdl {

namespace {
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

void DrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    clip_.reset();
}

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
    if (color.a <= 0) return;
    Open(texture);
    const int base = static_cast<int>(vertices_.size());
    vertices_.push_back(MakeVertex(p[0], {uv.u0, uv.v0}, color));
    vertices_.push_back(MakeVertex(p[1], {uv.u1, uv.v0}, color));
    vertices_.push_back(MakeVertex(p[2], {uv.u1, uv.v1}, color));
    vertices_.push_back(MakeVertex(p[3], {uv.u0, uv.v1}, color));
    for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    batches_.back().indexCount += 6;
}

void DrawList::Quad(int texture, const engine::Vec2 (&p)[4], const engine::Vec2 (&uvs)[4],
                    const engine::Color (&colors)[4]) {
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
    if (points.size() < 3 || uvs.size() != points.size() || color.a <= 0) return;
    Open(texture);
    const int base = static_cast<int>(vertices_.size());
    for (size_t i = 0; i < points.size(); ++i)
        vertices_.push_back(MakeVertex(points[i], uvs[i], color));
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

bool SameBatch(const Batch& a, const Batch& b) {
    return a.texture == b.texture && a.clip == b.clip;
}

}  // namespace

int DrawList::CommonPrefix(const DrawList& other) const {
    size_t ba = 0, bb = 0;
    const size_t n = std::min(indices_.size(), other.indices_.size());
    size_t i = 0;
    for (; i < n; ++i) {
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
    return static_cast<int>(i - i % 3);
}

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

}  // namespace bloom::sdl
