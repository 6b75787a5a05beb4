/*
 * Plays runs of level ends through CountLevelEndForInterstitial and compares what is shown and
 * what the counter holds after each one. The counter lives in the loop and goes in by reference,
 * so a row tests a whole sequence and an end depends on those before it. With supplies the
 * settings that stay fixed for a row, and the loop adds the level and the reachability.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ad_placement.h"

namespace bloom {
namespace {

// One row: a run of level ends under the same settings, and what each one does.
struct EndsRun {
    const char* what;
    PlacementFacts facts;
    std::vector<int> openLevels;    // "OpenLevel" at each level end
    std::vector<bool> online;       // reachability at each end (empty: always online)
    std::string shown;              // '1' an interstitial is shown at that end, '.' none
    // An ad that is due but held back does not reset the count. With a counter of 2 and the second
    // end offline the values run 1, 2, 0, so the third end shows at a count of 3: reaching the
    // setting or passing it both count as due.
    std::vector<int> counterAfter;  // the counter after each end
};

// Leaves openLevel and online unset, since those change from one level end to the next.
PlacementFacts With(int counter, int startLevel = 3, bool ads = true, bool slot = true) {
    PlacementFacts f;
    f.counter = counter;
    f.startLevel = startLevel;
    f.adsEnabled = ads;
    f.slotEnabled = slot;
    return f;
}

TEST(AdPlacement, CountsEachLevelEndAndShowsWhenDue) {
    const EndsRun runs[] = {
        {"defaults: level 2 too early, level 3 shows", With(1), {2, 3}, {}, ".1", {1, 0}},
        {"every level from the start level on", With(1), {3, 4, 5}, {}, "111", {0, 0, 0}},
        {"every third level end",
         With(3),
         {3, 4, 5, 6, 7, 8, 9},
         {},
         "..1..1.",
         {1, 2, 0, 1, 2, 0, 1}},
        {"a counter reached early waits for the start level",
         With(2),
         {1, 2, 3, 4},
         {},
         "..1.",
         {1, 2, 0, 1}},
        {"offline: nothing shown, the next online end shows",
         With(1),
         {3, 4, 5},
         {false, true, true},
         ".11",
         {1, 0, 0}},
        {"offline with a counter: the due one waits",
         With(2),
         {3, 4, 5, 6},
         {true, false, true, true},
         "..1.",
         {1, 2, 0, 1}},
        {"this slot off: never, whatever the counters",
         With(1, 3, true, false),
         {3, 4, 5, 6},
         {},
         "....",
         {1, 2, 3, 4}},
        {"ads off", With(1, 3, false, true), {5, 6}, {}, "..", {1, 2}},
        {"start level 1", With(1, 1), {1}, {}, "1", {0}},
    };
    for (const EndsRun& run : runs) {
        SCOPED_TRACE(run.what);
        int counter = 0;
        std::string shown;
        std::vector<int> after;
        for (std::size_t i = 0; i < run.openLevels.size(); ++i) {
            PlacementFacts f = run.facts;
            f.openLevel = run.openLevels[i];
            // The empty test comes first so that an empty list is never indexed; a list that is
            // given needs one entry per level.
            f.online = run.online.empty() || run.online[i];
            shown += CountLevelEndForInterstitial(counter, f) ? '1' : '.';
            after.push_back(counter);
        }
        EXPECT_EQ(shown, run.shown);
        EXPECT_EQ(after, run.counterAfter);
    }
}

}  // namespace
}  // namespace bloom
