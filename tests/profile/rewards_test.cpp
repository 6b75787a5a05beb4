// The chest status string and its reading back, and the rating prompt's rules.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "level/class_wide_state.h"
#include "profile/game_total_levels.h"
#include "profile/init_script.h"

namespace bloom {
namespace {

// Checks the profile's chest status string in both directions, and the conditions under which the
// rating prompt appears. Each case builds a fresh RewardsWorld, which resets the class-wide state,
// installs a fake device and ties a popup object to the script. It then sets static fields and
// store keys, calls the script directly, and reads the result from the store, the popup or the
// device's record of dialogs and links. The static fields outlive a world, so a case must build
// its world first and set them afterwards.
struct RewardsWorld {
    RewardsWorld() {
        ResetClassWideState();
        auto dev = std::make_unique<engine::FakeDevice>();
        // The raw pointer has to be read before the move, because a moved-from unique_ptr holds
        // null.
        device = dev.get();
        world.SetDevice(std::move(dev));
        profile = &world.CreateObject("InitScript").AddComponent<InitScript>();
        popup = &world.CreateObject("Rate");
        // Starting inactive, the popup can only be found active later if the script showed it.
        popup->SetActive(false);
        profile->rate = popup;
    }
    engine::World world;
    engine::FakeDevice* device = nullptr;
    InitScript* profile = nullptr;
    engine::GameObject* popup = nullptr;
};

TEST(ChestStatus, OnePartPerBlockUpToTheLevelCountPlusOneBlock) {
    struct Case {
        int levels;
        const char* status;
    };
    // The blocks are 15 levels long: 37 levels give 37 / 15 = 2 full blocks plus one, so three
    // parts, and 45 give 3 + 1 = 4.
    for (const Case& c : {Case{37, "2000,0000,0000,"}, Case{45, "2000,0000,0000,0000,"}}) {
        RewardsWorld w;
        GameTotalLevels::totalLevelsNum = c.levels;
        for (int level = 1; level <= 5; ++level)
            w.world.store().SetInt(keys::LevelStarsKey(level), 3);
        w.profile->GetLevelRewards();
        EXPECT_EQ(InitScript::levelRewards, c.status) << c.levels;
        // A part is four digits and a comma, so 15 characters make 3 entries.
        EXPECT_EQ(InitScript::levelRewardArrays.size(), std::string(c.status).size() / 5);
    }
}

TEST(ChestStatus, AReceivedStringIsStoredDigitByDigit) {
    RewardsWorld w;
    GameTotalLevels::totalLevelsNum = 45;
    // The x is skipped without shifting what follows: the 0 after it still belongs to position 3.
    InitScript::levelRewards = "1120,2x0,";
    w.profile->GetLevelRewardsFromParse(45);
    engine::Store& s = w.world.store();
    EXPECT_EQ(s.GetInt("LevelReward15_1"), 1);
    EXPECT_EQ(s.GetInt("LevelReward15_3"), 2);
    EXPECT_EQ(s.GetInt("LevelReward15_4"), 0);
    EXPECT_EQ(s.GetInt("LevelReward30_1"), 2);
    EXPECT_FALSE(s.HasKey("LevelReward30_2")) << "a character that is no chest state is left";
    EXPECT_EQ(s.GetInt("LevelReward30_3"), 0);
}

// The prompt needs five new wins, a day since the last prompt, a player who never went to
// the store page and a connection.
TEST(RatingPrompt, ShowsOnlyWhenEverythingAllows) {
    struct Case {
        const char* what;
        int wins;
        bool online;
        int opened;
        int64_t lastPromptAgo;  // seconds; -1: never
        bool shown;
    };
    const Case cases[] = {
        {"first time", 5, true, 0, -1, true},
        {"too few wins", 4, true, 0, -1, false},
        {"offline", 5, false, 0, -1, false},
        {"already rated", 5, true, 1, -1, false},
        {"prompted an hour ago", 5, true, 0, 3600, false},
        {"prompted a day ago", 5, true, 0, 24 * 3600, true},
    };
    for (const Case& c : cases) {
        RewardsWorld w;
        w.device->online = c.online;
        w.world.store().SetInt("RateUsOpened", c.opened);
        if (c.lastPromptAgo >= 0)
            w.world.store().SetString(
                "LastRateTimeTicks",
                std::to_string(w.device->now.AddSeconds(-c.lastPromptAgo).Ticks()));
        InitScript::rateIncrementer = c.wins;
        w.profile->RateInitialize();
        w.world.StepSeconds(0.3f);
        EXPECT_EQ(w.popup->activeSelf(), c.shown) << c.what;
        // Only a prompt that was shown uses up the wins; a refused one leaves the counter as it
        // was, for example at 4.
        EXPECT_EQ(InitScript::rateIncrementer, c.shown ? 0 : c.wins) << c.what;
    }
}

TEST(RatingPrompt, ShowingItStartsTheNextDayAndRatingNeedsAConnection) {
    RewardsWorld w;
    w.profile->OnRatePopupShown();
    EXPECT_EQ(w.world.store().GetString("LastRateTimeTicks"),
              std::to_string(w.device->now.Ticks()));
    w.profile->OnRateButton();
    ASSERT_EQ(w.device->dialogs.size(), 1u);
    EXPECT_EQ(w.device->dialogs[0].title, "Network");
    EXPECT_EQ(w.device->dialogs[0].text, "No Internet Access");
    // A press without a connection must not mark the player as having rated.
    EXPECT_EQ(w.world.store().GetInt("RateUsOpened"), 0);
    w.device->online = true;
    w.profile->OnRateButton();
    EXPECT_EQ(w.device->links.size(), 1u);
    EXPECT_EQ(w.world.store().GetInt("RateUsOpened"), 1);
}

}  // namespace
}  // namespace bloom
