// Lives: time away credited by the display's countdown, its label, the pause handling with
// the full-lives notification, and the life shop.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "profile/game_log.h"
#include "profile/init_script.h"
#include "profile/lifes_add_counter.h"

namespace bloom {
namespace {

// A profile left with `lives` lives, the countdown at `timer`, last seen at the fake
// device's start time; the lives display wakes `away` seconds later.
struct LivesWorld {
    LivesWorld(int lives, float timer, int64_t away) {
        auto dev = std::make_unique<engine::FakeDevice>();
        device = dev.get();
        world.SetDevice(std::move(dev));
        engine::Store& s = world.store();
        s.SetInt("Lauched", 1);
        s.SetInt("Lifes", lives);
        s.SetInt("Gems", 5);
        s.SetFloat("RestLifeTimer", timer);
        s.SetString("DateOfExit", device->now.ToIso());
        device->Advance(away);
        profile = &world.CreateObject("InitScript").AddComponent<InitScript>();
        engine::GameObject& display = world.CreateObject("LifesTimer");
        display.AddComponent<engine::RectTransform>();
        label = &display.AddComponent<engine::Text>();
        counter = &display.AddComponent<LIFESAddCounter>();
        world.Step();  // Start
        world.Step();  // the first countdown frame credits the time away
    }
    engine::World world;
    engine::FakeDevice* device = nullptr;
    InitScript* profile = nullptr;
    engine::Text* label = nullptr;
    LIFESAddCounter* counter = nullptr;
};

TEST(Lives, TimeAwayIsCredited) {
    struct Case {
        int lives;
        float timer;
        int64_t away;
        int expectedLives;
        float expectedTimerAtLeast, expectedTimerAtMost;
        const char* label;
    };
    const Case cases[] = {
        // More than the three missing periods of 960 s: full, nothing left to count.
        {2, 500, 4000, 5, 0, 0, "Full"},
        // Less: one life, and the countdown starts over at the full period.
        {2, 500, 2000, 3, 959, 960, "15:59"},
        // Less than the countdown left: no life, the countdown is shorter by the time away.
        {4, 900, 100, 4, 799, 800, "13:19"},
        // The clock set back: no life, and the countdown is not lengthened.
        {3, 300, -5000, 3, 299, 300, "04:59"},
    };
    for (const Case& c : cases) {
        LivesWorld w(c.lives, c.timer, c.away);
        EXPECT_EQ(InitScript::Lifes, c.expectedLives) << c.away;
        EXPECT_EQ(w.world.store().GetInt("Lifes"), c.expectedLives) << c.away;
        EXPECT_GE(InitScript::RestLifeTimer, c.expectedTimerAtLeast) << c.away;
        EXPECT_LE(InitScript::RestLifeTimer, c.expectedTimerAtMost) << c.away;
        EXPECT_EQ(w.label->text, c.label) << c.away;
    }
}

TEST(Lives, TimeAwayIsCreditedOnceWhenTheDisplayWakesAgain) {
    LivesWorld w(2, 0, 2000);
    ASSERT_EQ(InitScript::Lifes, 3);
    w.counter->gameObject().SetActive(false);
    w.counter->gameObject().SetActive(true);
    w.world.Step();
    EXPECT_EQ(InitScript::Lifes, 3);
}

TEST(Lives, AnUnreadableExitDateCountsAsNow) {
    GameLog::Clear();
    engine::World world;
    world.store().SetInt("Lauched", 1);
    world.store().SetInt("Lifes", 2);
    world.store().SetFloat("RestLifeTimer", 600);
    world.store().SetString("DateOfExit", "24.12.2026 10:00:00");
    world.CreateObject("InitScript").AddComponent<InitScript>();
    world.CreateObject("LifesTimer").AddComponent<LIFESAddCounter>();
    world.Step();
    world.Step();
    EXPECT_EQ(InitScript::Lifes, 2);
    EXPECT_GT(InitScript::RestLifeTimer, 599);
    bool logged = false;
    for (const std::string& line : GameLog::Recent())
        logged |= line.find("DateOfExit") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(Lives, TheCountdownAddsALifeWhenItRunsOut) {
    LivesWorld w(3, 3, 0);
    w.world.StepSeconds(2.5f);
    EXPECT_EQ(InitScript::Lifes, 4);
    EXPECT_GT(InitScript::RestLifeTimer, 955);
}

TEST(Lives, LabelFormats) {
    EXPECT_EQ(LIFESAddCounter::FormatTimeLeft(960, false), "16:00");
    EXPECT_EQ(LIFESAddCounter::FormatTimeLeft(3600, true), "01:00:00");
    EXPECT_EQ(LIFESAddCounter::FormatTimeLeft(4530.7f, false), "75:30");
    EXPECT_EQ(LIFESAddCounter::FormatTimeLeft(-3, false), "00:00");
}

TEST(Lives, PauseSavesTheStateAndSchedulesTheFullLivesNotification) {
    LivesWorld w(3, 700, 0);
    w.device->Advance(42);
    w.profile->OnApplicationPause(true);
    ASSERT_EQ(w.device->notifications.size(), 1u);
    EXPECT_EQ(w.device->notifications[0].delaySeconds, 1840);
    EXPECT_EQ(w.device->notifications[0].text, "You got full lifes");
    const std::string stored = w.world.store().GetString("DateOfExit");
    EXPECT_EQ(stored, w.device->now.ToIso());
    // The text reads back to the same second.
    EXPECT_EQ(engine::LocalDateTime::ParseIso(stored), w.device->now);
    EXPECT_EQ(w.world.store().GetInt("Lifes"), 3);
    EXPECT_GT(w.world.store().GetFloat("RestLifeTimer"), 0);

    // Full lives schedule nothing and leave the earlier notification alone.
    w.profile->RestoreLifes();
    w.profile->OnApplicationPause(true);
    EXPECT_EQ(w.device->notifications.size(), 1u);
}

TEST(Lives, SpendingNeverGoesBelowZeroAndAdvertsGoAboveTheCap) {
    LivesWorld w(1, 0, 0);
    w.profile->SpendLife(3);
    EXPECT_EQ(InitScript::Lifes, 0);
    w.profile->SpendLife(1);
    EXPECT_EQ(InitScript::Lifes, 0);
    w.profile->RestoreLifes();
    w.profile->RestoreLifesOnAds();
    EXPECT_EQ(InitScript::Lifes, 6);
    EXPECT_EQ(w.profile->GetLife(), 5);
}

TEST(LifeShop, PriceAndSale) {
    LivesWorld w(2, 0, 0);
    EXPECT_EQ(w.profile->LifeShopPrice(), 6);
    EXPECT_FALSE(w.profile->BuyLifeShop()) << "5 gems do not buy 6 gems' worth";
    EXPECT_EQ(InitScript::Lifes, 2);
    EXPECT_EQ(InitScript::Gems, 5);
    w.profile->AddGems(1);
    EXPECT_TRUE(w.profile->BuyLifeShop());
    EXPECT_EQ(InitScript::Lifes, 5);
    EXPECT_EQ(InitScript::Gems, 0);
    EXPECT_EQ(w.world.store().GetInt("Gems"), 0);
}

}  // namespace
}  // namespace bloom
