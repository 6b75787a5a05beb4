#pragma once
// Pixel work for the sprite atlas, on four bytes a pixel with alpha last. The atlas keeps
// them in B, G, R, A order (SDL's BGRA32): the window's own order on the desktop, so the
// software renderer blends pictures onto it without converting each pixel.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace bloom::sdl {

/// Where each channel sits in an atlas pixel.
enum Channel : int { kBlue = 0, kGreen = 1, kRed = 2, kAlpha = 3 };

/// Bytes that come zeroed from calloc: for a large image the kernel hands out zeroed pages
/// as they are first touched, so the threads that decode into an atlas page each fault in
/// their own part of it, with no pass over all of it before. A byte made without a value is
/// left as calloc gave it (zero), so such a vector is grown only by making a new one.
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) {}
    T* allocate(size_t n) {
        if (void* p = std::calloc(n, sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, size_t) { std::free(p); }
    template <typename U>
    void construct(U*) {}  // already zero
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const {
        return true;
    }
};

struct PixelImage {
    int width = 0, height = 0;
    std::vector<uint8_t, ZeroedAllocator<uint8_t>> pixels;  // width * height * 4, made zero

    PixelImage() = default;
    PixelImage(int w, int h) : width(w), height(h), pixels(size_t(w) * h * 4) {}
    uint8_t* At(int x, int y) { return &pixels[(size_t(y) * width + x) * 4]; }
    const uint8_t* At(int x, int y) const { return &pixels[(size_t(y) * width + x) * 4]; }
};

/// Gives fully transparent pixels the colour of their visible neighbours, `passes` pixels
/// deep. Filtering blends a transparent pixel's colour into the edge; without this the
/// edges of every picture get a dark fringe when drawn smaller or larger.
void BleedColour(PixelImage& image, int passes = 2);
/// The same on the `width` x `height` picture at (x, y) of a larger sheet: only its own
/// pixels are read and written.
void BleedColour(PixelImage& sheet, int x, int y, int width, int height, int passes = 2);

/// The part of a picture that shows: pixels in picture coordinates, right and bottom
/// exclusive.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const PixelBox&) const = default;
};
/// The smallest box around the pixels with any alpha of the `width` x `height` picture
/// at (x, y) of `sheet`, widened by `margin` pixels (filtering reaches that far past the
/// last visible pixel) and kept inside the picture. A picture with no visible pixel
/// gives the whole picture.
PixelBox VisibleBox(const PixelImage& sheet, int x, int y, int width, int height, int margin = 1);

/// Copies `src` into `dst` at (x, y), and repeats its outermost rows and columns
/// `extrude` pixels outwards so filtering at the edge never reads a neighbour's pixels.
/// Parts that fall outside `dst` are dropped.
void Blit(PixelImage& dst, const PixelImage& src, int x, int y, int extrude);
/// Copies `height` rows of `width` pixels, `pitch` bytes apart, into `dst` at (x, y);
/// parts outside `dst` are dropped.
void CopyRows(PixelImage& dst, const uint8_t* src, int pitch, int x, int y, int width, int height);
/// Repeats the outermost rows and columns of the `width` x `height` picture at (x, y) of
/// `dst` `extrude` pixels outwards, inside `dst`.
void ExtrudeEdges(PixelImage& dst, int x, int y, int width, int height, int extrude);

}  // namespace bloom::sdl
