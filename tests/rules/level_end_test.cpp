// The end of a won level: flowers from the limit left, every special piece set off, the
// life given back and the result saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "match/flower.h"
#include "match/item.h"
#include "profile/init_script.h"
#include "rules/rules_test_util.h"

namespace bloom::test {
namespace {

// Wins a small level with one chain and watches what the game does between that chain and the Win
// state. WinWithChain draws the three zeros of the bottom row and waits for the pre-win sequence;
// RecordPreWin then steps the world on to Win, noting flowers and limit values on the way. The
// order matters, because the recorder sees just what happens after it is called. Cells are
// {column, row} with rows counted downwards, so {0, 4} to {2, 4} are the zeros in the last string.
const std::vector<std::string> kRowOfZeros = {"1 2 3 1 2", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2",
                                              "0 0 0 3 1"};

struct PreWinRecord {
    int flowers = 0;
    std::vector<int> limits;  // the limit label's values, in order
    bool won = false;
};

// Plays the pre-win sequence to Win, counting the flowers that take off.
PreWinRecord RecordPreWin(GameWorld& game) {
    PreWinRecord out;
    LevelManager& lm = game.level();
    std::set<const Flower*> inFlight;
    game.world.RunUntil(
        [&] {
            // A flower counts at the first poll that finds it in flight and is forgotten once it
            // is seen at rest. A pooled object that flies twice therefore counts twice, while one
            // long flight counts once.
            for (const auto& obj : lm.flowersPool) {
                const Flower* f = obj ? obj->GetComponent<Flower>() : nullptr;
                if (!f) continue;
                if (f->InFlight() && inFlight.insert(f).second) ++out.flowers;
                if (!f->InFlight()) inFlight.erase(f);
            }
            // A value is stored when it differs from the last one, so frames with an unchanged
            // limit add nothing. The empty check comes first because back() needs an element.
            if (out.limits.empty() || out.limits.back() != lm.Limit) out.limits.push_back(lm.Limit);
            return lm.gameStatus() == GameState::Win;
        },
        90);
    // RunUntil can also stop because its time ran out, so the status is read again; callers check
    // this flag along with the counts.
    out.won = lm.gameStatus() == GameState::Win;
    return out;
}

// The clip names of the shipped sound bank: an entry of a list is "name[i]".
std::set<std::string> ShippedClips() {
    std::set<std::string> clips;
    // If the manifest cannot be opened the loop does not run and the set stays empty, which the
    // caller's check for a known clip turns into a failure.
    std::ifstream in(std::string(BLOOM_SOURCE_DIR) + "/assets/sounds/manifest.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // Keeps the text before the first tab. Without a tab, find returns npos and the whole line
        // is the name.
        clips.insert(line.substr(0, line.find('\t')));
    }
    return clips;
}

class LevelEndTest : public ::testing::Test {
  protected:
    GameWorld game;
    LevelManager& lm() { return game.level(); }
    // An ASSERT in a helper leaves the helper, not the test that called it, so a failure here is
    // recorded but the test body goes on.
    void WinWithChain() {
        DrawChain(game, {{0, 4}, {1, 4}, {2, 4}});
        ASSERT_TRUE(game.RunUntilState(GameState::PreWinAnimations, 10));
    }
};

// The chain spends one of 13 moves and leaves 12. Eight flowers take the limit from 12 down to 4,
// one each, and the remaining 4 drop to 0 in one step.
TEST_F(LevelEndTest, TwelveMovesLeftGiveEightFlowers) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("LIMIT 0/13\nSTARS 10/20/30\nGETSTARS 1\n"), kRowOfZeros));
    WinWithChain();
    const PreWinRecord r = RecordPreWin(game);
    ASSERT_TRUE(r.won);
    EXPECT_EQ(r.flowers, 8);
    EXPECT_EQ(r.limits, (std::vector<int>{12, 11, 10, 9, 8, 7, 6, 5, 4, 0}));
    EXPECT_EQ(lm().Limit, 0);
    // Every striped piece the flowers made has been set off.
    EXPECT_TRUE(lm().GetAllExtraItems().empty());
}

// The first number of LIMIT picks the kind: 0 for moves, 1 for time. With far more than twelve
// seconds left the count is still three, not the eight of a moves level.
TEST_F(LevelEndTest, TimeLevelAlwaysGetsThreeFlowers) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("LIMIT 1/100\nSTARS 10/20/30\nGETSTARS 1\n"), kRowOfZeros));
    WinWithChain();
    const PreWinRecord r = RecordPreWin(game);
    ASSERT_TRUE(r.won);
    EXPECT_EQ(r.flowers, 3);
    EXPECT_EQ(lm().Limit, 0);
}

// The winning chain spends the single move, so the limit is already 0 when the pre-win sequence
// starts.
TEST_F(LevelEndTest, WinOnTheLastMoveGetsNoFlowers) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("LIMIT 0/1\nSTARS 10/20/30\nGETSTARS 1\n"), kRowOfZeros));
    WinWithChain();
    const PreWinRecord r = RecordPreWin(game);
    ASSERT_TRUE(r.won);
    EXPECT_EQ(r.flowers, 0);
}

TEST_F(LevelEndTest, WinGivesTheLifeBackShowsTheBannerAndSaves) {
    ASSERT_TRUE(
        StartWithPieces(game, Level5("LIMIT 0/3\nSTARS 10/20/30\nGETSTARS 1\n"), kRowOfZeros));
    // Read after the start and before the win, so the difference of one comes from winning.
    const int lives = InitScript::Lifes;
    WinWithChain();
    game.world.StepSeconds(0.5f);
    EXPECT_TRUE(game.IsActive("Level/Canvas/PreCompleteBanner"));
    EXPECT_EQ(InitScript::Lifes, lives + 1);
    ASSERT_TRUE(RecordPreWin(game).won);
    EXPECT_FALSE(game.IsActive("Level/Canvas/PreCompleteBanner"));
    EXPECT_EQ(game.world.store().GetInt(keys::LevelStarsKey(1)), lm().stars);
    EXPECT_EQ(game.world.store().GetInt("Score1"), LevelManager::Score);
    EXPECT_EQ(lm().stars, 3);
}

TEST_F(LevelEndTest, WinPlaysTheSecondCompleteClipOfTheSoundBank) {
    const std::set<std::string> shipped = ShippedClips();
    ASSERT_TRUE(shipped.count("complete[1]"));
    ASSERT_TRUE(
        StartWithPieces(game, Level5("LIMIT 0/3\nSTARS 10/20/30\nGETSTARS 1\n"), kRowOfZeros));
    // Drops the sounds of the level start; what is checked below comes from the chain and the half
    // second after the win.
    game.audio().played.clear();
    WinWithChain();
    game.world.StepSeconds(0.5f);
    std::vector<std::string> clips;
    for (const auto& p : game.audio().played) clips.push_back(p.clip);
    EXPECT_NE(std::find(clips.begin(), clips.end(), "complete[1]"), clips.end());
    for (const std::string& clip : clips) EXPECT_TRUE(shipped.count(clip)) << clip;
}

TEST_F(LevelEndTest, SpecialPieceHeldByACageDoesNotKeepTheLevelFromEnding) {
    // The cage takes ten hits: setting the striped piece off cannot free it.
    ASSERT_TRUE(
        StartWithPieces(game,
                        Level5("LIMIT 0/1\nSTARS 10/20/30\nGETSTARS 1\nCAGE 10\n",
                               {"13 10 10 10 10", "10 10 10 10 10", "10 10 10 10 10",
                                "10 10 10 10 10", "10 10 10 10 10"}),
                        {"v1 2 3 1 2", "2 3 1 2 3", "3 1 2 3 1", "1 2 3 1 2", "0 0 0 3 1"}));
    // The limit is spent by this chain, so no flowers fly and the caged v1 piece in the top left
    // corner is the special piece left over. If the sequence waited for it, RecordPreWin would run
    // out of time and report won as false.
    WinWithChain();
    EXPECT_TRUE(RecordPreWin(game).won);
}

}  // namespace
}  // namespace bloom::test
