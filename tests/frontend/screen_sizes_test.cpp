// The game on a window the size of a stamp and on 4K screens: it starts, its menu and its
// board are laid out inside the window, and a chain plays.
#include <gtest/gtest.h>

#include "content/game_content.h"
#include "engine/ui.h"
#include "level/class_wide_state.h"
#include "level/level_manager.h"
#include "session/chain_search.h"
#include "session/session.h"

namespace bloom {
namespace {

struct Size {
    int width, height;
};

// Each case builds its own session at the parameter's size, so layout is worked out afresh for a
// small square, a wide and a tall window.
class ScreenSizes : public ::testing::TestWithParam<Size> {};

// Allows half a unit of rounding at each edge: in a 200 wide window a right edge at 200.5 passes
// and 201 fails. An empty rectangle fails too, so a collapsed button cannot pass as fitting.
bool Inside(const engine::Rect& r, Size s) {
    return r.width > 0 && r.height > 0 && r.x >= -0.5f && r.y >= -0.5f &&
           r.x + r.width <= s.width + 0.5f && r.y + r.height <= s.height + 0.5f;
}

TEST_P(ScreenSizes, TheMenuAndTheBoardFitAndAChainPlays) {
    const Size size = GetParam();
    // Must come before the session is built, so nothing class-wide carries over from an earlier
    // test. The reset at the end is skipped when an ASSERT returns early; this one covers that.
    ResetClassWideState();
    SessionOptions options;
    options.screenWidth = size.width;
    options.screenHeight = size.height;
    Session session(std::move(options));
    session.Start();
    engine::World& world = session.world();

    engine::GameObject* menu = world.FindIncludingInactive("CanvasGlobal/MainMenu");
    ASSERT_NE(menu, nullptr);
    menu->SetActive(true);
    // The menu gets one frame after being switched on before its buttons are measured.
    world.Step();
    for (const char* button : {"PlayButton", "SettingsButton"}) {
        const engine::Rect r = engine::ScreenRectOf(menu->transform().Find(button)->gameObject());
        EXPECT_TRUE(Inside(r, size))
            << button << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
    menu->SetActive(false);

    session.EnterLevel(ContentOptions::DefaultAssetsDir() + "/levels/1.txt", 1);
    const LevelManager& lm = *LevelManager::THIS;
    for (int row = 0; row < lm.maxRows; ++row)
        for (int col = 0; col < lm.maxCols; ++col) {
            // Takes column before row. Only this point is checked, without tolerance, not the
            // cell's whole area.
            const engine::Vec2 p = session.CellScreenPoint({col, row});
            EXPECT_TRUE(p.x >= 0 && p.x <= size.width && p.y >= 0 && p.y <= size.height)
                << "cell " << col << "," << row << " at " << p.x << "," << p.y;
        }
    const engine::Rect pause = engine::ScreenRectOf(*world.Find("Level/Canvas/TopPanel/Pause"));
    EXPECT_TRUE(Inside(pause, size));

    const int limit = lm.Limit;
    const autoplay::Chain chain = autoplay::FirstChain(autoplay::ReadBoard(lm), 3);
    // Stops here because front() on an empty chain is undefined.
    ASSERT_FALSE(chain.empty());
    session.Press(chain.front());
    // Starts at 1, as the press already took cell 0.
    for (size_t i = 1; i < chain.size(); ++i) session.Drag(chain[i]);
    session.Release();
    session.Settle();
    // The whole chain costs one from the limit, whatever its length.
    EXPECT_EQ(LevelManager::THIS->Limit, limit - 1);
    ResetClassWideState();
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenSizes,
                         ::testing::Values(Size{200, 200}, Size{3840, 2160}, Size{2160, 3840}),
                         [](const ::testing::TestParamInfo<Size>& p) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // names must be unique: 3840 by 2160 gives "3840x2160".
                             return std::to_string(p.param.width) + "x" +
                                    std::to_string(p.param.height);
                         });

}  // namespace
}  // namespace bloom
