// The assets folder as every new world sees it: pictures and level files are read once per
// process, and read again when the folder changes.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "content/game_content.h"
#include "engine/world.h"
#include "support/temp_dir.h"

namespace bloom {
namespace {

using testing_support::TempDirTest;

class ContentAssetsTest : public TempDirTest {
  protected:
    // As if the manifest and the levels folder had last changed an hour ago: lists read
    // from them may be kept.
    void Settle() {
        const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        std::filesystem::last_write_time(dir_ / "art" / "manifest.txt", past);
        std::filesystem::last_write_time(dir_ / "levels", past);
    }
    // A world with the content of the test's folder installed.
    std::unique_ptr<engine::World> Install() {
        auto world = std::make_unique<engine::World>();
        ContentOptions options;
        options.assetsDir = dir_.string();
        InstallContent(*world, options);
        return world;
    }
};

TEST_F(ContentAssetsTest, EveryWorldSeesWhatTheFolderHoldsNow) {
    Write("art/manifest.txt", "# name width height\ncell_light 128 128\nbomb_1 64 64\n");
    Write("levels/1.txt", "level one");
    Write("levels/notes.md", "not a level");
    Settle();
    {
        const auto world = Install();
        const engine::SpriteInfo* cell = world->resources().FindSprite("cell_light");
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->pixelWidth, 128);
        EXPECT_FLOAT_EQ(cell->size.x, 1.2f);
        // A bomb piece's pictures are drawn at half their scale.
        ASSERT_NE(world->resources().FindSprite("bomb_1"), nullptr);
        EXPECT_FLOAT_EQ(world->resources().FindSprite("bomb_1")->size.x, 1.2f);
        EXPECT_EQ(world->resources().LoadText("Levels/1").value_or(""), "level one");
        EXPECT_FALSE(world->resources().LoadText("Levels/2").has_value());
    }
    // The same folder again: the same content.
    EXPECT_NE(Install()->resources().FindSprite("cell_light"), nullptr);
    EXPECT_EQ(Install()->resources().LoadText("Levels/1").value_or(""), "level one");

    // A level added and a picture changed: the next world has them.
    Write("levels/2.txt", "level two");
    Write("art/manifest.txt", "cell_light 256 128\nstar 32 32\n");
    const auto later = Install();
    EXPECT_EQ(later->resources().LoadText("Levels/2").value_or(""), "level two");
    ASSERT_NE(later->resources().FindSprite("star"), nullptr);
    EXPECT_EQ(later->resources().FindSprite("cell_light")->pixelWidth, 256);
    EXPECT_EQ(later->resources().FindSprite("bomb_1"), nullptr);

    // A level removed is gone for the next world.
    Settle();
    EXPECT_NE(Install()->resources().FindSprite("star"), nullptr);
    std::filesystem::remove(dir_ / "levels" / "1.txt");
    EXPECT_FALSE(Install()->resources().LoadText("Levels/1").has_value());
}

}  // namespace
}  // namespace bloom
