#pragma once
// Packs many pictures into few large pages along a skyline: pictures sorted by height go,
// one by one, to the lowest place along the top edge of what is already packed (leftmost
// among equals), on the first page where they fit; a new page opens when none has room.
// A short picture beside a tall one lands on top of its short neighbours, not in a row of
// its own, so pages waste little.

#include <optional>
#include <vector>

namespace bloom::sdl {

struct PackRect {
    int x = 0, y = 0, w = 0, h = 0;
    int page = 0;
};

class SkylinePacker {
  public:
    /// `padding` pixels are kept free on every side of a picture (filtering would
    /// otherwise bleed a neighbour into its edge).
    SkylinePacker(int pageWidth, int pageHeight, int padding = 1);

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
