/*
 * Keeps one skyline per page: segments ordered by x that together span the page's width, each with
 * the height filled so far. Pack asks TopUnder how low a picture can sit at each segment's start,
 * then has Raise lift the skyline over the chosen place. Pages are never closed, so later, smaller
 * pictures can go back to earlier ones.
 */
#include "platform/sdl/skyline_packer.h"

#include <algorithm>
#include <numeric>

namespace bloom::sdl {

SkylinePacker::SkylinePacker(int pageWidth, int pageHeight, int padding)
    : pageWidth_(pageWidth), pageHeight_(pageHeight), padding_(std::max(0, padding)) {}

namespace {

// A stretch of a page's top edge: from x, `width` wide, filled up to y.
struct Segment {
    int x, y, width;
};
using Skyline = std::vector<Segment>;

// The lowest top edge under [x, x + width) of a skyline whose segment `from` starts at x.
int TopUnder(const Skyline& sky, size_t from, int width) {
    // The highest segment under the span decides, as a picture cannot sink into any of them.
    int top = 0;
    const int end = sky[from].x + width;
    for (size_t i = from; i < sky.size() && sky[i].x < end; ++i) top = std::max(top, sky[i].y);
    return top;
}

// Raises [x, x + width) of the skyline to `y`, merging level neighbours.
void Raise(Skyline& sky, int x, int width, int y) {
    // Rebuilt in one pass from left to right, which keeps the segments sorted and without gaps.
    // Raising [0, 30) to 22 on {0, 0, 100} gives {0, 22, 30} and {30, 0, 70}.
    Skyline next;
    next.reserve(sky.size() + 2);
    const int end = x + width;
    bool placed = false;
    for (const Segment& s : sky) {
        const int sEnd = s.x + s.width;
        if (sEnd <= x || s.x >= end) {
            if (s.x >= end && !placed) {
                next.push_back({x, y, width});
                placed = true;
            }
            next.push_back(s);
            continue;
        }
        // A segment that sticks out of the raised span keeps its old height on the part outside,
        // here on the left and below on the right.
        if (s.x < x) next.push_back({s.x, s.y, x - s.x});
        if (!placed) {
            next.push_back({x, y, width});
            placed = true;
        }
        if (sEnd > end) next.push_back({end, s.y, sEnd - end});
    }
    if (!placed) next.push_back({x, y, width});
    sky.clear();
    for (const Segment& s : next) {
        if (!sky.empty() && sky.back().y == s.y && sky.back().x + sky.back().width == s.x)
            sky.back().width += s.width;
        else
            sky.push_back(s);
    }
}

}  // namespace

std::vector<std::optional<PackRect>> SkylinePacker::Pack(const std::vector<PackRect>& sizes) {
    std::vector<std::optional<PackRect>> out(sizes.size());
    usedHeight_.clear();

    // Tallest first keeps the skyline level; ties by width so equal sprites sit together.
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (sizes[a].h != sizes[b].h) return sizes[a].h > sizes[b].h;
        return sizes[a].w > sizes[b].w;
    });

    std::vector<Skyline> pages;
    for (size_t i : order) {
        const int w = sizes[i].w + 2 * padding_, h = sizes[i].h + 2 * padding_;
        // Skipping what exceeds an empty page guarantees that the fresh page opened below can take
        // the picture.
        if (sizes[i].w <= 0 || sizes[i].h <= 0 || w > pageWidth_ || h > pageHeight_) continue;
        int page = -1, x = 0, top = 0;
        for (size_t p = 0; p < pages.size() && page < 0; ++p) {
            const Skyline& sky = pages[p];
            // Segments run left to right, so the first start that pushes the picture past the
            // right edge ends the search.
            for (size_t s = 0; s < sky.size() && sky[s].x + w <= pageWidth_; ++s) {
                const int t = TopUnder(sky, s, w);
                // Only a strictly lower place replaces the one found, so the leftmost wins a tie.
                if (t + h > pageHeight_ || (page >= 0 && t >= top)) continue;
                page = static_cast<int>(p);
                x = sky[s].x;
                top = t;
            }
        }
        if (page < 0) {
            pages.push_back({{0, 0, pageWidth_}});
            usedHeight_.push_back(0);
            page = static_cast<int>(pages.size()) - 1;
            x = 0;
            top = 0;
        }
        // The whole span rises to the picture's padded bottom, so any hollow beneath it is given
        // up.
        Raise(pages[page], x, w, top + h);
        usedHeight_[page] = std::max(usedHeight_[page], top + h);
        out[i] = PackRect{x + padding_, top + padding_, sizes[i].w, sizes[i].h, page};
    }
    return out;
}

}  // namespace bloom::sdl
