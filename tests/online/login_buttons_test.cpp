// The login and logout buttons: which show, the network check, the double-tap guard and the
// logout confirmation.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine.h"
#include "online/scripted_online_service.h"
#include "online/sign_in_dialog.h"
#include "online/social_controller.h"
#include "online/ui_settings_map.h"
#include "profile/init_script.h"

namespace bloom {
namespace {

// Sets up a world with a fake device, the stored profile and the online parts, then presses the
// login and logout buttons and checks what they show, send and store. The device has to be in
// place before the online parts are installed, and UISettingsMap::instance can be read only after
// that. Logins are counted from the calls SocialController records, while dialogs are read from
// the device, which also gives the player's answer to the logout question.
class ButtonsWorld {
  public:
    ButtonsWorld() {
        auto d = std::make_unique<engine::FakeDevice>();
        device = d.get();
        device->online = true;
        world.SetDevice(std::move(d));
        world.CreateObject("InitScript").AddComponent<InitScript>();
        InstallOnline(world, &service, nullptr);
        buttons = UISettingsMap::instance;
        // The four buttons are plain objects, enough for the tests to ask which of them are
        // active.
        for (auto* b : {&buttons->facebookButton, &buttons->facebookLogoutButton,
                        &buttons->facebookButtonSettings, &buttons->facebookLogoutButtonSettings})
            *b = &world.CreateObject("Button");
    }
    int Logins() const {
        const auto& sent = SocialController::Instance->sent;
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [](const auto& call) {
            return call.first == "LoginToFacebook";
        }));
    }
    engine::World world;
    engine::FakeDevice* device = nullptr;
    ScriptedOnlineService service;
    UISettingsMap* buttons = nullptr;
};

TEST(LoginButtons, ThePairShownFollowsTheJoinedFlag) {
    struct Case {
        int onFirstLogin;  // -1: the key is absent
        bool loginShown;
    };
    for (const Case c : {Case{-1, true}, Case{0, true}, Case{1, false}}) {
        ButtonsWorld w;
        if (c.onFirstLogin < 0) {
            // Deletes the key in case the set-up has written one; an absent key must act like 0
            // and show the login pair.
            w.world.store().DeleteKey("OnfirstLogin");
        } else {
            w.world.store().SetInt("OnfirstLogin", c.onFirstLogin);
        }
        w.buttons->FacebookInteractions(true);
        EXPECT_EQ(w.buttons->facebookButton->activeSelf(), c.loginShown) << c.onFirstLogin;
        EXPECT_EQ(w.buttons->facebookButtonSettings->activeSelf(), c.loginShown);
        EXPECT_EQ(w.buttons->facebookLogoutButton->activeSelf(), !c.loginShown);
        EXPECT_EQ(w.buttons->facebookLogoutButtonSettings->activeSelf(), !c.loginShown);
    }
}

TEST(LoginButtons, ASecondTapWithinASecondIsIgnored) {
    ButtonsWorld w;
    w.buttons->FB_LoginClick();
    w.world.StepSeconds(0.5f);
    w.buttons->FB_LoginClick();
    EXPECT_EQ(w.Logins(), 1);
    // Now 1.1 seconds after the first tap but only 0.6 after the ignored one. The login goes
    // through, so an ignored tap does not start the second anew.
    w.world.StepSeconds(0.6f);
    w.buttons->FB_LoginClick();
    EXPECT_EQ(w.Logins(), 2);
}

TEST(LoginButtons, OfflineTheyOnlySaySo) {
    ButtonsWorld w;
    w.device->online = false;
    w.buttons->FB_LoginClick();
    w.buttons->FBLogOut();
    EXPECT_EQ(w.Logins(), 0);
    // Login and logout each bring up their own dialog, though no time passes between the two
    // calls.
    ASSERT_EQ(w.device->dialogs.size(), 2u);
    for (const auto& d : w.device->dialogs) {
        EXPECT_EQ(d.title, "Network");
        EXPECT_EQ(d.text, "No Internet Access");
    }
}

TEST(LoginButtons, LogoutAsksFirstAndCancelKeepsTheProfile) {
    for (bool confirm : {false, true}) {
        ButtonsWorld w;
        w.world.store().SetInt("OnfirstLogin", 1);
        w.world.store().SetInt("Gems", 77);
        // The answer is set before the click because the device replies from this field.
        // Confirming puts Gems back to 20 and clears the joined flag; cancelling leaves 77 and 1.
        w.device->dialogAnswer = confirm;
        w.buttons->FBLogOut();
        w.world.StepSeconds(0.5f);
        ASSERT_EQ(w.device->dialogs.size(), 1u);
        EXPECT_EQ(w.device->dialogs[0].title, "Facebook Logout");
        EXPECT_EQ(w.world.store().GetInt("Gems"), confirm ? 20 : 77);
        EXPECT_EQ(w.world.store().GetInt("OnfirstLogin"), confirm ? 0 : 1);
    }
}

}  // namespace
}  // namespace bloom
