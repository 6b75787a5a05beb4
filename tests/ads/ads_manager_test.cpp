/*
 * Runs the ad adapter inside a test world and checks what the player, the store, the analytics and
 * the reward callback see of it. Button presses go through the static methods of the two button
 * scripts to AdsManager::Instance, which passes them to the installed network. StandInAdNetwork
 * draws cards and works by elapsed time, so its tests step the world by seconds; ScriptedAdNetwork
 * answers as the test tells it. Install has to come first in a test, because the scripts and the
 * ads() helper depend on the objects it creates.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "ads/analytics.h"
#include "ads/scripted_ad_network.h"
#include "ads/stand_in_ad_network.h"

namespace bloom {
namespace {

// A world with the ad adapter on a network, analytics kept in memory and a device whose
// network the test switches.
class AdsTest : public ::testing::Test {
  protected:
    // The sink, the network and the reward callback are all in place before the first step,
    // because the adapter requests its first video when it starts. The returned reference relies
    // on the adapter keeping its share of the network.
    template <class Network, class... A>
    Network& Install(A&&... args) {
        // Forwarding keeps the world argument a reference, so the network draws its cards in the
        // fixture's own world.
        auto network = std::make_shared<Network>(std::forward<A>(args)...);
        auto& analytics = world.CreateObject("Analytics").AddComponent<AnalyticsU>();
        analytics.AddSink(reports);
        auto& ads = world.CreateObject("AdsManager").AddComponent<AdsManager>();
        ads.SetNetwork(network);
        ads.onRewardEarned = [this](int amount) { paid.push_back(amount); };
        device().online = true;
        world.Step();
        return *network;
    }

    // The cast is unchecked and holds only while the world is built with a FakeDevice.
    engine::FakeDevice& device() { return static_cast<engine::FakeDevice&>(world.device()); }
    AdsManager& ads() { return *AdsManager::Instance; }
    bool CardShown(const char* name) const {
        return world.Find(std::string(StandInAdNetwork::kCanvasName) + "/" + name) != nullptr;
    }
    // Looks among inactive objects too, because the Close button exists but is inactive while the
    // countdown runs. Callers use the result without a null check, so the card has to be up.
    engine::GameObject* CardPart(const char* card, const char* part) const {
        return world.FindIncludingInactive(std::string(StandInAdNetwork::kCanvasName) + "/" + card +
                                           "/Card/" + part);
    }
    std::vector<std::string> Dialogs() {
        std::vector<std::string> out;
        for (const auto& d : device().dialogs) out.push_back(d.title + ": " + d.text);
        return out;
    }

    engine::World world;
    // Shared with AnalyticsU as its sink, so the test reads the very records that were reported.
    std::shared_ptr<MemoryAnalytics> reports = std::make_shared<MemoryAnalytics>();
    // One entry per payment, so a reward paid twice would show up as a second element.
    std::vector<int> paid;
};

TEST_F(AdsTest, InterstitialLoadsAfterAMomentAndClosesOnlyAfterItsCountdown) {
    StandInAdOptions o;
    o.loadSeconds = 0.5f;
    Install<StandInAdNetwork>(world, o);
    ShowInterstitialScript1::LoadInterstitialButtonClicked();
    world.StepSeconds(0.4f);
    EXPECT_FALSE(ads().INT_LevelWin.IsInitLoaded());
    // 0.4 and then 0.6 seconds lie on either side of the 0.5 second load time, which pins the
    // moment the load completes.
    world.StepSeconds(0.2f);
    ASSERT_TRUE(ads().INT_LevelWin.IsInitLoaded());

    ShowInterstitialScript1::ShowInterstitialButtonClicked();
    EXPECT_TRUE(AdsManager::adShowned);
    EXPECT_TRUE(CardShown("Interstitial"));
    EXPECT_EQ(CardPart("Interstitial", "Countdown")->GetComponent<engine::Text>()->text, "3");
    EXPECT_FALSE(CardPart("Interstitial", "Close")->activeSelf());
    // Showing, not loading, is what raises the stored count, and the new count is the argument of
    // the report.
    EXPECT_EQ(world.store().GetInt(kShowAdFrequency), 1);
    ASSERT_EQ(reports->records.size(), 1u);
    EXPECT_EQ(reports->records[0].name, "ad frequency");
    EXPECT_EQ(reports->records[0].args, std::vector<std::string>{"1"});

    // Paused or not, the countdown runs on the wall clock.
    world.clock().timeScale = 0;
    // Of the 3 seconds 1.5 are left, and the text rounds them up to 2.
    world.StepSeconds(1.5f);
    EXPECT_EQ(CardPart("Interstitial", "Countdown")->GetComponent<engine::Text>()->text, "2");
    // Asking the network to close is refused as well; hiding the button is not the only thing that
    // holds the card open.
    static_cast<StandInAdNetwork*>(ads().network())->CloseCard();
    EXPECT_TRUE(AdsManager::adShowned) << "closed before its countdown ended";
    // 1.5 + 1.6 = 3.1 seconds, just past the countdown of 3.
    world.StepSeconds(1.6f);
    engine::GameObject* close = CardPart("Interstitial", "Close");
    ASSERT_TRUE(close->activeInHierarchy());
    ASSERT_TRUE(close->GetComponent<engine::Button>()->Press());
    EXPECT_FALSE(AdsManager::adShowned);
    EXPECT_FALSE(CardShown("Interstitial"));
    // One load serves one showing; the next interstitial has to be loaded again.
    EXPECT_FALSE(ads().INT_LevelWin.IsInitLoaded());
}

TEST_F(AdsTest, StandInPromotesTheGamesOwnFeaturesInTurn) {
    StandInAdOptions o;
    o.loadSeconds = 0;
    // With no countdown CloseCard takes effect at once, so the loop needs no waiting.
    o.closeAfterSeconds = 0;
    auto& network = Install<StandInAdNetwork>(world, o);
    std::vector<std::string> headlines;
    for (int i = 0; i < 2; ++i) {
        ShowInterstitialScript1::LoadInterstitialButtonClicked();
        world.Step();
        ShowInterstitialScript1::ShowInterstitialButtonClicked();
        // The text is copied while the card is still up, as the next showing brings a different
        // headline.
        headlines.push_back(
            CardPart("Interstitial", "Headline")->GetComponent<engine::Text>()->text);
        network.CloseCard();
    }
    EXPECT_FALSE(headlines[0].empty());
    EXPECT_NE(headlines[0], headlines[1]);
    EXPECT_EQ(world.store().GetInt(kShowAdFrequency), 2);
}

TEST_F(AdsTest, RewardedVideoPaysOnlyWhenItRunsToItsEnd) {
    StandInAdOptions o;
    o.loadSeconds = 0.5f;
    o.rewardAmount = 7;
    auto& network = Install<StandInAdNetwork>(world, o);
    world.StepSeconds(0.6f);  // the adapter asks for a video when it starts
    ASSERT_TRUE(ads().isVideoAdAvailable());

    ASSERT_TRUE(ShowRewardedVideoScript1::ShowRewardedVideoButtonClicked());
    EXPECT_TRUE(CardShown("Video"));
    // Halfway through a video of 5 seconds, so the bar should be filled to 0.5.
    world.StepSeconds(2.5f);
    const float half =
        CardPart("Video", "Progress/Fill")->GetComponent<engine::Image>()->fillAmount;
    EXPECT_NEAR(half, 0.5f, 0.05f);
    // Unlike an interstitial before its countdown ends, a video can be closed early; the price is
    // the reward.
    network.CloseCard();
    EXPECT_FALSE(CardShown("Video"));
    EXPECT_TRUE(paid.empty());

    // The next one is loaded at once and watched whole.
    world.StepSeconds(0.6f);
    ASSERT_TRUE(ShowRewardedVideoScript1::ShowRewardedVideoButtonClicked());
    // 4.9 and then 5.1 seconds lie on either side of the video's end, so the reward is tied to the
    // end and not to the start or the closing.
    world.StepSeconds(4.9f);
    EXPECT_TRUE(paid.empty());
    world.StepSeconds(0.2f);
    EXPECT_EQ(paid, std::vector<int>{7});
    EXPECT_FALSE(CardShown("Video"));
    // Longer than a whole video, so a second payment would have had time to arrive.
    world.StepSeconds(6);
    EXPECT_EQ(paid, std::vector<int>{7}) << "paid once";
}

TEST_F(AdsTest, EveryNthLoadFailsAndTheRequestSaysSo) {
    StandInAdOptions o;
    o.loadSeconds = 0.2f;
    // With 1 no load succeeds, neither the video requested at the start nor the interstitial
    // requested below.
    o.failEvery = 1;
    Install<StandInAdNetwork>(world, o);
    // Lets the first video's load of 0.2 seconds run out and fail before anything is pressed.
    world.StepSeconds(0.3f);
    ShowInterstitialScript1::LoadInterstitialButtonClicked();
    world.StepSeconds(0.3f);
    EXPECT_FALSE(ads().INT_LevelWin.IsInitLoaded());
    ShowInterstitialScript1::ShowInterstitialButtonClicked();
    EXPECT_FALSE(AdsManager::adShowned) << "nothing loaded, nothing to wait for";

    EXPECT_FALSE(ShowRewardedVideoScript1::ShowRewardedVideoButtonClicked());
    EXPECT_FALSE(ShowRewardedVideoScript1::ShowPanelVideoButtonClicked());
    device().online = false;
    EXPECT_FALSE(ShowRewardedVideoScript1::ShowPanelVideoButtonClicked());
    // One dialog per refused press, in order. The two buttons word a missing video differently,
    // and when the device is offline the network message takes the place of the panel's own. The
    // failed interstitial adds no dialog.
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{"Video Ads: No Ads Available",
                                                   "Video Ad: No Video Ads Available",
                                                   "Network: No Internet Access"}));
}

TEST_F(AdsTest, StandInFailsEveryNthLoadOnly) {
    StandInAdOptions o;
    o.loadSeconds = 0;
    o.failEvery = 3;
    auto& network = Install<StandInAdNetwork>(world, o);  // load 1: the video
    std::vector<bool> loaded;
    for (int i = 0; i < 5; ++i) {
        ShowInterstitialScript1::LoadInterstitialButtonClicked();
        world.Step();
        loaded.push_back(ads().INT_LevelWin.IsInitLoaded());
        // A failed load has nothing to show, so those rounds skip straight to the next request.
        if (ads().INT_LevelWin.IsInitLoaded()) {
            ShowInterstitialScript1::ShowInterstitialButtonClicked();
            // CloseCard is ignored until the countdown has run out, and a card left open would
            // disturb the next round.
            world.StepSeconds(o.closeAfterSeconds);
            network.CloseCard();
        }
    }
    // Loads 2..6: the 3rd and the 6th fail.
    EXPECT_EQ(loaded, (std::vector<bool>{true, false, true, true, false}));
    // One video at the start and five interstitials: a failed load is not tried again by itself,
    // and showing an interstitial does not request another.
    EXPECT_EQ(network.loads(), 6);
}

TEST_F(AdsTest, PaidNoAdsKeepsInterstitialsAwayButNotVideos) {
    auto& network = Install<ScriptedAdNetwork>();
    network.SetVideo(ScriptedAdNetwork::Video::Watch, 3);
    // Set before the load, so the request itself is held back and not just the showing.
    ads().interstitialsOff = true;
    ShowInterstitialScript1::LoadInterstitialButtonClicked();
    ShowInterstitialScript1::ShowInterstitialButtonClicked();
    EXPECT_FALSE(AdsManager::adShowned);
    EXPECT_EQ(world.store().GetInt(kShowAdFrequency), 0);
    EXPECT_TRUE(ShowRewardedVideoScript1::ShowRewardedVideoButtonClicked());
    world.Step();
    EXPECT_EQ(paid, std::vector<int>{3});
    // No interstitial request reached the network. The second CreateAndLoadRewardedAd is the
    // adapter fetching the next video once the first has been shown.
    EXPECT_EQ(network.asked(),
              (std::vector<std::string>{"CreateAndLoadRewardedAd", "ShowRewardedAd",
                                        "CreateAndLoadRewardedAd"}));
}

TEST_F(AdsTest, ScriptedNetworkAnswersAsTold) {
    auto& network = Install<ScriptedAdNetwork>();
    // Interstitials fill by default and the player closes them on the next frame.
    ShowInterstitialScript1::LoadInterstitialButtonClicked();
    ShowInterstitialScript1::ShowInterstitialButtonClicked();
    EXPECT_TRUE(AdsManager::adShowned);
    world.Step();
    EXPECT_FALSE(AdsManager::adShowned);
    network.SetInterstitialFill(false);
    ShowInterstitialScript1::LoadInterstitialButtonClicked();
    EXPECT_FALSE(ads().INT_LevelWin.IsInitLoaded());

    // No video until the scenario offers one; then skipping pays nothing, watching does.
    EXPECT_FALSE(ads().isVideoAdAvailable());
    // The offer also counts at once, without a step; only the outcome of the video waits for the
    // next frame.
    network.SetVideo(ScriptedAdNetwork::Video::Skip);
    EXPECT_TRUE(ShowRewardedVideoScript1::ShowRewardedVideoButtonClicked());
    world.Step();
    EXPECT_TRUE(paid.empty());
    network.SetVideo(ScriptedAdNetwork::Video::Watch, 4);
    EXPECT_TRUE(ShowRewardedVideoScript1::ShowRewardedVideoButtonClicked());
    world.Step();
    // The skipped video came earlier, so a list holding just the 4 also shows that it paid nothing
    // late.
    EXPECT_EQ(paid, std::vector<int>{4});
    network.SetVideo(ScriptedAdNetwork::Video::None);
    EXPECT_FALSE(ads().isVideoAdAvailable());
}

TEST_F(AdsTest, VideoIconFollowsAvailability) {
    auto& network = Install<ScriptedAdNetwork>();
    engine::GameObject& button = world.CreateObject("Video");
    engine::GameObject& icon = world.CreateObject("Icon", &button);
    auto& script = button.AddComponent<ShowRewardedVideoScript1>();
    script.videoIcon = &icon;
    // Sets the starting state by hand. From here on SetVideo alone has to reach the script, and it
    // does so within the call, as no step runs before the icon is checked.
    script.RewardedVideoAvailabilityChangedEvent(ads().isVideoAdAvailable());
    EXPECT_FALSE(icon.activeSelf());
    network.SetVideo(ScriptedAdNetwork::Video::Watch, 1);
    EXPECT_TRUE(icon.activeSelf());
    network.SetVideo(ScriptedAdNetwork::Video::None);
    EXPECT_FALSE(icon.activeSelf());
}

TEST_F(AdsTest, ASecondAdapterOrAnalyticsObjectRemovesItself) {
    Install<ScriptedAdNetwork>();
    AdsManager* first = AdsManager::Instance;
    AnalyticsU* firstAnalytics = AnalyticsU::Instance;
    // Both duplicates sit on one object and are checked after a step. Other code reaches the
    // adapter and the analytics through Instance, so those pointers must still name the first
    // pair, which holds the network and the sink.
    engine::GameObject& again = world.CreateObject("AdsManager");
    again.AddComponent<AdsManager>();
    again.AddComponent<AnalyticsU>();
    world.Step();
    EXPECT_EQ(AdsManager::Instance, first);
    EXPECT_EQ(AnalyticsU::Instance, firstAnalytics);
    EXPECT_EQ(world.FindObjectsOfType<AdsManager>(true).size(), 1u);
}

}  // namespace
}  // namespace bloom
