// The profile's first-launch defaults and the life operations that the level start and end
// use.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "profile/init_script.h"

namespace bloom {
namespace {

// A world holding only the profile; `before` prepares the store as an earlier run left it.
class ProfileWorld {
  public:
    explicit ProfileWorld(const std::function<void(engine::Store&)>& before = {}) {
        // This has to come before AddComponent. The component takes its balances from the store as
        // it is added, so a value stored later would not reach them.
        if (before) before(world.store());
        engine::GameObject& obj = world.CreateObject("InitScript");
        profile = &obj.AddComponent<InitScript>();
    }
    engine::World world;
    // Points to a component that lives in `world`, so it must not be used after this object is
    // gone.
    InitScript* profile = nullptr;
    engine::Store& store() { return world.store(); }
};

TEST(Profile, FirstLaunchWritesTheDefaults) {
    ProfileWorld p;
    engine::Store& s = p.store();
    EXPECT_EQ(InitScript::Instance, p.profile);
    EXPECT_EQ(InitScript::Lifes, 5);
    EXPECT_EQ(InitScript::Gems, 20);
    EXPECT_EQ(InitScript::Tickets, 2);
    EXPECT_EQ(s.GetInt("Lifes"), 5);
    EXPECT_EQ(s.GetInt("Gems"), 20);
    EXPECT_EQ(s.GetInt("Tickets"), 2);
    EXPECT_EQ(s.GetInt("Music"), 1);
    EXPECT_EQ(s.GetInt("Sound"), 1);
    EXPECT_EQ(s.GetInt("CurrentUnlockedLevel"), 1);
    // The key is spelt this way in the store. Its value marks a later start, as the next test uses
    // it; under another spelling an existing store would look like a first launch and get the
    // defaults again.
    EXPECT_EQ(s.GetInt("Lauched"), 1);
    for (const char* key : {"tutorial_iceblock", "tutorial_ingrediants", "tutorial_pumpkins",
                            "tutorial_spikes", "Unlock_Stripes", "Unlock_Colorful_bomb",
                            "Unlock_Bomb", "Unlock_Shovel", "Unlock_Energy"}) {
        // The key is checked as well as the value, so that a missing key cannot pass for a stored
        // 0.
        EXPECT_TRUE(s.HasKey(key)) << key;
        EXPECT_EQ(s.GetInt(key), 0) << key;
    }
    for (const char* boost :
         {"ExtraMoves", "Stripes", "ExtraTime", "Bomb", "Colorful_bomb", "Shovel", "Energy"})
        EXPECT_EQ(s.GetInt(boost), 0) << boost;
}

TEST(Profile, LaterStartsKeepTheStoredBalancesEvenAtZero) {
    ProfileWorld p([](engine::Store& s) {
        s.SetInt("Lauched", 1);
        s.SetInt("Lifes", 0);
        s.SetInt("Gems", 0);
        s.SetInt("Tickets", 7);
        s.SetInt("Music", 0);
        s.SetFloat("RestLifeTimer", 321.5f);
        s.SetString("DateOfExit", "2026-12-01T10:00:00");
    });
    EXPECT_EQ(InitScript::Lifes, 0);
    EXPECT_EQ(InitScript::Gems, 0);
    EXPECT_EQ(InitScript::Tickets, 7);
    EXPECT_FLOAT_EQ(InitScript::RestLifeTimer, 321.5f);
    EXPECT_EQ(InitScript::DateOfExit, "2026-12-01T10:00:00");
    EXPECT_EQ(p.store().GetInt("Music"), 0);
    // With the launch mark set, the defaults are not written, not even for a key that is missing.
    EXPECT_FALSE(p.store().HasKey("CurrentUnlockedLevel"));
}

TEST(Profile, SpendingALifeStartsTheCountdownAtTheMinutesPart) {
    ProfileWorld p;
    // The timer is static and may still hold a value from an earlier test.
    InitScript::RestLifeTimer = 0;
    p.profile->SpendLife(1);
    EXPECT_EQ(InitScript::Lifes, 4);
    EXPECT_EQ(p.store().GetInt("Lifes"), 4);
    // The 900 equals 15 minutes in seconds.
    EXPECT_FLOAT_EQ(InitScript::RestLifeTimer, 900);

    // A won level gives the life back; the balance never passes the cap.
    p.profile->AddLife(1);
    EXPECT_EQ(InitScript::Lifes, 5);
    // Without the cap, 5 + 3 would give 8. The store has to agree with the static value.
    p.profile->AddLife(3);
    EXPECT_EQ(InitScript::Lifes, 5);
    EXPECT_EQ(p.store().GetInt("Lifes"), 5);
}

TEST(Profile, SpendingWithoutLivesLeavesZero) {
    ProfileWorld p;
    // This sets the static value only, and the store still has 5 from the first launch. The 0
    // found there at the end shows that SpendLife stores the balance even when there is no life to
    // take.
    InitScript::Lifes = 0;
    p.profile->SpendLife(1);
    EXPECT_EQ(InitScript::Lifes, 0);
    EXPECT_EQ(p.store().GetInt("Lifes"), 0);
}

TEST(Profile, OtherCapsLeaveTheCountdownAlone) {
    ProfileWorld p;
    // With a cap of 6 instead of the usual 5, spending a life leaves a running countdown as it is.
    p.profile->CapOfLife = 6;
    InitScript::RestLifeTimer = 42;
    p.profile->SpendLife(1);
    EXPECT_FLOAT_EQ(InitScript::RestLifeTimer, 42);
}

TEST(Profile, GetLifeClampsAnAdvertisedLifeAboveTheCap) {
    ProfileWorld p;
    InitScript::Lifes = 6;  // a rewarded video adds without the clamp
    // GetLife is more than a getter: above the cap it corrects both the static value and the
    // store.
    EXPECT_EQ(p.profile->GetLife(), 5);
    EXPECT_EQ(InitScript::Lifes, 5);
    EXPECT_EQ(p.store().GetInt("Lifes"), 5);

    InitScript::Lifes = 3;
    EXPECT_EQ(p.profile->GetLife(), 3);
    EXPECT_EQ(p.store().GetInt("Lifes"), 5) << "nothing is stored below the cap";
}

}  // namespace
}  // namespace bloom
