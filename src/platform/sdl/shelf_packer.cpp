/*
 * Places pictures on rows, called shelves, and records how far down each page is filled. Pack
 * sorts the indices rather than the sizes, so results go back to the caller's positions, and each
 * call starts again from empty pages.
 */
#include "platform/sdl/shelf_packer.h"

#include <algorithm>
#include <numeric>

namespace bloom::sdl {

ShelfPacker::ShelfPacker(int pageWidth, int pageHeight, int padding)
    : pageWidth_(pageWidth), pageHeight_(pageHeight), padding_(std::max(0, padding)) {}

std::vector<std::optional<PackRect>> ShelfPacker::Pack(const std::vector<PackRect>& sizes) {
    std::vector<std::optional<PackRect>> out(sizes.size());
    usedHeight_.clear();

    // Tallest first keeps shelves tight; ties by width so equal sprites sit together.
    std::vector<size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (sizes[a].h != sizes[b].h) return sizes[a].h > sizes[b].h;
        return sizes[a].w > sizes[b].w;
    });

    struct Shelf {
        int page, y, height, x;
    };
    std::vector<Shelf> shelves;
    for (size_t i : order) {
        // Padding counts on both sides: with padding 1, a 30 x 20 picture takes 32 x 22 and lands
        // at (1, 1). A 30 x 12 one after it lands at (33, 1) on the same shelf.
        const int w = sizes[i].w + 2 * padding_, h = sizes[i].h + 2 * padding_;
        if (sizes[i].w <= 0 || sizes[i].h <= 0 || w > pageWidth_ || h > pageHeight_) continue;
        Shelf* home = nullptr;
        // Shelves of all pages are tried, oldest first, so a small picture can still fill a gap on
        // an earlier page.
        for (Shelf& s : shelves) {
            if (s.height >= h && s.x + w <= pageWidth_) {
                home = &s;
                break;
            }
        }
        if (!home) {
            // Open a shelf under the last one of the newest page, or on a fresh page.
            int page = usedHeight_.empty() ? -1 : static_cast<int>(usedHeight_.size()) - 1;
            if (page < 0 || usedHeight_[page] + h > pageHeight_) {
                usedHeight_.push_back(0);
                page = static_cast<int>(usedHeight_.size()) - 1;
            }
            shelves.push_back({page, usedHeight_[page], h, 0});
            usedHeight_[page] += h;
            // Taken after the push, which may move the shelves in memory.
            home = &shelves.back();
        }
        out[i] =
            PackRect{home->x + padding_, home->y + padding_, sizes[i].w, sizes[i].h, home->page};
        home->x += w;
    }
    return out;
}

}  // namespace bloom::sdl
