// What the end-of-level popups show: the completion popup's stars and score count-up, and
// the failure popup's reason, price and balance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui.h"
#include "match/item.h"
#include "profile/init_script.h"
#include "rules/popup.h"
#include "rules/tutorial_manager.h"
#include "support/board_helpers.h"
#include "support/game_fixture.h"

namespace bloom::test {
namespace {

constexpr const char* kComplete = "CanvasGlobal/MenuComplete";

std::string Level5Plain() {
    return GridLevel(
        {"10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10"});
}

std::string TextAt(const GameWorld& game, const std::string& path) {
    engine::GameObject* obj = game.Object(path);
    const auto* text = obj ? obj->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "<none>";
}

std::vector<std::string> StarClips(const GameWorld& game) {
    std::vector<std::string> out;
    for (const auto& p : game.audio().played)
        if (p.clip.rfind("star[", 0) == 0) out.push_back(p.clip);
    return out;
}

std::string StarsShown(const GameWorld& game) {
    std::string out;
    for (int i = 1; i <= 3; ++i)
        out += game.IsActive(std::string(kComplete) + "/Image/Star" + std::to_string(i) + "/Star")
                   ? '*'
                   : '.';
    return out;
}

TEST(CompletionPopup, StarsHalfASecondApartAndTheScoreCountedUpByFiveHundreds) {
    GameWorld game;
    game.ShowMap();
    game.level().stars = 2;
    LevelManager::Score = 1234;
    // Stars of an earlier completion are hidden again when the popup opens.
    for (int i = 1; i <= 3; ++i)
        game.Object(std::string(kComplete) + "/Image/Star" + std::to_string(i) + "/Star")
            ->SetActive(true);
    game.Object(kComplete)->SetActive(true);
    EXPECT_EQ(StarsShown(game), "...");

    // Each frame's score text from the end of the opening on.
    std::vector<std::string> counted;
    std::vector<std::string> starsAt;  // the stars shown, sampled every frame
    for (int frame = 0; frame < 180; ++frame) {
        game.world.Step();
        const std::string score = TextAt(game, std::string(kComplete) + "/Image/Score");
        if (counted.empty() || counted.back() != score) counted.push_back(score);
        const std::string stars = StarsShown(game);
        if (starsAt.empty() || starsAt.back() != stars) starsAt.push_back(stars);
    }
    EXPECT_EQ(counted, (std::vector<std::string>{"0", "500", "1000", "1234"}));
    EXPECT_EQ(starsAt, (std::vector<std::string>{"...", "*..", "**."}));
    EXPECT_EQ(StarClips(game), (std::vector<std::string>{"star[0]", "star[1]"}));
}

TEST(CompletionPopup, SecondStarFollowsTheFirstByHalfASecond) {
    GameWorld game;
    game.ShowMap();
    game.level().stars = 3;
    LevelManager::Score = 0;
    game.Object(kComplete)->SetActive(true);
    int first = -1, second = -1, third = -1;
    for (int frame = 0; frame < 180; ++frame) {
        game.world.Step();
        const std::string s = StarsShown(game);
        if (first < 0 && s[0] == '*') first = frame;
        if (second < 0 && s[1] == '*') second = frame;
        if (third < 0 && s[2] == '*') third = frame;
    }
    ASSERT_GE(first, 0);
    EXPECT_EQ(second - first, 30);  // 0.5 s at 60 frames a second
    EXPECT_EQ(third - second, 30);
    EXPECT_EQ(TextAt(game, std::string(kComplete) + "/Image/Score"), "0");
}

struct FailCase {
    const char* name;
    LIMIT limit;
    int limitLeft;
    bool bomb;
    const char* reason;
};

class FailurePopup : public ::testing::TestWithParam<FailCase> {};

TEST_P(FailurePopup, SaysWhyAndShowsThePriceAndTheBalance) {
    const FailCase& c = GetParam();
    GameWorld game;
    game.ShowMap();
    LevelManager& lm = game.level();
    lm.limitType = c.limit;
    lm.Limit = c.limitLeft;
    lm.lostToBomb = c.bomb;
    lm.FailedCost = 12;
    InitScript::Gems = 7;
    game.Object("CanvasGlobal/MenuFailed")->SetActive(true);
    game.world.Step();
    EXPECT_EQ(TextAt(game, "CanvasGlobal/MenuFailed/Image/Reason"), c.reason);
    EXPECT_EQ(TextAt(game, "CanvasGlobal/MenuFailed/Image/BuyFailed/Price"), "12");
    EXPECT_EQ(TextAt(game, "CanvasGlobal/MenuFailed/Image/Balance/Gems"), "7");
    EXPECT_EQ(TextAt(game, "CanvasGlobal/MenuFailed/Image/BuyFailed/LabelKeepPlay"),
              c.limit == LIMIT::TIME ? "+30 Sec" : "+5 moves");
}

const FailCase kFailCases[] = {
    {"OutOfMoves", LIMIT::MOVES, 0, false, "Out of moves!"},
    {"OutOfTime", LIMIT::TIME, 0, false, "Out of time!"},
    {"BombWithMovesLeft", LIMIT::MOVES, 4, true, "A bomb went off!"},
    {"BombOnTheLastMove", LIMIT::MOVES, 0, true, "A bomb went off!"},
    {"LeftFromThePause", LIMIT::MOVES, 6, false, "You left the level"},
};
INSTANTIATE_TEST_SUITE_P(Reasons, FailurePopup, ::testing::ValuesIn(kFailCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ChainLesson, HandCrossesTwoSegmentsAtThreeUnitsASecondThenStartsOver) {
    GameWorld game;
    ASSERT_TRUE(game.StartLevel(2, Level5Plain()));
    game.world.StepSeconds(1.5f);
    auto* lesson = TutorialManager::Instance;
    ASSERT_NE(lesson, nullptr);
    EXPECT_FALSE(lesson->shown());  // level 2 teaches nothing
    // Three pieces in an L: (0,0) to (1,0) is one cell, (1,0) to (1,1) another.
    lesson->items = {game.Cell(0, 0).item, game.Cell(1, 0).item, game.Cell(1, 1).item};
    const std::vector<engine::Vec3> points = lesson->GetItemsPositions();
    ASSERT_EQ(points.size(), 3u);
    const engine::Vec3 at0 = game.Cell(0, 0).item->transform().position();
    EXPECT_FLOAT_EQ(points[0].x, at0.x + 1);
    EXPECT_FLOAT_EQ(points[0].y, at0.y - 1);
    const float leg = engine::Distance(points[0], points[1]);
    ASSERT_GT(leg, 0);

    lesson->ShowStarsTutorial();
    engine::GameObject* hand = game.Object("TutorialManager/Overlay/Hand");
    ASSERT_NE(hand, nullptr);
    const double start = game.world.clock().time;
    EXPECT_LT(engine::Distance(hand->transform().position(), points[0]), 1e-4f);
    // Back at the first point after both legs: 2 * leg / 3 seconds, give or take the
    // physics steps that end each leg and the frame the jump shows in.
    double back = -1;
    bool reachedEnd = false;
    for (int frame = 0; frame < 600 && back < 0; ++frame) {
        game.world.Step();
        const engine::Vec3 p = hand->transform().position();
        // Past the middle of the second leg, then back by the first point.
        if (engine::Distance(p, points[2]) < leg / 2) reachedEnd = true;
        if (reachedEnd && engine::Distance(p, points[0]) < leg / 4)
            back = game.world.clock().time - start;
    }
    EXPECT_TRUE(reachedEnd);
    EXPECT_NEAR(back, 2 * leg / HandTutorial::kSpeed, 0.15);

    // A press in play on a level other than 1 leaves the lesson as it is.
    lesson->DisableTutorial();
    EXPECT_TRUE(lesson->shown());
    EXPECT_FALSE(lesson->showed);
}

}  // namespace
}  // namespace bloom::test
