/*
 * Checks the automatic player from the inside out: first the figures a LevelSummary draws from
 * hand-made results, then real plays through PlayLevel and PlayMany, then the text and JSON lines
 * of the `autoplay` command. The whole plays run on 5x5 level files that the fixture writes into
 * its folder, with move limits and star scores chosen so that the outcome is known in advance
 * whatever the dealt colours. Exact values are asserted where the level forces them and bounds
 * where the score depends on the deal. Further cases pin that a seed repeats a play and that the
 * number of threads changes no figure.
 */
#include "cli/autoplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "session/json.h"
#include "support/cli_fixture.h"

namespace bloom::autoplay {
namespace {

namespace fs = std::filesystem;
// Six plays with three wins, so the shares are over 6 while the moves left are over 3: (12 + 2 +
// 7) / 3 = 7. Counting the lost and capped plays too would give 34 / 6, and their 0 would become
// the low percentile in place of 2.
TEST(LevelSummary, FiguresOfThePlays) {
    LevelSummary s;
    const std::vector<std::tuple<EndCause, int, int>> plays = {
        {EndCause::Won, 3, 12},  {EndCause::Won, 1, 2},  {EndCause::Won, 2, 7},
        {EndCause::Limit, 0, 0}, {EndCause::Bomb, 0, 4}, {EndCause::Capped, 0, 9}};
    for (const auto& [cause, stars, left] : plays) {
        // A result carries its outcome in `cause` and again in the `won` and `capped` flags; a
        // hand-made one has to set them in agreement, as a real play reports them.
        PlayResult r;
        r.cause = cause;
        r.won = cause == EndCause::Won;
        r.capped = cause == EndCause::Capped;
        r.stars = stars;
        r.movesLeft = left;
        s.Record(r);
    }
    EXPECT_EQ(s.wins, 3);
    EXPECT_DOUBLE_EQ(s.MeanMovesLeft(), 7.0);  // the won plays only
    EXPECT_EQ(s.MovesLeftP5(), 2);
    EXPECT_DOUBLE_EQ(s.StarShare(0), 0.5);
    EXPECT_DOUBLE_EQ(s.StarShare(3), 1.0 / 6);
    EXPECT_DOUBLE_EQ(s.CauseShare(EndCause::Won), 0.5);
    EXPECT_DOUBLE_EQ(s.CauseShare(EndCause::Bomb), 1.0 / 6);
    // Twenty wins leaving 1 ... 20: the lowest 5 % is the one play that left 1.
    LevelSummary many;
    // Recorded from 20 down to 1, so the percentile cannot come out right by taking the first
    // entry in play order.
    for (int left = 20; left >= 1; --left) {
        PlayResult r;
        r.cause = EndCause::Won;
        r.won = true;
        r.movesLeft = left;
        many.Record(r);
    }
    EXPECT_EQ(many.MovesLeftP5(), 1);
    // Merging adds the counts before the shares are drawn: 6 + 20 plays and 3 + 20 wins give 23 /
    // 26, which the mean of the two win shares, 0.5 and 1.0, would not.
    s.Add(many);
    EXPECT_EQ(s.plays, 26);
    EXPECT_DOUBLE_EQ(s.CauseShare(EndCause::Won), 23.0 / 26);
    // With no wins there is no list to take a percentile from, and the figure is 0.
    EXPECT_EQ(LevelSummary{}.MovesLeftP5(), 0);
}

// ---- whole plays -------------------------------------------------------------------------

class AutoplayFiles : public testing_support::CliTest {
  protected:
    // A 5x5 level of one goal and limit.
    std::string Level(const std::string& name, int mode, int moves, const std::string& stars,
                      const std::string& lastRow = "10 10 10 10 10") {
        // The limit's first number, 0, makes it a limit of moves rather than of time. Four plain
        // rows are fixed and `lastRow` is the fifth, so a caller that wants goal cells puts them
        // at the bottom; it must give five cells to fill the width.
        return Write(name, "MODE " + std::to_string(mode) + "\nSIZE 5/5\nLIMIT 0/" +
                               std::to_string(moves) + "\nCOLOR LIMIT 4\nSTARS " + stars +
                               "\nGETSTARS 1\n10 10 10 10 10\n10 10 10 10 10\n"
                               "10 10 10 10 10\n10 10 10 10 10\n" +
                               lastRow + "\n");
    }
    // Tests of the command go through here and read `out_`, `err_` or Lines() afterwards; tests of
    // a play call PlayLevel directly and need no output.
    int Cli(cli::Args args) { return RunCli("autoplay", std::move(args)); }
    std::vector<Json> Lines() const { return JsonLines(); }
};

// Both levels are played to the last move, since a score goal does not end the play early. Three
// chains of at least 30 give 90 or more, past the first star at 10 in the easy level, while 90000
// is out of reach in the hard one. Both policies must agree, as the result does not hang on good
// choices.
TEST_F(AutoplayFiles, ScoreLevelIsPlayedToItsEnd) {
    // Three moves; then the first star decides. Every chain scores at least 30.
    const std::string easy = Level("easy.txt", 0, 3, "10/20/100000");
    const std::string hard = Level("hard.txt", 0, 3, "90000/95000/100000");
    for (const Policy policy : {Policy::Greedy, Policy::Random}) {
        PlayOptions options;
        options.policy = policy;
        const PlayResult won = PlayLevel(easy, options);
        EXPECT_EQ(won.endState, "Win");
        EXPECT_TRUE(won.won);
        EXPECT_FALSE(won.capped) << won.capReason;
        EXPECT_EQ(won.moves, 3);
        EXPECT_GE(won.score, 90);
        EXPECT_GE(won.stars, 1);

        EXPECT_EQ(won.cause, EndCause::Won);

        const PlayResult lost = PlayLevel(hard, options);
        EXPECT_EQ(lost.endState, "GameOver");
        EXPECT_FALSE(lost.won);
        EXPECT_EQ(lost.moves, 3);
        EXPECT_EQ(lost.stars, 0);
        EXPECT_EQ(lost.cause, EndCause::Limit);
        EXPECT_EQ(lost.movesLeft, 0);
    }
}

// The goal is the bottom row of 20 cells, so the play can end as soon as they are cleared. That
// makes the move count depend on the policy, hence the bound below 30 instead of an exact number.
TEST_F(AutoplayFiles, BlockGoalIsWonBeforeTheMovesRunOut) {
    const std::string file = Level("blocks.txt", 3, 30, "10/20/30", "20 20 20 20 20");
    for (const Policy policy : {Policy::Greedy, Policy::Lookahead}) {
        PlayOptions options;
        options.policy = policy;
        const PlayResult r = PlayLevel(file, options);
        EXPECT_EQ(r.endState, "Win");
        EXPECT_LT(r.moves, 30);
        EXPECT_GE(r.score, 5 * 100);
        // The moves not needed are left over, before the bonus spends them.
        EXPECT_EQ(r.movesLeft, 30 - r.moves);
    }
}

// Score, frame count and end state must all repeat; equal frames show that the timing of the play
// is repeated too, not just its result.
TEST_F(AutoplayFiles, SameSeedSamePlay) {
    const std::string file = Level("score.txt", 0, 6, "100/200/300000");
    PlayOptions options;
    options.policy = Policy::Random;
    options.seed = 11;
    const PlayResult a = PlayLevel(file, options);
    const PlayResult b = PlayLevel(file, options);
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.endState, b.endState);
    // Other seeds deal other boards and choices.
    std::set<int> scores;
    // Four seeds, and two different scores among them are enough: some seeds may score the same by
    // chance, but a seed that was ignored would leave a single value in the set.
    for (uint64_t seed = 20; seed < 24; ++seed) {
        options.seed = seed;
        scores.insert(PlayLevel(file, options).score);
    }
    EXPECT_GT(scores.size(), 1u);
}

// Threads may finish their plays in any order, so the results have to be gathered by play and not
// by arrival. The random policy makes the plays differ from one another, which lets a mix-up show
// in the figures.
TEST_F(AutoplayFiles, ThePlaysComeOutTheSameOnAnyNumberOfThreads) {
    const std::string score = Level("score.txt", 0, 5, "100/200/300000");
    const std::string blocks = Level("blocks.txt", 3, 12, "10/20/30", "20 20 20 20 20");
    // Every field but the processor time and the speed drawn from it.
    auto figures = [&](const std::string& jobs) {
        EXPECT_EQ(Cli({"--plays", "7", "--seed", "3", "--policy", "random", "--jobs", jobs,
                       "--json", score, blocks}),
                  0)
            << err_.str();
        std::vector<std::string> out;
        // Each line is taken by copy and its two timing fields set to 0, as they differ from run
        // to run even on one thread; the rest is compared as text.
        for (Json line : Lines()) {
            line["cpuSeconds"] = 0;
            line["movesPerSecond"] = 0;
            out.push_back(line.dump());
        }
        return out;
    };
    const std::vector<std::string> one = figures("1");
    // Two level lines and the total. Without this check, runs that printed nothing would compare
    // equal below.
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(figures("3"), one);
    EXPECT_EQ(figures("16"), one);  // more threads than plays

    // The summary's own list of moves left keeps the play order too.
    PlayOptions options;
    options.policy = Policy::Random;
    const LevelSummary a = PlayMany(blocks, 6, options, 1);
    const LevelSummary b = PlayMany(blocks, 6, options, 4);
    EXPECT_EQ(a.movesLeftOfWins, b.movesLeftOfWins);
    EXPECT_EQ(a.score, b.score);
}

// The cap of 2 comes well before the level's own 50 moves. A capped play is neither won nor lost,
// so its end state is still the one it was stopped in.
TEST_F(AutoplayFiles, CapsAPlayThatRunsTooLong) {
    const std::string file = Level("long.txt", 0, 50, "100/200/300000");
    PlayOptions options;
    options.maxMoves = 2;
    const PlayResult r = PlayLevel(file, options);
    EXPECT_TRUE(r.capped);
    EXPECT_EQ(r.capReason, "move limit");
    EXPECT_EQ(r.moves, 2);
    EXPECT_EQ(r.endState, "Playing");
}

// The first star is sure in `a` and out of reach in `b`, so the wins are 2 of 2 and 0 of 2. The
// total weighs by plays: mean moves are (2 * 3 + 2 * 2) / 4 = 2.5. The expected figures are exact
// in a double, which allows plain equality.
TEST_F(AutoplayFiles, JsonLinesPerLevelAndTotal) {
    const std::string a = Level("a.txt", 0, 3, "10/20/100000");
    const std::string b = Level("b.txt", 0, 2, "90000/95000/100000");
    ASSERT_EQ(Cli({"--plays", "2", "--seed", "4", "--json", a, b}), 0) << err_.str();
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["file"].get<std::string>(), a);
    EXPECT_EQ(lines[0]["plays"].get<int64_t>(), 2);
    EXPECT_EQ(lines[0]["wins"].get<int64_t>(), 2);
    EXPECT_EQ(lines[0]["winRate"].get<double>(), 1.0);
    EXPECT_EQ(lines[0]["meanMoves"].get<double>(), 3.0);
    EXPECT_GE(lines[0]["meanStars"].get<double>(), 1.0);
    EXPECT_GT(lines[0]["meanScore"].get<double>(), 0.0);
    EXPECT_GT(lines[0]["movesPerSecond"].get<double>(), 0.0);
    EXPECT_EQ(lines[0]["policy"].get<std::string>(), "greedy");
    EXPECT_EQ(lines[0]["seed"].get<int64_t>(), 4);
    EXPECT_EQ(lines[1]["wins"].get<int64_t>(), 0);
    EXPECT_EQ(lines[1]["meanMoves"].get<double>(), 2.0);
    EXPECT_TRUE(lines[2]["total"].get<bool>());
    EXPECT_EQ(lines[2]["plays"].get<int64_t>(), 4);
    EXPECT_EQ(lines[2]["wins"].get<int64_t>(), 2);
    EXPECT_EQ(lines[2]["winRate"].get<double>(), 0.5);
    EXPECT_EQ(lines[2]["meanMoves"].get<double>(), 2.5);
    // Three moves of three spent: nothing left; stars and causes are shares of the plays.
    EXPECT_EQ(lines[0]["meanMovesLeft"].get<double>(), 0.0);
    EXPECT_EQ(lines[0]["movesLeftP5"].get<int64_t>(), 0);
    EXPECT_EQ(lines[0]["starShares"][0].get<double>(), 0.0);
    EXPECT_EQ(lines[1]["starShares"][0].get<double>(), 1.0);
    EXPECT_EQ(lines[1]["endCauses"]["limit"].get<double>(), 1.0);
    EXPECT_EQ(lines[2]["endCauses"]["won"].get<double>(), 0.5);
    EXPECT_EQ(lines[2]["endCauses"]["bomb"].get<double>(), 0.0);
}

TEST_F(AutoplayFiles, TextLineAndBadFile) {
    const std::string good = Level("good.txt", 0, 2, "10/20/100000");
    const std::string bad = Write("bad.txt", "MODE 0\nSIZE 5/5\nLIMIT zero\n");
    EXPECT_EQ(Cli({"--plays", "1", "--policy", "random", bad, good}), 1);
    EXPECT_NE(err_.str().find(bad + ":3: error: "), std::string::npos) << err_.str();
    EXPECT_EQ(out_.str().find(bad), std::string::npos);
    EXPECT_NE(out_.str().find(good + ": 1 play, win rate 100.0%, mean stars "), std::string::npos)
        << out_.str();
    EXPECT_NE(out_.str().find("mean moves 2.0,"), std::string::npos) << out_.str();
    EXPECT_NE(out_.str().find("(random, seed 1)"), std::string::npos) << out_.str();

    EXPECT_EQ(Cli({"--plays", "1", (dir_ / "missing.txt").string()}), 1);
    EXPECT_NE(err_.str().find("missing.txt:0: error: no such file"), std::string::npos);
}

}  // namespace
}  // namespace bloom::autoplay
