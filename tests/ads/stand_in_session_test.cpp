// The game with its own stand-in ad network, as the window runs it: the interstitial after
// a won level is a card the map waits for, closable only once its countdown has run.

#include <gtest/gtest.h>

#include <sstream>

#include "ads/ads_manager.h"
#include "ads/stand_in_ad_network.h"
#include "cli/scenario_runner.h"
#include "session/session.h"

namespace bloom {
namespace {

constexpr const char* kWinLevelThree = R"(
online on
level one_move_win.txt 3
pieces
1 2 3 1 2
2 3 1 2 3
3 1 2 3 1
1 2 3 1 2
0 0 0 3 1
chain 0,4 1,4 2,4
until state == Win
click CanvasGlobal/MenuComplete/Image/Next
require state == Map
require ads:adShowned == true
wait 2.5
require ads:adShowned == true
wait 0.6
click AdCanvas/Interstitial/Card/Close
require ads:adShowned == false
require store:ShowAdFrequency.value == 1
)";

TEST(StandInAdsInTheGame, TheMapWaitsForTheCardUntilThePlayerClosesIt) {
    SessionOptions options;
    options.adNetwork = [](engine::World& w) { return std::make_shared<StandInAdNetwork>(w); };
    Session game(std::move(options));
    auto parsed =
        scenario::Parse(kWinLevelThree, std::string(BLOOM_SOURCE_DIR) + "/tests/scenarios/levels");
    ASSERT_TRUE(std::holds_alternative<scenario::Script>(parsed));
    std::ostringstream out;
    scenario::Runner runner(game, out);
    const auto failure = runner.Run(std::get<scenario::Script>(parsed));
    EXPECT_FALSE(failure) << "line " << failure->line << ": " << failure->message;
    EXPECT_EQ(game.world().Find("AdCanvas/Interstitial"), nullptr) << "the card is gone";
}

}  // namespace
}  // namespace bloom
