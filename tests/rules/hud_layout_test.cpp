// The in-level top panel on the screen shapes the game ships for: it stays on screen, clear
// of the board, and its three parts (limit, score bar, goals) sit side by side inside it,
// for every goal kind of the shipped levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui.h"
#include "support/board_helpers.h"

namespace bloom::test {
namespace {

std::string ShippedLevel(int n) {
    std::ifstream in(std::string(BLOOM_SOURCE_DIR) + "/assets/levels/" + std::to_string(n) +
                     ".txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Screen {
    int width, height;
};

struct HudCase {
    Screen screen;
    int level;  // 1 score, 2 and 13 colours, 3 blocks, 4 and 11 ingredients, 5 cages, 8 bombs
};

std::string CaseName(const ::testing::TestParamInfo<HudCase>& info) {
    const HudCase& c = info.param;
    return std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height) + "_level" +
           std::to_string(c.level);
}

engine::Rect RectAt(const GameWorld& game, const std::string& path) {
    const engine::GameObject* obj = game.Object(path);
    EXPECT_NE(obj, nullptr) << path;
    return obj ? engine::ScreenRectOf(*obj) : engine::Rect{};
}

float Right(const engine::Rect& r) {
    return r.x + r.width;
}
float Bottom(const engine::Rect& r) {
    return r.y + r.height;
}

// Pixels of slack for rounding.
constexpr float kSlack = 1;

void ExpectInside(const engine::Rect& inner, const engine::Rect& outer, const std::string& what) {
    EXPECT_GE(inner.x, outer.x - kSlack) << what;
    EXPECT_GE(inner.y, outer.y - kSlack) << what;
    EXPECT_LE(Right(inner), Right(outer) + kSlack) << what;
    EXPECT_LE(Bottom(inner), Bottom(outer) + kSlack) << what;
}

// The goal icons shown: the strip's icons, or the one holder of the level's goal kind.
std::vector<const engine::GameObject*> ShownGoals(const GameWorld& game) {
    std::vector<const engine::GameObject*> out;
    const engine::GameObject* goals = game.Object("Level/Canvas/TopPanel/Goals");
    if (!goals) return out;
    for (const auto& holder : goals->children()) {
        if (!holder->activeInHierarchy()) continue;
        if (holder->name != "TargetIngr") {
            out.push_back(holder.get());
            continue;
        }
        for (const auto& icon : holder->children())
            if (icon->activeInHierarchy()) out.push_back(icon.get());
    }
    return out;
}

class HudLayoutTest : public ::testing::TestWithParam<HudCase> {};

TEST_P(HudLayoutTest, TopPanelFitsAboveTheBoard) {
    const HudCase& c = GetParam();
    GameWorld game(1, c.screen.width, c.screen.height);
    ASSERT_TRUE(game.StartLevel(c.level, ShippedLevel(c.level)));
    game.world.Step();  // the strip settles its size in the frame after it was built

    const engine::Rect panel = RectAt(game, "Level/Canvas/TopPanel");
    const engine::Rect screen{0, 0, static_cast<float>(c.screen.width),
                              static_cast<float>(c.screen.height)};
    ExpectInside(panel, screen, "panel");

    // The top edge of the board's first row (column 3 is a real cell on every level).
    const engine::Vec2 row0 = CellOnScreen(game, 3, 0), row1 = CellOnScreen(game, 3, 1);
    const float cell = row1.y - row0.y;
    ASSERT_GT(cell, 0);
    EXPECT_LT(Bottom(panel), row0.y - cell / 2) << "the panel covers the board's top row";

    const std::string top = "Level/Canvas/TopPanel/";
    const engine::Rect limit = RectAt(game, top + "LimitBox/Limit");
    const engine::Rect bar = RectAt(game, top + "ScoreBox/ProgressBar");
    for (const char* part : {"LimitBox/Limit", "LimitBox/MovesLabel", "LimitBox/MovesTime",
                             "ScoreBox/ProgressBar/Score", "ScoreBox/ProgressBar/Fill/Star1",
                             "ScoreBox/ProgressBar/Fill/Star2", "ScoreBox/ProgressBar/Fill/Star3"})
        ExpectInside(RectAt(game, top + part), panel, part);

    const std::vector<const engine::GameObject*> goals = ShownGoals(game);
    ASSERT_FALSE(goals.empty()) << "no goal icon is shown";
    for (const engine::GameObject* icon : goals) {
        const engine::Rect r = engine::ScreenRectOf(*icon);
        ExpectInside(r, panel, icon->name);
        EXPECT_GE(r.x, Right(bar) - kSlack) << icon->name << " overlaps the score bar";
        EXPECT_GT(r.width, 0.05f * c.screen.width) << icon->name << " is too small to read";
    }
    EXPECT_LE(Right(limit), bar.x + kSlack) << "the limit overlaps the score bar";
}

std::vector<HudCase> AllCases() {
    const Screen screens[] = {{540, 960}, {1080, 1920}, {1080, 2340}, {768, 1024}};
    std::vector<HudCase> out;
    for (const Screen& s : screens)
        for (int level : {1, 2, 3, 4, 5, 8, 11, 13}) out.push_back({s, level});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Screens, HudLayoutTest, ::testing::ValuesIn(AllCases()), CaseName);

// Beyond the phones' shapes: a desktop window wider than 3:4 or narrower than 9:21. The
// whole board shows, every cell clear of the panel, and it is not left tiny.
class OddScreenTest : public ::testing::TestWithParam<HudCase> {};

TEST_P(OddScreenTest, BoardAndPanelBothFit) {
    const HudCase& c = GetParam();
    GameWorld game(1, c.screen.width, c.screen.height);
    ASSERT_TRUE(game.StartLevel(c.level, ShippedLevel(c.level)));
    game.world.StepSeconds(1.5f);  // the board has slid in and the layout settled
    const float w = static_cast<float>(c.screen.width), h = static_cast<float>(c.screen.height);
    const engine::Rect screen{0, 0, w, h};
    const engine::Rect panel = RectAt(game, "Level/Canvas/TopPanel");
    ExpectInside(panel, screen, "panel");

    const LevelManager& lm = game.level();
    const float cell = CellOnScreen(game, 0, 1).y - CellOnScreen(game, 0, 0).y;
    ASSERT_GT(cell, 0);
    engine::Rect board{w, h, 0, 0};
    float right = 0, bottom = 0;
    for (int r = 0; r < lm.maxRows; ++r)
        for (int col = 0; col < lm.maxCols; ++col) {
            const engine::Vec2 p = CellOnScreen(game, col, r);
            board.x = std::min(board.x, p.x - cell / 2);
            board.y = std::min(board.y, p.y - cell / 2);
            right = std::max(right, p.x + cell / 2);
            bottom = std::max(bottom, p.y + cell / 2);
        }
    board.width = right - board.x;
    board.height = bottom - board.y;
    ExpectInside(board, screen, "board");
    const bool apart = Bottom(panel) <= board.y + kSlack || Right(panel) <= board.x + kSlack;
    EXPECT_TRUE(apart) << "the panel covers the board";
    // The board takes most of the room it has along one side.
    EXPECT_TRUE(board.height > 0.7f * (h - panel.height) || board.width > 0.7f * w)
        << "the board is left small: " << board.width << "x" << board.height;
}

std::vector<HudCase> OddCases() {
    const Screen screens[] = {{1280, 720}, {1000, 600}, {1200, 500}, {360, 1000}, {1920, 1080}};
    std::vector<HudCase> out;
    for (const Screen& s : screens)
        for (int level : {1, 8, 13}) out.push_back({s, level});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Screens, OddScreenTest, ::testing::ValuesIn(OddCases()), CaseName);

struct LimitCaptionCase {
    const char* limit;
    const char* caption;
    const char* icon;
};

class LimitCaptionTest : public ::testing::TestWithParam<LimitCaptionCase> {};

TEST_P(LimitCaptionTest, NamesTheLimitKind) {
    const LimitCaptionCase& c = GetParam();
    GameWorld game;
    std::string text = PlainLevel(7, 9);
    text.replace(text.find("LIMIT 0/20"), 10, c.limit);
    ASSERT_TRUE(game.StartLevel(1, text));
    const engine::GameObject* caption = game.Object("Level/Canvas/TopPanel/LimitBox/MovesLabel");
    const engine::GameObject* icon = game.Object("Level/Canvas/TopPanel/LimitBox/MovesTime");
    ASSERT_TRUE(caption && icon);
    EXPECT_EQ(caption->GetComponent<engine::Text>()->text, c.caption);
    EXPECT_EQ(icon->GetComponent<engine::Image>()->sprite, c.icon);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LimitCaptionTest,
                         ::testing::Values(LimitCaptionCase{"LIMIT 0/20", "MOVES", "icon_moves"},
                                           LimitCaptionCase{"LIMIT 1/90", "TIME", "icon_time"}));

}  // namespace
}  // namespace bloom::test
