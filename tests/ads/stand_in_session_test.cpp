// The game with the ad network and analytics file the window runs it with: the interstitial
// after a won level is a card the map waits for, closable only once its countdown has run,
// and the analytics file holds what the scenario runner's dump shows.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "ads/ads_manager.h"
#include "ads/analytics.h"
#include "ads/stand_in_ad_network.h"
#include "cli/scenario_runner.h"
#include "session/session.h"
#include "support/temp_dir.h"

namespace bloom {
namespace {

// Level 3 won, and back on the map.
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
)";

// The card stays until the player closes it, which the button allows after three seconds.
constexpr const char* kCloseTheCard = R"(
require ads:adShowned == true
wait 2.5
require ads:adShowned == true
wait 0.6
click AdCanvas/Interstitial/Card/Close
require ads:adShowned == false
require store:ShowAdFrequency.value == 1
)";

std::optional<scenario::RunFailure> Play(Session& game, const std::string& script) {
    auto parsed =
        scenario::Parse(script, std::string(BLOOM_SOURCE_DIR) + "/tests/scenarios/levels");
    if (auto* error = std::get_if<scenario::ParseError>(&parsed))
        return scenario::RunFailure{error->line, error->message};
    std::ostringstream out;
    scenario::Runner runner(game, out);
    return runner.Run(std::get<scenario::Script>(parsed));
}

TEST(StandInAdsInTheGame, TheMapWaitsForTheCardUntilThePlayerClosesIt) {
    SessionOptions options;
    options.adNetwork = [](engine::World& w) { return std::make_shared<StandInAdNetwork>(w); };
    Session game(std::move(options));
    const auto failure = Play(game, std::string(kWinLevelThree) + kCloseTheCard);
    EXPECT_FALSE(failure) << "line " << failure->line << ": " << failure->message;
    EXPECT_EQ(game.world().Find("AdCanvas/Interstitial"), nullptr) << "the card is gone";
}

TEST(StandInAdsInTheGame, TheAnalyticsFileHoldsWhatDumpEventsShows) {
    testing_support::TempDir dir;
    const std::string path = (dir.Path() / "analytics.jsonl").string();
    auto file = std::make_shared<JsonLinesAnalytics>(path);
    SessionOptions options;
    options.analytics = file;
    Session game(std::move(options));
    const auto failure = Play(game, kWinLevelThree);
    ASSERT_FALSE(failure) << "line " << failure->line << ": " << failure->message;
    file->Flush();

    nlohmann::json fromFile = nlohmann::json::array();
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        nlohmann::json record = nlohmann::json::parse(line);
        EXPECT_EQ(record["time"].get<std::string>().size(), 19u) << line;
        record.erase("time");
        fromFile.push_back(record);
    }
    const nlohmann::json dumped = game.Dump("events")["events"];
    EXPECT_GE(dumped.size(), 10u);
    EXPECT_EQ(fromFile, dumped);
}

}  // namespace
}  // namespace bloom
