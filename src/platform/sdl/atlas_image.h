#pragma once
// Pixel work for the sprite atlas, on plain RGBA bytes (R, G, B, A in memory order).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bloom::sdl {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(size_t(w) * h * 4, 0) {}
    uint8_t* At(int x, int y) { return &pixels[(size_t(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }
};

/// Gives fully transparent pixels the colour of their visible neighbours, `passes` pixels
/// deep. Filtering blends a transparent pixel's colour into the edge; without this the
/// edges of every picture get a dark fringe when drawn smaller or larger.
void BleedColour(RgbaImage& image, int passes = 2);
/// The same on the `width` x `height` picture at (x, y) of a larger sheet: only its own
/// pixels are read and written.
void BleedColour(RgbaImage& sheet, int x, int y, int width, int height, int passes = 2);

/// Copies `src` into `dst` at (x, y), and repeats its outermost rows and columns
/// `extrude` pixels outwards so filtering at the edge never reads a neighbour's pixels.
/// Parts that fall outside `dst` are dropped.
void Blit(RgbaImage& dst, const RgbaImage& src, int x, int y, int extrude);
/// Copies `height` rows of `width` pixels, `pitch` bytes apart, into `dst` at (x, y);
/// parts outside `dst` are dropped.
void CopyRows(RgbaImage& dst, const uint8_t* src, int pitch, int x, int y, int width, int height);
/// Repeats the outermost rows and columns of the `width` x `height` picture at (x, y) of
/// `dst` `extrude` pixels outwards, inside `dst`.
void ExtrudeEdges(RgbaImage& dst, int x, int y, int width, int height, int extrude);

}  // namespace bloom::sdl
