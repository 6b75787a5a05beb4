#include "platform/sdl/atlas_image.h"

#include <algorithm>
#include <cstring>

namespace bloom::sdl {

void BleedColour(RgbaImage& image, int passes) {
    const int w = image.width, h = image.height;
    if (w <= 0 || h <= 0) return;
    // 1: has a colour (visible, or filled by an earlier pass).
    std::vector<uint8_t> known(size_t(w) * h);
    for (int i = 0; i < w * h; ++i) known[i] = image.pixels[size_t(i) * 4 + 3] > 0;
    std::vector<int> fill;
    for (int pass = 0; pass < passes; ++pass) {
        fill.clear();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (known[size_t(y) * w + x]) continue;
                int r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h)
                            continue;
                        if (!known[size_t(ny) * w + nx]) continue;
                        const uint8_t* p = image.At(nx, ny);
                        r += p[0];
                        g += p[1];
                        b += p[2];
                        ++n;
                    }
                }
                if (n == 0) continue;
                uint8_t* p = image.At(x, y);
                p[0] = static_cast<uint8_t>(r / n);
                p[1] = static_cast<uint8_t>(g / n);
                p[2] = static_cast<uint8_t>(b / n);
                fill.push_back(y * w + x);
            }
        }
        if (fill.empty()) break;
        for (int i : fill) known[i] = 1;
    }
}

void Blit(RgbaImage& dst, const RgbaImage& src, int x, int y, int extrude) {
    for (int dy = -extrude; dy < src.height + extrude; ++dy) {
        int ty = y + dy;
        if (ty < 0 || ty >= dst.height) continue;
        int sy = std::clamp(dy, 0, src.height - 1);
        for (int dx = -extrude; dx < src.width + extrude; ++dx) {
            int tx = x + dx;
            if (tx < 0 || tx >= dst.width) continue;
            int sx = std::clamp(dx, 0, src.width - 1);
            std::memcpy(dst.At(tx, ty), src.At(sx, sy), 4);
        }
    }
}

}  // namespace bloom::sdl
