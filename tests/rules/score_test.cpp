// Score, stars, the score bar and the saved result of a level.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "engine/ui.h"
#include "profile/init_script.h"
#include "rules/progress_bar_script.h"
#include "rules/rules_test_util.h"

namespace bloom::test {
namespace {

// Feeds points straight into a started level through PopupScore and checks what follows from the
// total: the bar, the star marks, the floating numbers and the saved result. Start lays no pieces,
// because the board plays no part here; the star thresholds are what the tests vary. The score
// adds up over a test, so the order of the PopupScore calls decides when each threshold is passed.
// The save tests skip the level start and write the level's fields directly.
class ScoreTest : public ::testing::Test {
  protected:
    GameWorld game;
    LevelManager& lm() { return game.level(); }
    // The given line goes last in the level text and brings its own line break. GETSTARS 3 makes
    // the third threshold the target score.
    bool Start(const std::string& stars) {
        return StartWithPieces(game, Level5("MODE 0\nGETSTARS 3\n" + stars), {});
    }
    // Needs a live progress bar, so tests assert that Instance is not null before calling it.
    float Fill() { return ProgressBarScript::Instance->fillAmount(); }
};

struct BarCase {
    const char* stars;
    int score;
    float fill;  // the part of the bar not earned yet
};

class ScoreBarTest : public ScoreTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(ScoreBarTest, FillIsTheShareNotEarned) {
    const BarCase& c = GetParam();
    ASSERT_TRUE(Start(c.stars));
    ASSERT_NE(ProgressBarScript::Instance, nullptr);
    // The bar starts at 1 whatever the thresholds are, even 0/0/0; the new value appears when
    // points are added, even if it is 0 points.
    EXPECT_FLOAT_EQ(Fill(), 1);
    lm().PopupScore(c.score, {}, 0);
    // Dividing 0 by 0 in floating point gives NaN, which is reported by its own check.
    EXPECT_FALSE(std::isnan(Fill()));
    EXPECT_NEAR(Fill(), c.fill, 1e-5);
}

// The share is measured against the third threshold: 150 of 300 leaves 0.5, and 900 of 300 stops
// at 0 instead of going negative. The last case uses the largest int as threshold and about half
// of it as score, so integer arithmetic that multiplies first would overflow.
INSTANTIATE_TEST_SUITE_P(
    Thresholds, ScoreBarTest,
    ::testing::Values(BarCase{"STARS 100/200/300\n", 0, 1},
                      BarCase{"STARS 100/200/300\n", 150, 0.5f},
                      BarCase{"STARS 100/200/300\n", 300, 0},
                      BarCase{"STARS 100/200/300\n", 900, 0},
                      // Thresholds of 0 (no STARS line read): a full bar, no division by 0.
                      BarCase{"STARS 0/0/0\n", 0, 0}, BarCase{"STARS 0/0/0\n", 40, 0},
                      BarCase{"STARS 2000000000/2100000000/2147483647\n", 1073741824, 0.5f}));

// Percentages are cut, not rounded: 200 of 300 is 66. Results are held between 0 and 100, so 400
// of 300 gives 100 and -5 gives 0. A total of 0 gives 100 without dividing, and INT_MAX of INT_MAX
// must not overflow on the way.
TEST(ProgressBarScriptTest, ThresholdPercentStaysOnTheBar) {
    EXPECT_EQ(ProgressBarScript::ThresholdPercent(100, 300), 33);
    EXPECT_EQ(ProgressBarScript::ThresholdPercent(200, 300), 66);
    EXPECT_EQ(ProgressBarScript::ThresholdPercent(5, 0), 100);
    EXPECT_EQ(ProgressBarScript::ThresholdPercent(INT_MAX, INT_MAX), 100);
    EXPECT_EQ(ProgressBarScript::ThresholdPercent(400, 300), 100);
    EXPECT_EQ(ProgressBarScript::ThresholdPercent(-5, 300), 0);
}

TEST_F(ScoreTest, StarMarkersSitAtTheirThresholds) {
    ASSERT_TRUE(Start("STARS 100/200/400\n"));
    auto* bar = ProgressBarScript::Instance;
    ASSERT_NE(bar, nullptr);
    const auto x = [&](int k) {
        return bar->stars[static_cast<size_t>(k)]
            ->GetComponent<engine::RectTransform>()
            ->anchoredPosition.x;
    };
    // The threshold 100 is 25 percent of the last one, 400, so this is 133 - 266 = -133. The
    // second marker, at 50 percent, lands on 0. The arithmetic is in integers.
    EXPECT_FLOAT_EQ(x(0), 25 * 532 / 100 - 266);
    EXPECT_FLOAT_EQ(x(1), 50 * 532 / 100 - 266);
    EXPECT_FALSE(lm().star1Anim->activeSelf());
}

TEST_F(ScoreTest, StarsAreEarnedInTurnAndSoundOnce) {
    ASSERT_TRUE(Start("STARS 100/200/300\n"));
    auto starSounds = [&] {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& p : game.audio().played) n += p.clip == "getStarIngr";
        return n;
    };
    lm().PopupScore(90, {}, 0);
    EXPECT_EQ(lm().stars, 0);
    // 90 + 20 = 110 passes the first threshold of 100 but not the second.
    lm().PopupScore(20, {}, 0);
    EXPECT_EQ(lm().stars, 1);
    EXPECT_TRUE(lm().star1Anim->activeSelf());
    EXPECT_FALSE(lm().star2Anim->activeSelf());
    lm().PopupScore(10, {}, 0);
    EXPECT_EQ(starSounds(), 1);  // a mark already shown does not sound again
    // The total jumps from 120 to 620 and passes 200 and 300 in one call. Both marks must appear
    // and sound, which brings the count from 1 to 3.
    lm().PopupScore(500, {}, 0);
    EXPECT_EQ(lm().stars, 3);
    EXPECT_TRUE(lm().star3Anim->activeSelf());
    EXPECT_EQ(starSounds(), 3);
    EXPECT_EQ(LevelManager::Score, 620);
}

TEST_F(ScoreTest, PopupTakesThePieceColourButIngredientsKeepTheTemplates) {
    ASSERT_TRUE(Start("STARS 100/200/300\n"));
    engine::GameObject* canvas = game.world.Find("CanvasScore");
    ASSERT_NE(canvas, nullptr);
    lm().PopupScore(10, {1, 2, 0}, 2);
    // 1001 stands for an ingredient here and is no index into scoresColors, so the text keeps the
    // white of its template.
    lm().PopupScore(10, {1, 2, 0}, 1001);
    // Must be fatal, because the children are indexed below; they are expected in the order in
    // which they were created.
    ASSERT_EQ(canvas->children().size(), 2u);
    auto textOf = [&](size_t k) {
        return canvas->children()[k]->GetComponentInChildren<engine::Text>();
    };
    EXPECT_EQ(textOf(0)->text, "10");
    EXPECT_EQ(textOf(0)->color, lm().scoresColors[2]);
    EXPECT_EQ(textOf(1)->color, engine::Color::White());
    EXPECT_NEAR(canvas->children()[0]->transform().position().x, 1, 1e-4);
    // The numbers remove themselves from the canvas after their short display.
    game.world.StepSeconds(1.5f);
    EXPECT_TRUE(canvas->children().empty());
}

TEST_F(ScoreTest, TargetScoreFollowsTheStarsAsked) {
    ASSERT_TRUE(Start("STARS 100/200/300\n"));
    EXPECT_EQ(lm().GetScoresOfTargetStars(), 300);
    // The target is looked up when asked for, so changing the field after the start is enough to
    // move it from 300 to 200.
    lm().starsTargetCount = CollectStars::STARS_2;
    EXPECT_EQ(lm().GetScoresOfTargetStars(), 200);
    lm().starsTargetCount = static_cast<CollectStars>(0);  // a file without GETSTARS
    EXPECT_EQ(lm().GetScoresOfTargetStars(), 100);
}

// A stored value of -1 means that nothing is written to the store beforehand, as on a level that
// was never won.
struct SaveCase {
    int storedStars, storedScore;
    int stars, score;
    int savedStars, savedScore;
};

class SaveResultTest : public ScoreTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveResultTest, NeverLowered) {
    const SaveCase& c = GetParam();
    engine::Store& store = game.world.store();
    // Level 7 shows the two key forms: the star key pads the number to three digits, the score key
    // does not.
    lm().currentLevel = 7;
    if (c.storedStars >= 0) store.SetInt("Level.007.StarsCount", c.storedStars);
    if (c.storedScore >= 0) store.SetInt("Score7", c.storedScore);
    lm().stars = c.stars;
    LevelManager::Score = c.score;
    lm().SaveLevelResult();
    EXPECT_EQ(store.GetInt("Level.007.StarsCount"), c.savedStars);
    EXPECT_EQ(store.GetInt("Score7"), c.savedScore);
}

// Stars and score are compared separately, so a result can mix two runs: 2 stars with 400 points
// followed by 1 star with 900 is saved as 2 stars and 900 points.
INSTANTIATE_TEST_SUITE_P(Results, SaveResultTest,
                         ::testing::Values(SaveCase{-1, -1, 2, 900, 2, 900},  // first win
                                           SaveCase{1, 500, 3, 900, 3, 900},
                                           SaveCase{3, 1500, 1, 400, 3, 1500},
                                           SaveCase{2, 400, 1, 900, 2, 900},
                                           SaveCase{1, 2000, 3, 900, 3, 2000}));

}  // namespace
}  // namespace bloom::test
