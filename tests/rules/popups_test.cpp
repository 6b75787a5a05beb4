// What the end-of-level popups show: the completion popup's stars and score count-up, and
// the failure popup's reason, price and balance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui.h"
#include "profile/init_script.h"
#include "rules/popup.h"
#include "support/game_fixture.h"

namespace bloom::test {
namespace {

// Opens the two end-of-level popups straight over the map, without playing a level, and reads what
// they put on the canvas. The values a popup shows are written into the level, the score and the
// gem balance first, and activating its object then starts it. The completion tests sample the
// popup after every frame to catch the order and spacing of stars and score steps, while the
// failure test looks once, after a single frame.
constexpr const char* kComplete = "CanvasGlobal/MenuComplete";

std::string TextAt(const GameWorld& game, const std::string& path) {
    engine::GameObject* obj = game.Object(path);
    const auto* text = obj ? obj->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : "<none>";
}

std::vector<std::string> StarClips(const GameWorld& game) {
    std::vector<std::string> out;
    // rfind with a start position of 0 can match just at the front, so this is a prefix test that
    // does not search the rest of the name.
    for (const auto& p : game.audio().played)
        if (p.clip.rfind("star[", 0) == 0) out.push_back(p.clip);
    return out;
}

// One character per star from left to right: "*.." means that the first star is shown and the
// other two are not.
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
    // Opening has to hide the old stars at once, since they are compared with "..." before the
    // first frame runs.
    game.Object(kComplete)->SetActive(true);
    EXPECT_EQ(StarsShown(game), "...");

    // Each frame's score text from the end of the opening on.
    std::vector<std::string> counted;
    std::vector<std::string> starsAt;  // the stars shown, sampled every frame
    // Three seconds at 60 frames a second. Both lists grow on a change alone, so they hold the
    // sequence of states, not their length. The last score step is cut short: 1000 goes to 1234
    // and not to 1500. With two stars earned, "***" must not appear.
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
    // The value -1 means not seen yet, and the first frame showing a star is kept.
    int first = -1, second = -1, third = -1;
    for (int frame = 0; frame < 180; ++frame) {
        game.world.Step();
        const std::string s = StarsShown(game);
        if (first < 0 && s[0] == '*') first = frame;
        if (second < 0 && s[1] == '*') second = frame;
        if (third < 0 && s[2] == '*') third = frame;
    }
    ASSERT_GE(first, 0);
    // The gaps are compared, not the frame numbers themselves, so the length of the opening
    // animation does not matter. A star that never shows leaves -1 and makes the difference wrong.
    EXPECT_EQ(second - first, 30);  // 0.5 s at 60 frames a second
    EXPECT_EQ(third - second, 30);
    EXPECT_EQ(TextAt(game, std::string(kComplete) + "/Image/Score"), "0");
}

// One way of losing: the limit kind, what is left of it, whether a bomb ended the level, and the
// sentence expected from that combination.
struct FailCase {
    const char* name;
    LIMIT limit;
    int limitLeft;
    bool bomb;
    const char* reason;
};

class FailurePopup : public ::testing::TestWithParam<FailCase> {};

// Price and gems are set to different numbers, 12 and 7, so swapped labels would be noticed. The
// keep-playing label depends on the limit kind alone, not on the reason for the loss.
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

// The bomb flag outranks the limit: with 0 moves left and a bomb the text names the bomb. Without
// a bomb, an empty limit gives the out-of text of its kind, and a limit with something left means
// the player quit.
const FailCase kFailCases[] = {
    {"OutOfMoves", LIMIT::MOVES, 0, false, "Out of moves!"},
    {"OutOfTime", LIMIT::TIME, 0, false, "Out of time!"},
    {"BombWithMovesLeft", LIMIT::MOVES, 4, true, "A bomb went off!"},
    {"BombOnTheLastMove", LIMIT::MOVES, 0, true, "A bomb went off!"},
    {"LeftFromThePause", LIMIT::MOVES, 6, false, "You left the level"},
};
// GoogleTest accepts letters, digits and underscores in these names and needs them to be unique,
// so the case names contain no spaces.
INSTANTIATE_TEST_SUITE_P(Reasons, FailurePopup, ::testing::ValuesIn(kFailCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bloom::test
