// Packing sprites into atlas pages and the pixel work done on them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "platform/sdl/atlas_image.h"
#include "platform/sdl/skyline_packer.h"

namespace bloom::sdl {
namespace {

bool Overlap(const PackRect& a, const PackRect& b, int pad) {
    return a.page == b.page && a.x - pad < b.x + b.w + pad && b.x - pad < a.x + a.w + pad &&
           a.y - pad < b.y + b.h + pad && b.y - pad < a.y + a.h + pad;
}

TEST(SkylinePacker, PlacesEveryPictureInsideAPageWithoutTouchingAnother) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> side(4, 140);
    std::vector<PackRect> sizes;
    for (int i = 0; i < 300; ++i) sizes.push_back({0, 0, side(rng), side(rng), 0});
    const int pad = 1;
    SkylinePacker packer(512, 512, pad);
    auto placed = packer.Pack(sizes);
    ASSERT_EQ(placed.size(), sizes.size());
    EXPECT_GT(packer.pageCount(), 1);  // 300 pictures this size cannot share one page
    for (size_t i = 0; i < placed.size(); ++i) {
        ASSERT_TRUE(placed[i]) << i;
        const PackRect& p = *placed[i];
        EXPECT_EQ(p.w, sizes[i].w);
        EXPECT_EQ(p.h, sizes[i].h);
        EXPECT_GE(p.x, pad);
        EXPECT_GE(p.y, pad);
        EXPECT_LE(p.x + p.w + pad, 512);
        EXPECT_LE(p.y + p.h + pad, packer.usedHeight(p.page));
        for (size_t j = 0; j < i; ++j)
            ASSERT_FALSE(Overlap(p, *placed[j], pad)) << i << " overlaps " << j;
    }
}

TEST(SkylinePacker, EqualSpritesFillRowsBeforeOpeningANewOne) {
    // 128 px sprites with 1 px padding: 130 px each, three to a 400 px row.
    std::vector<PackRect> sizes(7, PackRect{0, 0, 128, 128, 0});
    SkylinePacker packer(400, 1000, 1);
    auto placed = packer.Pack(sizes);
    EXPECT_EQ(packer.pageCount(), 1);
    EXPECT_EQ(packer.usedHeight(0), 3 * 130);
    int firstRow = 0;
    for (auto& p : placed) firstRow += p->y == 1;
    EXPECT_EQ(firstRow, 3);
}

TEST(SkylinePacker, ShortPicturesStackBesideATallOneInsteadOfOpeningRows) {
    // A tall picture and 28 small ones: the small ones fill the 198 px beside it, four
    // across and seven high; rows of their own under it would need a second page.
    std::vector<PackRect> sizes{{0, 0, 100, 290, 0}};
    for (int i = 0; i < 28; ++i) sizes.push_back({0, 0, 40, 40, 0});
    SkylinePacker packer(300, 300, 1);
    auto placed = packer.Pack(sizes);
    EXPECT_EQ(packer.pageCount(), 1);
    EXPECT_LE(packer.usedHeight(0), 300);
    for (size_t i = 1; i < placed.size(); ++i) {
        ASSERT_TRUE(placed[i]) << i;
        EXPECT_GE(placed[i]->x, 102) << i;
        for (size_t j = 0; j < i; ++j) ASSERT_FALSE(Overlap(*placed[i], *placed[j], 1));
    }
}

TEST(SkylinePacker, RefusesPicturesLargerThanAPageOrEmpty) {
    SkylinePacker packer(256, 256, 1);
    auto placed = packer.Pack({{0, 0, 255, 10, 0}, {0, 0, 254, 254, 0}, {0, 0, 0, 5, 0}});
    EXPECT_FALSE(placed[0]);  // 255 + 2 padding does not fit 256
    EXPECT_TRUE(placed[1]);
    EXPECT_FALSE(placed[2]);
}

PixelImage Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    PixelImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.At(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        }
    return img;
}

TEST(AtlasImage, BleedGivesClearPixelsTheirNeighboursColourAndKeepsThemClear) {
    auto make = [] {
        PixelImage img(5, 1);  // red | clear | clear | clear | half-visible blue
        uint8_t* left = img.At(0, 0);
        left[0] = 200, left[3] = 255;
        uint8_t* right = img.At(4, 0);
        right[2] = 100, right[3] = 128;
        return img;
    };
    PixelImage one = make();
    BleedColour(one, 1);
    EXPECT_EQ(one.At(1, 0)[0], 200);
    EXPECT_EQ(one.At(3, 0)[2], 100);
    EXPECT_EQ(one.At(2, 0)[0], 0);  // two pixels away: not reached in one pass
    for (int x = 1; x <= 3; ++x) EXPECT_EQ(one.At(x, 0)[3], 0);
    PixelImage two = make();
    BleedColour(two, 2);
    EXPECT_EQ(two.At(2, 0)[0], 100);  // the average of its two coloured neighbours
    EXPECT_EQ(two.At(2, 0)[2], 50);
    EXPECT_EQ(two.At(0, 0)[0], 200);  // visible pixels are never touched
    EXPECT_EQ(two.At(4, 0)[3], 128);
}

TEST(AtlasImage, BleedOnAWidePictureOfASheetReachesOnlyTheNeighboursOfItsVisiblePixels) {
    // A clear 40 x 3 picture at (2, 1) of an opaque sheet, its clear pixels grey, with
    // visible dots at each place of a run of sixteen pixels (0-3, 4-7, 8-11, 12-15) and in
    // the last few; alpha 1 and 255 both count as visible.
    PixelImage sheet = Filled(44, 5, 50, 50, 50, 255);
    for (int y = 1; y < 4; ++y)
        for (int x = 2; x < 42; ++x) {
            uint8_t* p = sheet.At(x, y);
            p[kRed] = p[kGreen] = p[kBlue] = 7, p[kAlpha] = 0;
        }
    const std::pair<int, uint8_t> dots[] = {{3, 255}, {21, 1}, {24, 128}, {31, 2}, {38, 200}};
    for (auto [x, alpha] : dots) {
        uint8_t* p = sheet.At(2 + x, 2);
        p[kRed] = uint8_t(x * 6), p[kAlpha] = alpha;
    }
    BleedColour(sheet, 2, 1, 40, 3, 1);
    auto nearDot = [&](int x) {
        for (auto [dot, alpha] : dots)
            if (std::abs(x - dot) <= 1) return dot;
        return -1;
    };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 40; ++x) {
            const uint8_t* p = sheet.At(2 + x, 1 + y);
            const int dot = nearDot(x);
            EXPECT_EQ(p[kRed], dot < 0 ? 7 : dot * 6) << x << "," << y;
            const bool visible = dot == x && y == 1;
            EXPECT_EQ(p[kAlpha] == 0, !visible) << x << "," << y;
        }
    EXPECT_EQ(sheet.At(1, 2)[kRed], 50);  // the sheet around it is left alone
    EXPECT_EQ(sheet.At(42, 2)[kRed], 50);
}

TEST(AtlasImage, BlitRepeatsTheEdgesIntoThePaddingAndClipsAtTheSheet) {
    PixelImage src = Filled(2, 2, 10, 20, 30, 255);
    src.At(1, 1)[0] = 99;
    PixelImage sheet(5, 4);
    Blit(sheet, src, 1, 1, 1);
    EXPECT_EQ(sheet.At(1, 1)[1], 20);
    EXPECT_EQ(sheet.At(0, 0)[3], 255);  // corner padding takes the corner pixel
    EXPECT_EQ(sheet.At(3, 3)[0], 99);   // extruded from the bottom-right pixel
    EXPECT_EQ(sheet.At(4, 0)[3], 0);    // beyond the padding nothing is written
    PixelImage small(2, 2);
    Blit(small, src, 1, 1, 1);  // partly outside: no write out of bounds
    EXPECT_EQ(small.At(1, 1)[1], 20);
}

TEST(AtlasImage, TheVisibleBoxHoldsEveryPixelWithAlphaAndOneMore) {
    // A 10 x 8 picture at (2, 1) of a 14 x 10 sheet; `dots` are its pixels with alpha.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> dots;
        PixelBox box;
    };
    const Case cases[] = {
        {"one dot inside", {{4, 3}}, {3, 2, 6, 5}},
        {"two dots span the box", {{2, 6}, {7, 1}}, {1, 0, 9, 8}},
        {"touching the edges: kept inside the picture", {{0, 0}, {9, 7}}, {0, 0, 10, 8}},
        {"nothing visible: the whole picture", {}, {0, 0, 10, 8}},
    };
    for (const Case& c : cases) {
        PixelImage sheet = Filled(14, 10, 50, 50, 50, 255);  // the neighbours are opaque
        for (int y = 1; y < 9; ++y)
            for (int x = 2; x < 12; ++x) sheet.At(x, y)[kAlpha] = 0;
        for (auto [x, y] : c.dots) sheet.At(2 + x, 1 + y)[kAlpha] = 1;
        EXPECT_EQ(VisibleBox(sheet, 2, 1, 10, 8), c.box) << c.what;
    }
}

}  // namespace
}  // namespace bloom::sdl
