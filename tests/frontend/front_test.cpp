// The front end: the loading screen installing the game a step a frame behind its label
// and fill, then the main menu with its quit dialog and its play button.
#include <gtest/gtest.h>

#include <memory>

#include "content/front_screens.h"
#include "engine/ui.h"
#include "frontend/loading_progress.h"
#include "frontend/main_menu.h"
#include "level/level_manager.h"
#include "profile/init_script.h"
#include "session/session.h"

namespace bloom {
namespace {

TEST(LoadingLabel, RoundsHalvesToTheEvenNeighbour) {
    struct Case {
        float progress;
        const char* label;
    };
    for (Case c : {Case{0, "Loading 0%"}, Case{0.125f, "Loading 12%"}, Case{0.375f, "Loading 38%"},
                   Case{0.9f, "Loading 90%"}, Case{1, "Loading 100%"}})
        EXPECT_EQ(LoadingLabel(c.progress), c.label) << c.progress;
}

TEST(SceneLoad, RunsAStepAFrameAndWaitsToBeAllowedToFinish) {
    int ran = 0, activated = 0;
    SceneLoad load({[&] { ++ran; }, [&] { ++ran; }}, [&] { ++activated; });
    EXPECT_FLOAT_EQ(load.progress(), 0);
    load.Advance();
    EXPECT_FLOAT_EQ(load.progress(), 0.45f);
    load.Advance();
    load.Advance();  // not allowed yet: holds at 0.9
    EXPECT_EQ(ran, 2);
    EXPECT_FLOAT_EQ(load.progress(), 0.9f);
    EXPECT_FALSE(load.isDone());
    load.allowSceneActivation = true;
    load.Advance();
    load.Advance();
    EXPECT_TRUE(load.isDone());
    EXPECT_EQ(activated, 1);
    EXPECT_FLOAT_EQ(load.progress(), 1);
}

// The windowed game's start: a session started in steps behind the loading screen.
class FrontEnd : public ::testing::Test {
  protected:
    FrontEnd() {
        load = std::make_shared<SceneLoad>(session.StartSteps([this] { ++uploads; }));
        BuildLoadingScreen(session.world(), load);
    }
    engine::World& world() { return session.world(); }
    std::string Status() {
        engine::GameObject* s = world().Find("Loading/Status");
        return s ? s->GetComponent<engine::Text>()->text : "";
    }
    void Back() {
        world().input().QueueKey(engine::Key::Back, true);
        world().Step();
        world().input().QueueKey(engine::Key::Back, false);
        world().Step();
    }
    engine::GameObject* Global(const char* child) {
        return world().FindIncludingInactive(std::string("CanvasGlobal/") + child);
    }

    Session session;
    std::shared_ptr<SceneLoad> load;
    int uploads = 0;
};

TEST_F(FrontEnd, TheLoadingScreenShowsProgressThenGivesWayToTheMainMenu) {
    world().Step();  // the screen starts, the label reads 0 %
    EXPECT_TRUE(world().device().screenKeptOn);
    ASSERT_NE(world().Find("Loading"), nullptr);
    bool sawMiddle = false;
    for (int frame = 0; frame < 5 && load->progress() < 0.9f; ++frame) {
        world().Step();
        sawMiddle = sawMiddle || (Status() != "Loading 0%" && Status() != "Loading 90%");
    }
    EXPECT_TRUE(sawMiddle) << Status();
    EXPECT_EQ(uploads, 1);
    // Past half way the screen stops taking the pointer.
    EXPECT_EQ(world().FindIncludingInactive("Loading/EventSystem"), nullptr);
    EXPECT_EQ(Status(), "Loading 90%");
    world().StepSeconds(1.2f);  // the routine's second, then it lets the scene in
    EXPECT_EQ(world().FindIncludingInactive("Loading"), nullptr);
    EXPECT_TRUE(load->isDone());
    engine::GameObject* menu = Global("MainMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->activeInHierarchy());
    EXPECT_FALSE(InitScript::mapScrolling);
}

TEST_F(FrontEnd, TheBackKeyOpensAndClosesTheQuitDialogAndItsAnswersAct) {
    world().StepSeconds(3);
    engine::GameObject* quit = Global("QuitGame");
    ASSERT_NE(quit, nullptr);
    EXPECT_FALSE(quit->activeSelf());
    Back();
    EXPECT_TRUE(quit->activeSelf());
    // Offline, no rating.
    EXPECT_FALSE(Global("QuitGame/Image/rateButton")->activeSelf());
    Back();
    EXPECT_FALSE(quit->activeSelf());

    session.device().online = true;
    Back();
    EXPECT_TRUE(Global("QuitGame/Image/rateButton")->activeSelf());
    MainMenuScript::Instance->QuitNo();
    EXPECT_FALSE(quit->activeSelf());
    EXPECT_FALSE(session.device().quitRequested);
    MainMenuScript::Instance->QuitYesandRate();
    ASSERT_EQ(session.device().links.size(), 1u);
    EXPECT_EQ(session.device().links[0], MainMenuScript::Instance->storePageLink);
    EXPECT_TRUE(session.device().quitRequested);
}

TEST_F(FrontEnd, PlayOpensTheMapAndLetsItScroll) {
    world().StepSeconds(3);
    Global("MainMenu")->SendMessage("PlayButton");
    world().Step();
    EXPECT_FALSE(Global("MainMenu")->activeSelf());
    EXPECT_TRUE(InitScript::mapScrolling);
    ASSERT_NE(LevelManager::THIS, nullptr);
    EXPECT_EQ(LevelManager::THIS->GameStatus, GameState::Map);
    EXPECT_TRUE(world().FindIncludingInactive("LevelsMap")->activeSelf());
}

// The back key on the bare map brings the main menu back, and only that: the same press
// does not open the quit dialog, the next one does. Over a popup it is the popup's key.
TEST_F(FrontEnd, TheBackKeyOnTheMapGoesBackToTheMainMenu) {
    world().StepSeconds(3);
    Global("MainMenu")->SendMessage("PlayButton");
    world().StepSeconds(1);
    engine::GameObject* settings = Global("Settings");
    ASSERT_NE(settings, nullptr);
    settings->SetActive(true);
    world().StepSeconds(1);
    Back();
    EXPECT_FALSE(settings->activeSelf());
    EXPECT_FALSE(Global("MainMenu")->activeSelf());

    Back();
    EXPECT_TRUE(Global("MainMenu")->activeSelf());
    EXPECT_FALSE(Global("QuitGame")->activeSelf());
    EXPECT_FALSE(InitScript::mapScrolling);
    Back();
    EXPECT_TRUE(Global("QuitGame")->activeSelf());
}

TEST(SettingsMenu, ShowsTheScreenSize) {
    engine::World world;
    world.SetScreenSize(1080, 1920);
    engine::GameObject& panel = world.CreateObject("Settings");
    engine::GameObject& label = world.CreateObject("Resolution", &panel);
    label.AddComponent<engine::Text>();
    panel.SetActive(false);
    panel.AddComponent<SettingsMenu>().resolution = &label;
    panel.SetActive(true);
    EXPECT_EQ(label.GetComponent<engine::Text>()->text, "1080 x 1920");
}

}  // namespace
}  // namespace bloom
