// A dialog over the map is modal: beside its card the pointer meets the dimmed layer, not
// the map's buttons under it, so a press there cannot open a second screen over the first.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui.h"
#include "session/session.h"

namespace bloom {
namespace {

TEST(MapDialogs, TheMapsButtonsBesideAnOpenDialogTakeNoPress) {
    for (const char* dialog : {"Settings", "InvitePannel", "CrossPromotion", "PrizeWheel",
                               "LevelReward", "LiveShop", "BoostShop"}) {
        SCOPED_TRACE(dialog);
        Session session;
        session.Start();
        engine::World& world = session.world();
        engine::GameObject* popup =
            world.FindIncludingInactive(std::string("CanvasGlobal/") + dialog);
        ASSERT_NE(popup, nullptr);
        popup->SetActive(true);
        for (int i = 0; i < 60; ++i) world.Step();
        ASSERT_TRUE(popup->activeInHierarchy());
        engine::EventSystem* events = engine::EventSystem::current(world);
        ASSERT_NE(events, nullptr);
        for (const char* path :
             {"LevelsMap/Canvas/FacebookButton", "LevelsMap/Canvas/FriendsButton"}) {
            SCOPED_TRACE(path);
            engine::GameObject* button = world.FindIncludingInactive(path);
            ASSERT_TRUE(button && button->activeInHierarchy());
            engine::Graphic* hit = events->Raycast(engine::ScreenRectOf(*button).center());
            ASSERT_NE(hit, nullptr);
            bool onDialog = false;
            for (engine::GameObject* o = &hit->gameObject(); o; o = o->parent())
                onDialog = onDialog || o == popup;
            EXPECT_TRUE(onDialog) << "the press reached " << hit->gameObject().name;
        }
    }
}

}  // namespace
}  // namespace bloom
