// The processor's half of the atlas on a folder of small PNG files made here.

#include "platform/sdl/sprite_atlas.h"
#include "support/numbered.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/resources.h"
#include "platform/sdl/texture_table.h"
#include "support/temp_dir.h"

namespace bloom::sdl {
namespace {

using bloom::testing_support::Numbered;

namespace fs = std::filesystem;

// A software renderer drawing into a small picture of its own, for uploads.
struct SoftwareTarget {
    // The renderer draws straight into this surface, so the surface has to be declared, and thus
    // created, first.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_BGRA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~SoftwareTarget() {
        // The renderer goes before the surface it draws into.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

// Each test gets a fresh temporary folder, fills it with pictures and hands it to
// AtlasSheets::Prepare or DecodeInto, so the counts it checks depend on its own files alone.
class AtlasSheetsTest : public ::testing::Test {
  protected:
    // A w x h picture of one colour with a clear one-pixel border.
    void WritePng(const std::string& name, int w, int h, SDL_Color c) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        // A fatal assertion needs a void function and leaves only this helper. The calling test
        // runs on after a failure here.
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
        SDL_Rect inner{1, 1, w - 2, h - 2};
        // SDL_FillRect stores the colour without blending, so a half-clear colour such as alpha
        // 128 reaches the file as given.
        SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        ASSERT_EQ(IMG_SavePNG(s, (dir / name).string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
    // Takes coordinates relative to the picture's own corner and returns its four channel bytes,
    // to be indexed with kRed, kGreen, kBlue and kAlpha. The pointer leads into the page, so it
    // must not be used once the sheets have been moved into an upload.
    const uint8_t* Pixel(const AtlasSheets& a, const PackRect& p, int x, int y) {
        return a.pages[p.page].At(p.x + x, p.y + y);
    }

    testing_support::TempDir temp;
    const fs::path dir = temp.Path();
};

TEST_F(AtlasSheetsTest, PacksEveryPictureWithItsPixelsAndAWhiteSpot) {
    WritePng("red.png", 20, 10, {255, 0, 0, 255});
    WritePng("blue.png", 8, 30, {0, 0, 255, 255});
    WritePng("green.png", 16, 16, {0, 255, 0, 128});
    AtlasSheets a = AtlasSheets::Prepare(dir.string(), 64, 3);
    EXPECT_EQ(a.missing, 0);
    ASSERT_EQ(a.files.size(), 3u);
    const PackRect red = a.files.at("red.png");
    EXPECT_EQ(red.w, 20);
    EXPECT_EQ(red.h, 10);
    EXPECT_EQ(Pixel(a, red, 5, 5)[kRed], 255);
    EXPECT_EQ(Pixel(a, red, 5, 5)[kAlpha], 255);
    // The clear border took the colour of the picture (bled) but stays clear.
    EXPECT_EQ(Pixel(a, red, 0, 5)[kRed], 255);
    // The file holds 0, 0, 0, 0 in this border pixel. Only the colour may be filled in: if alpha
    // changed too, the picture would grow an opaque edge, and if the colour stayed black,
    // filtering would darken the rim.
    EXPECT_EQ(Pixel(a, red, 0, 5)[kAlpha], 0);
    const PackRect green = a.files.at("green.png");
    EXPECT_EQ(Pixel(a, green, 8, 8)[kGreen], 255);
    EXPECT_EQ(Pixel(a, green, 8, 8)[kAlpha], 128);
    const PackRect blue = a.files.at("blue.png");
    EXPECT_EQ(Pixel(a, blue, 4, 15)[kBlue], 255);
    EXPECT_EQ(Pixel(a, blue, 4, 15)[kRed], 0);
    // The clear border is within the filtering margin: all of each picture shows.
    EXPECT_EQ(a.visible.at("red.png"), (PixelBox{0, 0, 20, 10}));
    // All four channels must be full, so that multiplying the spot by a vertex colour gives
    // exactly that colour.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixel(a, a.blank, 2, 2)[i], 255);
    // Pictures do not overlap (the padding included).
    auto apart = [](const PackRect& p, const PackRect& q) {
        // Two rectangles are apart if they lie on different pages or leave at least 2 pixels
        // between them along one axis. A 20-pixel wide picture at x 0 therefore lets its neighbour
        // start at x 22 or later.
        return p.page != q.page || p.x + p.w + 2 <= q.x || q.x + q.w + 2 <= p.x ||
               p.y + p.h + 2 <= q.y || q.y + q.h + 2 <= p.y;
    };
    EXPECT_TRUE(apart(red, blue) && apart(red, green) && apart(blue, green));
    EXPECT_TRUE(apart(a.blank, red) && apart(a.blank, blue) && apart(a.blank, green));
}

TEST_F(AtlasSheetsTest, PicturesWithAndWithoutAlphaKeepTheirColoursInTheAtlasOrder) {
    // The three channels have different values, so any swap between the file's order and the
    // atlas's order shows up.
    WritePng("with_alpha.png", 6, 6, {200, 100, 30, 255});
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 6, 6, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
    // This surface has no alpha channel. The atlas must supply 255, or the picture would be drawn
    // clear.
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 10, 120, 250));
    ASSERT_EQ(IMG_SavePNG(s, (dir / "opaque.png").string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
    AtlasSheets a = AtlasSheets::Prepare(dir.string(), 64, 2);
    const uint8_t* p = Pixel(a, a.files.at("with_alpha.png"), 3, 3);
    EXPECT_EQ(p[kRed], 200);
    EXPECT_EQ(p[kGreen], 100);
    EXPECT_EQ(p[kBlue], 30);
    const uint8_t* q = Pixel(a, a.files.at("opaque.png"), 3, 3);
    EXPECT_EQ(q[kRed], 10);
    EXPECT_EQ(q[kGreen], 120);
    EXPECT_EQ(q[kBlue], 250);
    EXPECT_EQ(q[kAlpha], 255);
}

TEST_F(AtlasSheetsTest, CountsFilesItCannotReadOrPlace) {
    WritePng("ok.png", 8, 8, {1, 2, 3, 255});
    WritePng("huge.png", 100, 8, {1, 2, 3, 255});  // wider than a 64-pixel page
    std::ofstream(dir / "broken.png") << "not a picture";
    std::ofstream(dir / "notes.txt") << "ignored";
    AtlasSheets a = AtlasSheets::Prepare(dir.string(), 64, 1);
    EXPECT_EQ(a.files.size(), 1u);
    EXPECT_EQ(a.files.count("ok.png"), 1u);
    // The two are huge.png, which decodes but fits on no page, and broken.png, which does not
    // decode. notes.txt is passed over without being counted.
    EXPECT_EQ(a.missing, 2);
}

TEST_F(AtlasSheetsTest, OverflowingPicturesOpenMorePages) {
    // Each picture gets its own red, 0 to 200 in steps of 40, so a file name tied to another
    // picture's slot is noticed below. Six of the eight slots on two pages are taken, which leaves
    // room for the white spot.
    for (int i = 0; i < 6; ++i)
        WritePng(Numbered("p", i, ".png"), 30, 30, {uint8_t(i * 40), 0, 0, 255});
    AtlasSheets a = AtlasSheets::Prepare(dir.string(), 64, 4);
    EXPECT_EQ(a.files.size(), 6u);
    EXPECT_EQ(a.pages.size(), 2u);  // four 32-pixel slots (30 and padding) to a 64-pixel page
    for (int i = 0; i < 6; ++i) {
        const PackRect& p = a.files.at(Numbered("p", i, ".png"));
        EXPECT_EQ(Pixel(a, p, 15, 15)[kRed], i * 40) << i;
    }
}

TEST_F(AtlasSheetsTest, APictureThatCannotBeReadIsShownAsThePlaceholderAndNamed) {
    WritePng("ok.png", 8, 8, {1, 2, 3, 255});
    std::ofstream(dir / "broken.png") << "not a picture";
    AtlasSheets a = AtlasSheets::Prepare(dir.string(), 64, 2);
    // A placeholder with a width shows that the failed read made Prepare pack one.
    ASSERT_GT(a.placeholder.w, 0);
    EXPECT_EQ(Pixel(a, a.placeholder, 0, 0)[kGreen], 0) << "its magenta frame";
    EXPECT_EQ(Pixel(a, a.placeholder, 8, 3)[kGreen], 205) << "its grey inside";

    SoftwareTarget target;
    ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = target.renderer;
    {
        // Declared after the target, so the table and the atlas are destroyed before the renderer.
        // SDL frees a renderer's textures along with it.
        TextureTable textures;
        SpriteAtlas atlas;
        std::map<std::string, engine::SpriteInfo> registered;
        // The registered name differs from the file name, so Find has to go through the
        // registration. "damaged" has a file that cannot be decoded and "gone" has no file at all;
        // both must end up with the placeholder.
        registered["good"].file = "ok.png";
        registered["damaged"].file = "broken.png";
        registered["gone"].file = "deleted.png";
        // The sheets are moved away here, so everything that reads their pixels has to come before
        // this call.
        const AtlasFigures figures = atlas.Upload(renderer, textures, std::move(a), registered);
        EXPECT_EQ(figures.placeholders, (std::vector<std::string>{"damaged", "gone"}));
        const SpriteRegion* good = atlas.Find("good");
        const SpriteRegion* damaged = atlas.Find("damaged");
        const SpriteRegion* gone = atlas.Find("gone");
        ASSERT_TRUE(good && damaged && gone);
        EXPECT_EQ(good->pixelWidth, 8);
        EXPECT_EQ(damaged->pixelWidth, 16);
        // The same left edge means that both names share one placeholder region instead of a copy
        // each.
        EXPECT_EQ(damaged->uv.u0, gone->uv.u0);
        EXPECT_NE(good->uv.u0, damaged->uv.u0);
    }
}

TEST_F(AtlasSheetsTest, ALargePictureHasAPageOfItsOwnUploadedWhenFirstDrawn) {
    WritePng("small.png", 10, 10, {255, 0, 0, 255});
    WritePng("large.png", 30, 20, {0, 0, 255, 255});
    // 30 x 20 is exactly 600 pixels, so this also pins the limit as inclusive. The small picture
    // has 100 and stays on a shared page.
    AtlasSheets a = AtlasSheets::Prepare(dir.string(), 64, 2, 600);  // 600 pixels or more
    ASSERT_EQ(a.pages.size(), 2u);
    // Runs parallel to pages: entry i tells whether page i waits for its first use.
    ASSERT_EQ(a.deferred.size(), 2u);
    const PackRect large = a.files.at("large.png");
    EXPECT_TRUE(a.deferred[large.page]);
    EXPECT_FALSE(a.deferred[a.files.at("small.png").page]);
    // The page is cut to the picture and does not take the 64-pixel page size.
    EXPECT_EQ(a.pages[large.page].width, 30);
    EXPECT_EQ(a.pages[large.page].height, 20);
    EXPECT_EQ(Pixel(a, large, 15, 10)[kBlue], 255);

    SoftwareTarget target;
    ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = target.renderer;
    {
        TextureTable textures;
        SpriteAtlas atlas;
        // Nothing is registered here, so the pictures are found below by their file names without
        // the extension.
        const AtlasFigures figures = atlas.Upload(renderer, textures, std::move(a), {});
        // Counts only what was uploaded at once; the waiting page is counted in deferred, while
        // pictures covers both.
        EXPECT_EQ(figures.pages, 1);
        EXPECT_EQ(figures.deferred, 1);
        EXPECT_EQ(figures.pictures, 2);
        const SpriteRegion* big = atlas.Find("large");
        ASSERT_NE(big, nullptr);
        // The region already carries a texture id, so draw lists can be built with it, but the
        // table has nothing behind that id yet.
        EXPECT_EQ(textures.Get(big->texture), nullptr) << "not uploaded before it is drawn";
        EXPECT_FLOAT_EQ(big->uv.u1, 1.0f);  // all of its own page
        const uint64_t before = textures.generation();
        atlas.UploadIfPending(renderer, textures, big->texture);
        SDL_Texture* tex = textures.Get(big->texture);
        ASSERT_NE(tex, nullptr);
        int w = 0, h = 0;
        SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, 30);
        EXPECT_EQ(h, 20);
        // The id now leads to something else than before, and a changed generation is how holders
        // of kept draw lists can tell.
        EXPECT_NE(textures.generation(), before);
        atlas.UploadIfPending(renderer, textures, big->texture);  // once only
        // An unchanged pointer shows that the second call neither uploaded again nor replaced the
        // texture.
        EXPECT_EQ(textures.Get(big->texture), tex);
    }
}

// A PNG of any kind libpng writes: samples of `depth` bits from a pattern, a palette of
// `paletteSize` colours, transparency entries (`trns`: alpha per palette entry, or one
// grey/RGB colour), interlaced or not.
struct PngKind {
    const char* name;
    int colour, depth;
    bool interlaced = false;
    int paletteSize = 0;
    std::vector<uint8_t> trns = {};
    // png_color_16 holds its fields in the order index, red, green, blue, gray, so {0, 37, 90,
    // 143, 0} below means the RGB colour 37, 90, 143. The pattern in WriteKind produces that
    // colour at x 1, y 0.
    png_color_16 trnsColour = {};
};

// Fills a picture with a repeatable pattern, packs it as the kind demands and writes it with
// libpng directly, which allows bit depths, palettes and interlacing to be chosen freely. Returns
// false if the file cannot be opened, written or closed.
bool WriteKind(const fs::path& path, const PngKind& kind, int w, int h) {
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = kind.colour == PNG_COLOR_TYPE_RGBA         ? 4
                         : kind.colour == PNG_COLOR_TYPE_RGB        ? 3
                         : kind.colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                    : 1;
    // The number of values a sample may take. For a palette it is the number of colours and not of
    // codes, so that with 200 colours no index goes beyond 199.
    const int perSample =
        kind.colour == PNG_COLOR_TYPE_PALETTE ? kind.paletteSize : 1 << kind.depth;
    // Packed rows, big-endian samples, as the file holds them.
    const size_t rowBytes = (size_t(w) * channels * kind.depth + 7) / 8;
    // Rows are rounded up to whole bytes: 13 grey pixels of 2 bits are 26 bits, so 4 bytes. The
    // buffer must start at zero because the small depths are merged into it with OR.
    std::vector<uint8_t> data(rowBytes * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                const unsigned v = unsigned(x * 37 + y * 91 + c * 53 + x * y) % unsigned(perSample);
                const size_t bit = (size_t(x) * channels + c) * kind.depth;
                uint8_t* row = &data[rowBytes * y];
                if (kind.depth == 16) {
                    row[bit / 8] = uint8_t(v >> 8);
                    row[bit / 8 + 1] = uint8_t(v);
                } else if (kind.depth == 8) {
                    row[bit / 8] = uint8_t(v);
                } else {
                    // PNG puts the leftmost pixel in the highest bits. At depth 2, pixel 5 starts
                    // at bit 10, which is byte 1 with 2 bits used, so its value is shifted left by
                    // 8 - 2 - 2 = 4.
                    row[bit / 8] |= uint8_t(v << (8 - kind.depth - bit % 8));
                }
            }
    std::vector<png_bytep> rows(h);
    for (int y = 0; y < h; ++y) rows[y] = &data[rowBytes * y];
    std::vector<png_color> palette(kind.paletteSize);
    // The casts wrap modulo 256 on purpose of range: entry 4 has red 284, stored as 28.
    for (int i = 0; i < kind.paletteSize; ++i)
        palette[i] = {uint8_t(i * 71), uint8_t(255 - i * 13), uint8_t(i * 29 + 5)};
    // libpng reports an error by jumping back here. The vectors are all built above this point, so
    // the jump passes over no constructor or destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, kind.depth, kind.colour,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (kind.paletteSize) png_set_PLTE(png, info, palette.data(), kind.paletteSize);
    // A list of alphas may be shorter than the palette; the entries after it are opaque. A single
    // colour is used only if its gray or red is not zero.
    if (!kind.trns.empty())
        png_set_tRNS(png, info, kind.trns.data(), int(kind.trns.size()), nullptr);
    else if (kind.trnsColour.gray || kind.trnsColour.red)
        png_set_tRNS(png, info, nullptr, 0, &kind.trnsColour);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may be written only now, so a full disk can first show in the result of
    // fclose.
    return std::fclose(f) == 0;
}

// What the game read before it decoded PNGs itself: SDL_image's picture in the atlas order.
std::vector<uint8_t> ReadWithSdlImage(const fs::path& path) {
    // An empty result stands for failure; the caller tells it from a picture by its size.
    std::vector<uint8_t> out;
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (!loaded) return out;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_BGRA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return out;
    for (int y = 0; y < s->h; ++y) {
        // Rows can be padded to a longer pitch, so each is copied by itself without the padding.
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch;
        out.insert(out.end(), row, row + size_t(s->w) * 4);
    }
    SDL_FreeSurface(s);
    return out;
}

TEST_F(AtlasSheetsTest, EveryKindOfPngDecodesIntoItsPlaceAsSdlImageReadIt) {
    // Between them these cover the colour types, low and 16-bit depths, interlacing and the forms
    // of transparency. In palette_clear_one only index 2 is clear; the 37 entries the list leaves
    // out are opaque.
    const std::vector<PngKind> kinds = {
        {"rgba", PNG_COLOR_TYPE_RGBA, 8},
        {"rgb", PNG_COLOR_TYPE_RGB, 8},
        {"rgba_interlaced", PNG_COLOR_TYPE_RGBA, 8, true},
        {"rgb_interlaced", PNG_COLOR_TYPE_RGB, 8, true},
        {"rgba16", PNG_COLOR_TYPE_RGBA, 16},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16},
        {"grey", PNG_COLOR_TYPE_GRAY, 8},
        {"grey2", PNG_COLOR_TYPE_GRAY, 2},
        {"grey16", PNG_COLOR_TYPE_GRAY, 16},
        {"grey_alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, false, 200},
        {"palette4", PNG_COLOR_TYPE_PALETTE, 4, true, 16},
        {"palette_clear_one", PNG_COLOR_TYPE_PALETTE, 8, false, 40, {255, 255, 0}},
        {"palette_alpha", PNG_COLOR_TYPE_PALETTE, 4, false, 16, {0, 60, 128, 200, 255}},
        {"rgb_clear_colour", PNG_COLOR_TYPE_RGB, 8, false, 0, {}, {0, 37, 90, 143, 0}},
    };
    // 13 is odd, so rows of 2-bit and 4-bit samples end in the middle of a byte.
    constexpr int kW = 13, kH = 7, kAtX = 3, kAtY = 2;
    for (const PngKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const fs::path file = dir / (std::string(kind.name) + ".png");
        ASSERT_TRUE(WriteKind(file, kind, kW, kH));
        const std::vector<uint8_t> expected = ReadWithSdlImage(file);
        ASSERT_EQ(expected.size(), size_t(kW) * kH * 4) << IMG_GetError();
        // 19 x 11 leaves a margin of 3 pixels left and right and 2 above and below, where stray
        // writes would show.
        PixelImage sheet(kW + 6, kH + 4);
        // A known filler, so that an untouched byte can be recognised afterwards.
        std::fill(sheet.pixels.begin(), sheet.pixels.end(), uint8_t{77});
        ASSERT_TRUE(DecodeInto(file.string(), sheet, kAtX, kAtY, kW, kH));
        std::vector<uint8_t> got;
        for (int y = 0; y < kH; ++y)
            got.insert(got.end(), sheet.At(kAtX, kAtY + y), sheet.At(kAtX + kW, kAtY + y));
        EXPECT_EQ(got, expected);
        // Nothing outside its place was written.
        int outside = 0;
        for (int y = 0; y < sheet.height; ++y)
            for (int x = 0; x < sheet.width; ++x) {
                const bool inside = x >= kAtX && x < kAtX + kW && y >= kAtY && y < kAtY + kH;
                // Counts a pixel as soon as one of its four bytes is no longer the filler.
                if (!inside) outside += std::count(sheet.At(x, y), sheet.At(x, y) + 4, 77) != 4;
            }
        EXPECT_EQ(outside, 0);
        // The size given must match the file's exactly; one column less is refused rather than
        // cropped.
        EXPECT_FALSE(DecodeInto(file.string(), sheet, 0, 0, kW - 1, kH)) << "another size";
    }
}

TEST_F(AtlasSheetsTest, AGreyPictureWithAClearShadeIsClearWhereItHasThatShade) {
    PngKind kind{"grey_clear", PNG_COLOR_TYPE_GRAY, 8};
    // For example x 12, y 12 gives 444 + 1092 + 144 = 1680, which is 144 modulo 256.
    kind.trnsColour.gray = 144;  // a shade the pattern has
    const fs::path file = dir / "grey_clear.png";
    ASSERT_TRUE(WriteKind(file, kind, 16, 16));
    PixelImage sheet(16, 16);
    ASSERT_TRUE(DecodeInto(file.string(), sheet, 0, 0, 16, 16));
    int clear = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint8_t* p = sheet.At(x, y);
            EXPECT_EQ(p[kRed], p[kBlue]);
            EXPECT_EQ(p[kAlpha], p[kRed] == 144 ? 0 : 255) << x << "," << y;
            clear += p[kAlpha] == 0;
        }
    // Guards the loop above: without a pixel of that shade it would only have checked opaque ones.
    EXPECT_GT(clear, 0);
}

TEST_F(AtlasSheetsTest, ACutOrDamagedPictureIsUnreadableAndLeavesNothingOnThePage) {
    WritePng("ok.png", 8, 8, {1, 2, 3, 255});
    const PngKind kind{"rgba", PNG_COLOR_TYPE_RGBA, 8};
    ASSERT_TRUE(WriteKind(dir / "whole.png", kind, 40, 30));
    std::ifstream in(dir / "whole.png", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    // Makes sure that the offsets used below lie within the file.
    ASSERT_GT(bytes.size(), 200u);
    const size_t data = bytes.find("IDAT");
    ASSERT_NE(data, std::string::npos);
    std::string damaged = bytes;
    // XOR with a value other than zero is certain to change the byte, whatever it was.
    damaged[data + 40] = char(damaged[data + 40] ^ 0x5a);  // its chunk's CRC no longer holds
    std::string header = bytes.substr(0, data + 8);        // the header, then no data at all
    struct Case {
        const char* file;
        std::string content;
    };
    // An IEND chunk is 12 bytes: length, type and CRC of 4 each. Dropping it leaves all the pixel
    // data in place, yet the file still has to be refused.
    const std::vector<Case> cases = {
        {"cut.png", bytes.substr(0, bytes.size() / 2)},
        {"cut_at_end.png", bytes.substr(0, bytes.size() - 12)},  // no IEND
        {"damaged.png", damaged},
        {"no_data.png", header},
    };
    for (const Case& c : cases) std::ofstream(dir / c.file, std::ios::binary) << c.content;
    // Removed so that the folder holds only ok.png and the bad files when Prepare counts them.
    fs::remove(dir / "whole.png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PixelImage sheet(40, 30);
        // The filler is not zero, so the count below proves that a failed decode clears its place,
        // including rows it had already written: 40 x 30 x 4 = 4800 zero bytes.
        std::fill(sheet.pixels.begin(), sheet.pixels.end(), uint8_t{9});
        EXPECT_FALSE(DecodeInto((dir / c.file).string(), sheet, 0, 0, 40, 30));
        EXPECT_EQ(std::count(sheet.pixels.begin(), sheet.pixels.end(), 0), 40 * 30 * 4);
    }
    AtlasSheets a = AtlasSheets::Prepare(dir.string(), 256, 3);
    EXPECT_EQ(a.missing, int(cases.size()));
    EXPECT_EQ(a.files.size(), 1u);
    EXPECT_EQ(a.files.count("ok.png"), 1u);
    EXPECT_GT(a.placeholder.w, 0);
}

TEST(TextureTable, AnIdIsNeverGivenTwiceSoKeptDrawListsStayValid) {
    SoftwareTarget target;
    ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = target.renderer;
    auto make = [&] {
        return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC, 2, 2);
    };
    {
        TextureTable t;
        const int a = t.Add(make());
        const int b = t.Add(make());
        // Taken after the first two textures, as the mark for what follows: removing and adding
        // leave the generation alone, while filling a reserved id moves it on.
        const uint64_t g = t.generation();
        t.Remove(a);
        EXPECT_EQ(t.Get(a), nullptr);
        const int c = t.Add(make());  // a text made after another was dropped
        EXPECT_NE(c, a);
        EXPECT_NE(c, b);
        EXPECT_EQ(t.generation(), g) << "no id names another texture than before";
        EXPECT_EQ(t.liveCount(), 2);
        // Hands out an id with no texture behind it, as a page that waits for its first use needs.
        const int r = t.Reserve();
        EXPECT_EQ(t.Get(r), nullptr);
        t.Fill(r, make());
        EXPECT_NE(t.Get(r), nullptr);
        EXPECT_NE(t.generation(), g);
        t.Remove(b);
        t.Remove(b);  // twice: nothing more happens
        // The textures left are c and r. A second removal that lowered the count again would give
        // 1.
        EXPECT_EQ(t.liveCount(), 2);
    }
}

TEST(PngSize, ReadsTheHeaderOnly) {
    int w = 0, h = 0;
    const std::string sprites = std::string(BLOOM_SOURCE_DIR) + "/assets/sprites/";
    // The real sprites may be absent from a checkout, and then the test is skipped instead of
    // failing.
    if (!fs::exists(sprites + "cell_light.png")) GTEST_SKIP() << "no sprites";
    ASSERT_TRUE(PngSize(sprites + "cell_light.png", w, h));
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    // This file exists but is no PNG, so it tests the check of the contents; the next path tests a
    // file that cannot be opened.
    EXPECT_FALSE(PngSize(std::string(BLOOM_SOURCE_DIR) + "/CMakeLists.txt", w, h));
    EXPECT_FALSE(PngSize("no/such.png", w, h));
}

}  // namespace
}  // namespace bloom::sdl
