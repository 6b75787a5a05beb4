// The map's and the main menu's buttons (GUIEvents) on the running game: what each shows,
// what it asks of the ad network and the online side, what it tells analytics, and when
// the map may be dragged again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/scripted_ad_network.h"
#include "frontend/gui_events.h"
#include "level/level_manager.h"
#include "online/social_controller.h"
#include "profile/game_log.h"
#include "profile/init_script.h"
#include "profile/reward_panels.h"
#include "session/session.h"

namespace bloom {
namespace {

class MapButtons : public ::testing::Test {
  protected:
    MapButtons() {
        session.Start();
        events = world().FindObjectOfType<GUIEvents>(true);
    }
    engine::World& world() { return session.world(); }
    engine::GameObject* Global(const std::string& child) {
        return world().FindIncludingInactive("CanvasGlobal/" + child);
    }
    bool Shown(const std::string& child) {
        engine::GameObject* g = Global(child);
        return g && g->activeSelf();
    }
    /// The screens reported from now on.
    std::vector<std::string> Screens() {
        std::vector<std::string> out;
        const Json all = session.DumpEvents()["events"];
        for (std::size_t i = screensBefore; i < all.size(); ++i)
            if (all[i]["kind"] == "screen") out.push_back(all[i]["name"].get<std::string>());
        return out;
    }
    void ForgetScreens() { screensBefore = session.DumpEvents()["events"].size(); }
    int Clicks() {
        int n = 0;
        const Json audio = session.DumpAudio();
        for (const Json& clip : audio["audio"]) n += clip["clip"] == "click";
        return n;
    }
    int Logins() {
        int n = 0;
        for (const auto& call : SocialController::Instance->sent)
            n += call.first == "LoginToFacebook";
        return n;
    }

    Session session;
    GUIEvents* events = nullptr;
    std::size_t screensBefore = 0;
};

// The gear toggles its panel. Shown, the map holds still; closed, the map is back on
// screen (reported once) and may be dragged, unless another panel is still open.
TEST_F(MapButtons, SettingsTogglesItsPanelAndTheMapScrollsAgainOnceNothingIsOpen) {
    ASSERT_NE(events, nullptr);
    ASSERT_TRUE(InitScript::mapScrolling);
    ForgetScreens();
    const int clicks = Clicks();
    ASSERT_TRUE(events->gameObject().SendMessage("Settings", {"Settings"}));
    EXPECT_TRUE(Shown("Settings"));
    EXPECT_FALSE(InitScript::mapScrolling);
    world().StepSeconds(1);
    events->Settings(*Global("Settings"));
    EXPECT_FALSE(Shown("Settings"));
    EXPECT_TRUE(InitScript::mapScrolling);
    EXPECT_EQ(Screens(), std::vector<std::string>{"Garden Map"});
    EXPECT_EQ(Clicks(), clicks + 3);  // the toggle twice and the close

    // Closed over another panel: the map stays still and is not reported.
    ForgetScreens();
    events->Settings(*Global("Settings"));
    Global("CrossPromotion")->SetActive(true);
    world().StepSeconds(1);
    events->Settings(*Global("Settings"));
    EXPECT_FALSE(Shown("Settings"));
    EXPECT_FALSE(InitScript::mapScrolling);
    EXPECT_EQ(Screens(), std::vector<std::string>{});
    Global("CrossPromotion")->SendMessage("CloseMenu");
    EXPECT_TRUE(InitScript::mapScrolling);
    EXPECT_EQ(Screens(), std::vector<std::string>{"Garden Map"});
}

// A popup closed in a level, or over the main menu, does not report the map.
TEST_F(MapButtons, AClosedPopupReportsTheMapOnlyWhenItLeavesTheBareMap) {
    events->GoMainMenu();
    ForgetScreens();
    events->Settings(*Global("Settings"));
    world().StepSeconds(1);
    events->Settings(*Global("Settings"));
    EXPECT_TRUE(Shown("MainMenu"));
    EXPECT_FALSE(InitScript::mapScrolling);
    EXPECT_EQ(Screens(), std::vector<std::string>{});
}

TEST_F(MapButtons, TheWheelShowsAndIsReportedOnce) {
    ForgetScreens();
    events->SpinWheel();
    EXPECT_TRUE(Shown("PrizeWheel"));
    EXPECT_FALSE(InitScript::mapScrolling);
    EXPECT_EQ(Screens(), std::vector<std::string>{"Spin Wheel"});
}

// The wheel and the chest panel hidden by any means (not only their close button) let the
// map be dragged again only on the map with no other popup left open.
TEST_F(MapButtons, HiddenWheelOrChestPanelFreesTheMapOnlyOnTheBareMap) {
    struct Case {
        const char* panel;
        const char* alsoOpen;  // another global popup left open, or null
        GameState state;
        bool scrolls;
    };
    const Case cases[] = {
        {"PrizeWheel", nullptr, GameState::Map, true},
        {"PrizeWheel", "Settings", GameState::Map, false},
        {"PrizeWheel", nullptr, GameState::Playing, false},
        {"LevelReward", nullptr, GameState::Map, true},
        {"LevelReward", "Settings", GameState::Map, false},
        {"LevelReward", nullptr, GameState::Playing, false},
    };
    LevelManager* lm = LevelManager::THIS;
    ASSERT_NE(lm, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel) + (c.alsoOpen ? " over another popup" : "") +
                     (c.state == GameState::Map ? " on the map" : " in a level"));
        Global(c.panel)->SetActive(true);
        if (c.alsoOpen) Global(c.alsoOpen)->SetActive(true);
        lm->GameStatus = c.state;
        Global(c.panel)->SetActive(false);
        EXPECT_EQ(InitScript::mapScrolling, c.scrolls);
        if (c.alsoOpen) Global(c.alsoOpen)->SetActive(false);
        lm->GameStatus = GameState::Map;
    }
}

TEST_F(MapButtons, TheChestBoxShowsTheBlockEndingAtTheGivenLevel) {
    ASSERT_TRUE(events->gameObject().SendMessage("OpenChestBox", {"30"}));
    ASSERT_TRUE(Shown("LevelReward"));
    auto* reward = Global("LevelReward")->GetComponent<LevelReward>();
    EXPECT_EQ(reward->rewardLevel, 30);
    EXPECT_EQ(reward->levelCount->text, "16-30");
}

// The free-gems button: a video paying gems (the reward popup says so), none while the
// wheel spins, the device's messages when offline or when there is no video.
TEST_F(MapButtons, FreeRewardAsksForAVideoThatPaysGems) {
    session.SetOnline(true);
    session.ads().SetVideo(ScriptedAdNetwork::Video::Watch, 5);
    // Nothing while the wheel spins; once it has stopped the button works again.
    InitScript::Instance->AddTickets(1);
    events->SpinWheel();
    auto* wheel = Global("PrizeWheel")->GetComponent<PrizeWheel>();
    ASSERT_TRUE(wheel->Spin());
    const int before = InitScript::Gems;
    EXPECT_FALSE(events->FreeReward());
    world().Step();
    EXPECT_EQ(InitScript::Gems, before);
    world().StepSeconds(5);
    ASSERT_FALSE(wheel->spinning);
    Global("PrizeWheel")->SendMessage("CloseMenu");
    for (const char* popup : {"Reward", "LevelReward"})
        if (Shown(popup)) Global(popup)->SendMessage("CloseMenu");

    const int gems = InitScript::Gems;
    const int lives = InitScript::Lifes;
    ASSERT_TRUE(events->FreeReward());
    world().StepSeconds(0.5f);
    EXPECT_EQ(InitScript::Gems, gems + 5);
    EXPECT_EQ(InitScript::Lifes, lives);
    EXPECT_TRUE(Shown("Reward"));

    session.SetOnline(false);
    EXPECT_FALSE(events->FreeReward());
    ASSERT_FALSE(session.device().dialogs.empty());
    EXPECT_EQ(session.device().dialogs.back().title, "Network");
    EXPECT_EQ(session.device().dialogs.back().text, "No Internet Access");
    EXPECT_EQ(InitScript::Gems, gems + 5);
}

// The sign-in, the share and the invite buttons, online and offline.
TEST_F(MapButtons, TheOnlineButtonsNeedTheNetwork) {
    struct Case {
        const char* operation;
        bool online;
        int logins;      // LoginToFacebook calls made
        bool noNetwork;  // the device's "No Internet Access" message
    };
    const Case cases[] = {
        {"FaceBookLogin", true, 1, false},   {"FaceBookLogin", false, 0, true},
        {"Share", true, 0, false},           {"Share", false, 0, true},
        {"FaceBookInvite", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + (c.online ? " online" : " offline"));
        session.SetOnline(c.online);
        const int logins = Logins();
        const std::size_t dialogs = session.device().dialogs.size();
        ASSERT_TRUE(events->gameObject().SendMessage(c.operation));
        world().Step();
        EXPECT_EQ(Logins() - logins, c.logins);
        const bool message = session.device().dialogs.size() > dialogs;
        EXPECT_EQ(message, c.noNetwork);
        if (message) {
            EXPECT_EQ(session.device().dialogs.back().title, "Network");
            EXPECT_EQ(session.device().dialogs.back().text, "No Internet Access");
        }
    }
    ASSERT_FALSE(GameLog::Recent().empty());
    EXPECT_EQ(GameLog::Recent().back(), "OPEN INVITE PANNEL");
}

TEST_F(MapButtons, TheOperationsWithoutEffectAnswerAndChangeNothing) {
    for (const char* op : {"MoreGames", "FaceBookLoginWithPublishPerm", "ApiRequest", "ApiPost"}) {
        EXPECT_TRUE(events->gameObject().SendMessage(op)) << op;
        EXPECT_EQ(session.DumpState()["popups"], Json::array()) << op;
    }
    EXPECT_TRUE(InitScript::mapScrolling);
}

TEST_F(MapButtons, PauseOpensThePauseDialogOnlyInPlay) {
    EXPECT_FALSE(GUIEvents::Pause(world()));
    EXPECT_FALSE(Shown("MenuPause"));
    session.EnterLevel(BLOOM_SOURCE_DIR "/tests/scenarios/levels/plain.txt", 2);
    const int clicks = Clicks();
    LevelManager::THIS->tuteEnabled = true;  // a boost's first-use tutorial runs
    EXPECT_FALSE(GUIEvents::Pause(world()));
    LevelManager::THIS->tuteEnabled = false;
    EXPECT_TRUE(GUIEvents::Pause(world()));
    EXPECT_TRUE(Shown("MenuPause"));
    EXPECT_EQ(Clicks(), clicks + 1);
}

TEST_F(MapButtons, PlayAndGoMainMenuGoBetweenTheMenuAndTheMap) {
    ForgetScreens();
    events->GoMainMenu();
    EXPECT_TRUE(Shown("MainMenu"));
    EXPECT_FALSE(InitScript::mapScrolling);
    events->Play();
    world().Step();
    EXPECT_FALSE(Shown("MainMenu"));
    EXPECT_TRUE(InitScript::mapScrolling);
    EXPECT_EQ(LevelManager::THIS->gameStatus(), GameState::Map);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"Main Menu", "Garden Map"}));
}

}  // namespace
}  // namespace bloom
