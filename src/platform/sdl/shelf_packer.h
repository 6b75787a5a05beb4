#pragma once
// Packs many small pictures into few large pages, shelf by shelf: pictures sorted by
// height fill a row left to right; a new row opens below when one is full, a new page
// when a page is full. Simple and good enough for a few hundred sprites of similar size.

#include <optional>
#include <vector>

namespace bloom::sdl {

struct PackRect {
    int x = 0, y = 0, w = 0, h = 0;
    int page = 0;
};

class ShelfPacker {
  public:
    /// `padding` pixels are kept free on every side of a picture (filtering would
    /// otherwise bleed a neighbour into its edge).
    ShelfPacker(int pageWidth, int pageHeight, int padding = 1);

    /// Places the pictures (sizes in pixels, in any order). Result i belongs to size i;
    /// nothing for a picture that does not fit on an empty page.
    std::vector<std::optional<PackRect>> Pack(const std::vector<PackRect>& sizes);

    /// Pages used by the last Pack, and the height actually filled on each.
    int pageCount() const { return static_cast<int>(usedHeight_.size()); }
    int usedHeight(int page) const { return usedHeight_[page]; }

  private:
    int pageWidth_, pageHeight_, padding_;
    std::vector<int> usedHeight_;
};

}  // namespace bloom::sdl
