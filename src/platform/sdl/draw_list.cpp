#include "platform/sdl/draw_list.h"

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

}  // namespace bloom::sdl
