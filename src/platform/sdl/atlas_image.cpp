#include "platform/sdl/atlas_image.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bloom::sdl {

void BleedColour(PixelImage& image, int passes) {
    BleedColour(image, 0, 0, image.width, image.height, passes);
}

namespace {

// Whether any pixel of the picture is fully clear. An opaque picture is read once, without
// writing anything; most pictures with a clear border show it in their first row.
bool AnyClear(const PixelImage& sheet, int left, int top, int w, int h) {
    for (int y = 0; y < h; ++y) {
        const uint8_t* alpha = sheet.At(left, top + y) + kAlpha;
        for (int x = 0; x < w; ++x)
            if (alpha[size_t(x) * 4] == 0) return true;
    }
    return false;
}

// known[x] = 1 where the pixel at row[x] has any alpha, else 0; `w` pixels.
static_assert(kAlpha == 3, "alpha is the high byte of a pixel read as a little-endian word");
void MarkVisible(const uint8_t* row, uint8_t* known, int w) {
    int x = 0;
#if defined(__SSE2__)
    // Sixteen pixels at a time: each alpha shifted to the low byte of its pixel, the four
    // words packed to sixteen bytes, compared with zero.
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
    for (; x + 16 <= w; x += 16) {
        const __m128i* at = reinterpret_cast<const __m128i*>(row + size_t(x) * 4);
        const __m128i a0 = _mm_srli_epi32(_mm_loadu_si128(at), 24);
        const __m128i a1 = _mm_srli_epi32(_mm_loadu_si128(at + 1), 24);
        const __m128i a2 = _mm_srli_epi32(_mm_loadu_si128(at + 2), 24);
        const __m128i a3 = _mm_srli_epi32(_mm_loadu_si128(at + 3), 24);
        const __m128i alpha = _mm_packus_epi16(_mm_packs_epi32(a0, a1), _mm_packs_epi32(a2, a3));
        const __m128i visible = _mm_andnot_si128(_mm_cmpeq_epi8(alpha, zero), one);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(known + x), visible);
    }
#endif
    for (; x < w; ++x) known[x] = row[size_t(x) * 4 + kAlpha] > 0;
}

}  // namespace

void BleedColour(PixelImage& sheet, int left, int top, int w, int h, int passes) {
    if (w <= 0 || h <= 0 || left < 0 || top < 0 || left + w > sheet.width || top + h > sheet.height)
        return;
    // A picture with nothing clear (a backdrop) has nothing to fill.
    if (!AnyClear(sheet, left, top, w, h)) return;
    auto pixel = [&](int x, int y) { return sheet.At(left + x, top + y); };
    // 1: has a colour (visible, or filled by an earlier pass). Eight bytes of padding past
    // the last row: the mask is read a word (eight pixels) at a time. Kept per thread, so
    // the pictures decoded one after another on a thread reuse it.
    const size_t cells = size_t(w) * h;
    thread_local std::vector<uint8_t> known;
    if (known.size() < cells + 8) known.resize(cells + 8);
    std::fill(known.begin() + cells, known.begin() + cells + 8, uint8_t{0});
    for (int y = 0; y < h; ++y) MarkVisible(pixel(0, y), &known[size_t(y) * w], w);
    auto word = [](const uint8_t* at) {
        uint64_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    };
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    // The first byte of a word is its lowest: the bit of pixel x0 + i is at 8 i.
    static_assert(std::endian::native == std::endian::little);
    // A pixel is filled when it is unknown and a known one touches it: the known mask
    // widened by one pixel, a row at a time, finds those without looking at each
    // neighbour of every clear pixel, eight pixels at a time where none is one of them.
    thread_local std::vector<uint8_t> column;  // known above, here or below; padded
    if (column.size() < size_t(w) + 2 + 8) column.resize(size_t(w) + 2 + 8);
    thread_local std::vector<int> fill;
    for (int pass = 0; pass < passes; ++pass) {
        fill.clear();
        for (int y = 0; y < h; ++y) {
            const uint8_t* k = &known[size_t(y) * w];
            const uint8_t* above = y > 0 ? k - w : k;
            const uint8_t* below = y + 1 < h ? k + w : k;
            for (int x = 0; x < w; x += 8) {
                const uint64_t v = word(above + x) | word(k + x) | word(below + x);
                std::memcpy(&column[size_t(x) + 1], &v, sizeof v);
            }
            column[size_t(w) + 1] = 0;  // past the row: the last word wrote there
            for (int x0 = 0; x0 < w; x0 += 8) {
                const uint64_t near =
                    word(&column[x0]) | word(&column[x0 + 1]) | word(&column[x0 + 2]);
                uint64_t wanted = near & ~word(k + x0) & kOnes;
                if (w - x0 < 8) wanted &= (uint64_t{1} << (8 * (w - x0))) - 1;
                for (; wanted; wanted &= wanted - 1) {
                    const int x = x0 + std::countr_zero(wanted) / 8;
                    int r = 0, g = 0, b = 0, n = 0;
                    for (int dy = -1; dy <= 1; ++dy) {
                        const int ny = y + dy;
                        if (ny < 0 || ny >= h) continue;
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int nx = x + dx;
                            if ((dx == 0 && dy == 0) || nx < 0 || nx >= w) continue;
                            if (!known[size_t(ny) * w + nx]) continue;
                            const uint8_t* p = pixel(nx, ny);
                            r += p[0];
                            g += p[1];
                            b += p[2];
                            ++n;
                        }
                    }
                    if (n == 0) continue;
                    uint8_t* p = pixel(x, y);
                    p[0] = static_cast<uint8_t>(r / n);
                    p[1] = static_cast<uint8_t>(g / n);
                    p[2] = static_cast<uint8_t>(b / n);
                    fill.push_back(y * w + x);
                }
            }
        }
        if (fill.empty()) break;
        for (int i : fill) known[i] = 1;
    }
}

PixelBox VisibleBox(const PixelImage& sheet, int x, int y, int width, int height, int margin) {
    const PixelBox whole{0, 0, width, height};
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > sheet.width ||
        y + height > sheet.height)
        return whole;
    auto shows = [&](int px, int py) { return sheet.At(x + px, y + py)[3] != 0; };
    auto rowShows = [&](int py) {
        for (int px = 0; px < width; ++px)
            if (shows(px, py)) return true;
        return false;
    };
    // From each edge inwards, stopping at the first visible pixel: an opaque picture costs
    // a row and a column per side.
    int top = 0;
    while (top < height && !rowShows(top)) ++top;
    if (top == height) return whole;
    int bottom = height;
    while (!rowShows(bottom - 1)) --bottom;
    auto columnShows = [&](int px) {
        for (int py = top; py < bottom; ++py)
            if (shows(px, py)) return true;
        return false;
    };
    int left = 0;
    while (!columnShows(left)) ++left;
    int right = width;
    while (!columnShows(right - 1)) --right;
    return PixelBox{std::max(0, left - margin), std::max(0, top - margin),
                    std::min(width, right + margin), std::min(height, bottom + margin)};
}

void CopyRows(PixelImage& dst, const uint8_t* src, int pitch, int x, int y, int width, int height) {
    const int x0 = std::max(0, x), x1 = std::min(dst.width, x + width);
    if (x1 <= x0) return;
    for (int row = 0; row < height; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= dst.height) continue;
        std::memcpy(dst.At(x0, ty), src + size_t(row) * pitch + size_t(x0 - x) * 4,
                    size_t(x1 - x0) * 4);
    }
}

void ExtrudeEdges(PixelImage& dst, int x, int y, int width, int height, int extrude) {
    if (width <= 0 || height <= 0 || extrude <= 0) return;
    // Sideways first on the picture's own rows, then whole widened rows up and down, so
    // the corners take the corner pixels.
    const int left = std::max(0, x - extrude), right = std::min(dst.width, x + width + extrude);
    for (int row = std::max(0, y); row < std::min(dst.height, y + height); ++row) {
        if (x >= 0 && x < dst.width)
            for (int tx = left; tx < x; ++tx) std::memcpy(dst.At(tx, row), dst.At(x, row), 4);
        const int last = x + width - 1;
        if (last >= 0 && last < dst.width)
            for (int tx = x + width; tx < right; ++tx)
                std::memcpy(dst.At(tx, row), dst.At(last, row), 4);
    }
    if (right <= left) return;
    const size_t bytes = size_t(right - left) * 4;
    const int first = y, last = y + height - 1;
    for (int ty = y - extrude; ty < y; ++ty)
        if (ty >= 0 && ty < dst.height && first >= 0 && first < dst.height)
            std::memcpy(dst.At(left, ty), dst.At(left, first), bytes);
    for (int ty = y + height; ty < y + height + extrude; ++ty)
        if (ty >= 0 && ty < dst.height && last >= 0 && last < dst.height)
            std::memcpy(dst.At(left, ty), dst.At(left, last), bytes);
}

void Blit(PixelImage& dst, const PixelImage& src, int x, int y, int extrude) {
    if (src.width <= 0 || src.height <= 0) return;
    CopyRows(dst, src.pixels.data(), src.width * 4, x, y, src.width, src.height);
    ExtrudeEdges(dst, x, y, src.width, src.height, extrude);
}

}  // namespace bloom::sdl
