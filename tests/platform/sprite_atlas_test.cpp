// The processor's half of the atlas on a folder of small PNG files made here.

#include "platform/sdl/sprite_atlas.h"
#include "support/numbered.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_BGRA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    ~SoftwareTarget() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

class AtlasSheetsTest : public ::testing::Test {
  protected:
    // A w x h picture of one colour with a clear one-pixel border.
    void WritePng(const std::string& name, int w, int h, SDL_Color c) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
        SDL_Rect inner{1, 1, w - 2, h - 2};
        SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        ASSERT_EQ(IMG_SavePNG(s, (dir / name).string().c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
    }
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
    EXPECT_EQ(Pixel(a, red, 0, 5)[kAlpha], 0);
    const PackRect green = a.files.at("green.png");
    EXPECT_EQ(Pixel(a, green, 8, 8)[kGreen], 255);
    EXPECT_EQ(Pixel(a, green, 8, 8)[kAlpha], 128);
    const PackRect blue = a.files.at("blue.png");
    EXPECT_EQ(Pixel(a, blue, 4, 15)[kBlue], 255);
    EXPECT_EQ(Pixel(a, blue, 4, 15)[kRed], 0);
    // The clear border is within the filtering margin: all of each picture shows.
    EXPECT_EQ(a.visible.at("red.png"), (PixelBox{0, 0, 20, 10}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixel(a, a.blank, 2, 2)[i], 255);
    // Pictures do not overlap (the padding included).
    auto apart = [](const PackRect& p, const PackRect& q) {
        return p.page != q.page || p.x + p.w + 2 <= q.x || q.x + q.w + 2 <= p.x ||
               p.y + p.h + 2 <= q.y || q.y + q.h + 2 <= p.y;
    };
    EXPECT_TRUE(apart(red, blue) && apart(red, green) && apart(blue, green));
    EXPECT_TRUE(apart(a.blank, red) && apart(a.blank, blue) && apart(a.blank, green));
}

TEST_F(AtlasSheetsTest, PicturesWithAndWithoutAlphaKeepTheirColoursInTheAtlasOrder) {
    WritePng("with_alpha.png", 6, 6, {200, 100, 30, 255});
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 6, 6, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(s, nullptr);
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
    EXPECT_EQ(a.missing, 2);
}

TEST_F(AtlasSheetsTest, OverflowingPicturesOpenMorePages) {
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
    ASSERT_GT(a.placeholder.w, 0);
    EXPECT_EQ(Pixel(a, a.placeholder, 0, 0)[kGreen], 0) << "its magenta frame";
    EXPECT_EQ(Pixel(a, a.placeholder, 8, 3)[kGreen], 205) << "its grey inside";

    SoftwareTarget target;
    ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = target.renderer;
    {
        TextureTable textures;
        SpriteAtlas atlas;
        std::map<std::string, engine::SpriteInfo> registered;
        registered["good"].file = "ok.png";
        registered["damaged"].file = "broken.png";
        registered["gone"].file = "deleted.png";
        const AtlasFigures figures = atlas.Upload(renderer, textures, std::move(a), registered);
        EXPECT_EQ(figures.placeholders, (std::vector<std::string>{"damaged", "gone"}));
        const SpriteRegion* good = atlas.Find("good");
        const SpriteRegion* damaged = atlas.Find("damaged");
        const SpriteRegion* gone = atlas.Find("gone");
        ASSERT_TRUE(good && damaged && gone);
        EXPECT_EQ(good->pixelWidth, 8);
        EXPECT_EQ(damaged->pixelWidth, 16);
        EXPECT_EQ(damaged->uv.u0, gone->uv.u0);
        EXPECT_NE(good->uv.u0, damaged->uv.u0);
    }
}

TEST_F(AtlasSheetsTest, ALargePictureHasAPageOfItsOwnUploadedWhenFirstDrawn) {
    WritePng("small.png", 10, 10, {255, 0, 0, 255});
    WritePng("large.png", 30, 20, {0, 0, 255, 255});
    AtlasSheets a = AtlasSheets::Prepare(dir.string(), 64, 2, 600);  // 600 pixels or more
    ASSERT_EQ(a.pages.size(), 2u);
    ASSERT_EQ(a.deferred.size(), 2u);
    const PackRect large = a.files.at("large.png");
    EXPECT_TRUE(a.deferred[large.page]);
    EXPECT_FALSE(a.deferred[a.files.at("small.png").page]);
    EXPECT_EQ(a.pages[large.page].width, 30);
    EXPECT_EQ(a.pages[large.page].height, 20);
    EXPECT_EQ(Pixel(a, large, 15, 10)[kBlue], 255);

    SoftwareTarget target;
    ASSERT_NE(target.renderer, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = target.renderer;
    {
        TextureTable textures;
        SpriteAtlas atlas;
        const AtlasFigures figures = atlas.Upload(renderer, textures, std::move(a), {});
        EXPECT_EQ(figures.pages, 1);
        EXPECT_EQ(figures.deferred, 1);
        EXPECT_EQ(figures.pictures, 2);
        const SpriteRegion* big = atlas.Find("large");
        ASSERT_NE(big, nullptr);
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
        EXPECT_NE(textures.generation(), before);
        atlas.UploadIfPending(renderer, textures, big->texture);  // once only
        EXPECT_EQ(textures.Get(big->texture), tex);
    }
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
        const uint64_t g = t.generation();
        t.Remove(a);
        EXPECT_EQ(t.Get(a), nullptr);
        const int c = t.Add(make());  // a text made after another was dropped
        EXPECT_NE(c, a);
        EXPECT_NE(c, b);
        EXPECT_EQ(t.generation(), g) << "no id names another texture than before";
        EXPECT_EQ(t.liveCount(), 2);
        const int r = t.Reserve();
        EXPECT_EQ(t.Get(r), nullptr);
        t.Fill(r, make());
        EXPECT_NE(t.Get(r), nullptr);
        EXPECT_NE(t.generation(), g);
        t.Remove(b);
        t.Remove(b);  // twice: nothing more happens
        EXPECT_EQ(t.liveCount(), 2);
    }
}

TEST(PngSize, ReadsTheHeaderOnly) {
    int w = 0, h = 0;
    const std::string sprites = std::string(BLOOM_SOURCE_DIR) + "/assets/sprites/";
    if (!fs::exists(sprites + "cell_light.png")) GTEST_SKIP() << "no sprites";
    ASSERT_TRUE(PngSize(sprites + "cell_light.png", w, h));
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_FALSE(PngSize(std::string(BLOOM_SOURCE_DIR) + "/CMakeLists.txt", w, h));
    EXPECT_FALSE(PngSize("no/such.png", w, h));
}

}  // namespace
}  // namespace bloom::sdl
