// The profile's currencies, per-level results, damaged store values and its reset.

#include <unistd.h>

#include <climits>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/sqlite_store.h"
#include "profile/game_log.h"
#include "profile/init_script.h"
#include "support/temp_dir.h"

namespace bloom {
namespace {

// A world holding just a profile. The callback fills the store before InitScript is added, because
// the profile reads it while being added: the tests check the results without running a frame.
// InitScript's balances are static, so each new ProfileWorld replaces those of the one before.
class ProfileWorld {
  public:
    explicit ProfileWorld(const std::function<void(engine::Store&)>& before = {}) {
        // Keeps Logged from finding lines left by an earlier world.
        GameLog::Clear();
        // Calling an empty std::function throws, so the default argument is skipped and the store
        // stays empty, which makes it a first launch.
        if (before) before(world.store());
        profile = &world.CreateObject("InitScript").AddComponent<InitScript>();
    }
    engine::World world;
    InitScript* profile = nullptr;
    engine::Store& store() { return world.store(); }
};

// Matches any part of a recent line, so callers that must tell similar messages apart pass the
// text around the key too.
bool Logged(const std::string& part) {
    for (const std::string& line : GameLog::Recent())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST(ProfileCurrencies, EveryOperationChangesItsBalanceAndItsKeyOnly) {
    struct Case {
        const char* what;
        std::function<void(InitScript&)> op;
        const char* key;
        int expected;
    };
    // The expected values start from a first launch with 20 gems, 2 tickets and no boosts.
    // Spending has no floor: 20 - 25 gives -5 gems and 0 - 1 gives -1 shovels. BuyBoost adds its
    // last argument to the boost and leaves the gems alone; the caller takes them with SpendGems.
    const Case cases[] = {
        {"AddGems", [](InitScript& p) { p.AddGems(7); }, "Gems", 27},
        {"SpendGems", [](InitScript& p) { p.SpendGems(25); }, "Gems", -5},
        {"AddTickets", [](InitScript& p) { p.AddTickets(3); }, "Tickets", 5},
        {"SpendTickets", [](InitScript& p) { p.SpendTickets(1); }, "Tickets", 1},
        {"BuyBoost", [](InitScript& p) { p.BuyBoost(BoostType::Bomb, 7, 2); }, "Bomb", 2},
        {"SpendBoost", [](InitScript& p) { p.SpendBoost(BoostType::Shovel); }, "Shovel", -1},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that no operation builds on the balance left by another.
        ProfileWorld p;
        // Taken after the first launch has written its values, so the loop below compares real
        // balances and not an empty store.
        const std::vector<engine::StoreEntry> before = p.store().All();
        c.op(*p.profile);
        EXPECT_EQ(p.store().GetInt(c.key), c.expected) << c.what;
        for (const engine::StoreEntry& e : before)
            if (e.key != c.key) {
                // std::get throws on another type, so this also relies on a first launch storing
                // whole numbers only.
                EXPECT_EQ(p.store().GetInt(e.key), std::get<int>(e.value)) << c.what;
            }
        // The static balances and the store must agree after every operation, including those that
        // touch neither gems nor tickets.
        EXPECT_EQ(InitScript::Gems, p.store().GetInt("Gems")) << c.what;
        EXPECT_EQ(InitScript::Tickets, p.store().GetInt("Tickets")) << c.what;
    }
}

TEST(ProfileCurrencies, SpendingGemsPlaysTheCashSound) {
    ProfileWorld p;
    auto audio = std::make_unique<engine::NullAudio>();
    // The world takes ownership of the audio below; this plain pointer stays usable as long as the
    // world keeps it.
    engine::NullAudio* sounds = audio.get();
    p.world.SetAudio(std::move(audio));
    p.profile->SpendGems(2);
    // An assertion that stops the test, since the next line reads the first element.
    ASSERT_EQ(sounds->played.size(), 1u);
    EXPECT_EQ(sounds->played[0].clip, "cash");
}

class ProfileFile : public testing_support::TempDirTest {};

// A purchase is on disk when it returns: a process killed right after it loses nothing.
TEST_F(ProfileFile, APurchaseSurvivesAKilledProcess) {
    const std::string path = (dir_ / "profile.db").string();
    // The block runs in a child process, so its world never exists here and only the file carries
    // the result over.
    EXPECT_EXIT(
        {
            engine::World world;
            world.SetStore(engine::SqliteStore::Open(path));
            auto& profile = world.CreateObject("InitScript").AddComponent<InitScript>();
            profile.SpendGems(5);
            profile.BuyBoost(BoostType::Energy, 0, 3);
            ::_exit(0);  // no destructors, no flush at exit
        },
        ::testing::ExitedWithCode(0), "");
    auto store = engine::SqliteStore::Open(path);
    // A first launch's 20 gems less 5. The store is read without an InitScript, which could
    // otherwise fill in or correct values while loading.
    EXPECT_EQ(store->GetInt("Gems"), 15);
    EXPECT_EQ(store->GetInt("Energy"), 3);
}

// The sign counts towards the three places, so -5 becomes -05, while longer numbers are written in
// full and never cut.
TEST(ProfileStars, KeysAndSums) {
    // Saved profiles hold these keys: the three-place form, zero-padded after any sign.
    for (const auto& [level, key] : std::initializer_list<std::pair<int, const char*>>{
             {7, "Level.007.StarsCount"},
             {0, "Level.000.StarsCount"},
             {999, "Level.999.StarsCount"},
             {1234, "Level.1234.StarsCount"},
             {-5, "Level.-05.StarsCount"},
             {-123, "Level.-123.StarsCount"},
             {INT_MIN, "Level.-2147483648.StarsCount"},
             {INT_MAX, "Level.2147483647.StarsCount"}})
        EXPECT_EQ(InitScript::GetLevelKey(level), key) << level;
    // Gives two stars to every level from 10 to 31, which also covers the neighbours of the range
    // summed first.
    ProfileWorld p([](engine::Store& s) {
        for (int level = 10; level <= 31; ++level) s.SetInt(InitScript::GetLevelKey(level), 2);
    });
    // Both ends count: 15 levels with 2 stars make 30. Missing an end would give 28, running one
    // level over 32.
    EXPECT_EQ(p.profile->GetStarCount(16, 30), 30);
    // A range whose end lies before its start is empty and sums to 0.
    EXPECT_EQ(p.profile->GetStarCount(5, 4), 0);
    // Levels without a key count as 0, and level 10, just past the range, must not leak in.
    EXPECT_EQ(p.profile->GetStarCount(1, 9), 0);
}

TEST(ProfileReset, DataResetRestoresTheFirstLaunchValuesAndKeepsTheRest) {
    ProfileWorld p;
    // Every value set from here on differs from its first-launch value, so each check below can
    // fail if the reset skips a key. Score4 stands for the keys the reset must leave alone.
    p.profile->SpendGems(20);
    p.profile->SpendLife(1);
    p.store().SetInt("Music", 0);
    p.store().SetInt("tutorial_spikes", 1);
    p.store().SetInt("Unlock_Bomb", 1);
    p.store().SetInt("CurrentUnlockedLevel", 9);
    p.store().SetInt("Score4", 900);
    p.profile->DataReset();
    // The static balances have to be restored along with the store, as the running game reads
    // them.
    EXPECT_EQ(InitScript::Gems, 20);
    EXPECT_EQ(InitScript::Lifes, 5);
    // The launch flag is 1 after the reset, so the next start loads this profile instead of
    // beginning again.
    for (const char* key : {"Music", "CurrentUnlockedLevel", "Lauched"})
        EXPECT_EQ(p.store().GetInt(key), 1) << key;
    EXPECT_EQ(p.store().GetInt("tutorial_spikes"), 0);
    EXPECT_EQ(p.store().GetInt("Unlock_Bomb"), 0);
    EXPECT_EQ(p.store().GetInt("Score4"), 900);
}

// A damaged value reads as its default or is clamped, with one log line naming the key;
// the rest of the profile is kept.
TEST(ProfileDamage, BadValuesAreMadeUsableAndLogged) {
    struct Case {
        const char* key;
        std::function<void(engine::Store&)> damage;
        std::function<int(InitScript&)> read;
        int expected;
    };
    // Numbers outside their range go to the nearest limit: -3 gems to 0, 9 lives to 5, 9 stars to
    // 3, a timer of -50 to 0. Text in a number's place gives the default, 0 tickets.
    const Case cases[] = {
        {"Gems", [](engine::Store& s) { s.SetInt("Gems", -3); },
         [](InitScript&) { return InitScript::Gems; }, 0},
        {"Lifes", [](engine::Store& s) { s.SetInt("Lifes", 9); },
         [](InitScript&) { return InitScript::Lifes; }, 5},
        {"Tickets", [](engine::Store& s) { s.SetString("Tickets", "many"); },
         [](InitScript&) { return InitScript::Tickets; }, 0},
        {"Level.004.StarsCount", [](engine::Store& s) { s.SetInt("Level.004.StarsCount", 9); },
         [](InitScript& p) { return p.LoadLevelStars(4); }, 3},
        {"RestLifeTimer", [](engine::Store& s) { s.SetFloat("RestLifeTimer", -50); },
         [](InitScript&) { return static_cast<int>(InitScript::RestLifeTimer); }, 0},
    };
    for (const Case& c : cases) {
        ProfileWorld p([&](engine::Store& s) {
            // Without the flag, a first launch could hide the damage under its own values.
            s.SetInt("Lauched", 1);
            s.SetInt("Gems", 11);
            s.SetInt("Lifes", 3);
            s.SetInt("Tickets", 4);
            s.SetInt("Score2", 500);
            // Runs last, so that it overwrites one of the good values above.
            c.damage(s);
        });
        // Must come before the log check: a level's stars are loaded by this call, and the
        // out-of-range count can be reported then.
        EXPECT_EQ(c.read(*p.profile), c.expected) << c.key;
        EXPECT_TRUE(Logged(c.key)) << c.key;
        EXPECT_EQ(p.store().GetInt("Score2"), 500) << c.key;
        // 11 is not the first launch's 20, so a profile started over would be noticed. The case
        // that damages the gems themselves is left out.
        if (std::string(c.key) != "Gems") {
            EXPECT_EQ(InitScript::Gems, 11) << c.key;
        }
    }
}

// The balances alone show that the profile was played. A first launch would have set 20 gems and 5
// lives; instead 3 and 1 stay, and the flag is written back as a whole 1.
TEST(ProfileDamage, AMissingLaunchFlagOnAPlayedProfileResetsNothing) {
    ProfileWorld p([](engine::Store& s) {
        s.SetString("Lauched", "yes");
        s.SetInt("Gems", 3);
        s.SetInt("Lifes", 1);
    });
    EXPECT_EQ(InitScript::Gems, 3);
    EXPECT_EQ(InitScript::Lifes, 1);
    EXPECT_EQ(p.store().GetInt("Lauched"), 1);
    EXPECT_TRUE(Logged("Lauched"));
}

// A launch flag of another type, even on a profile without balances, starts nothing over:
// the level reached, the tutorials seen and the unlocks stay.
TEST(ProfileDamage, ALaunchFlagOfAnotherTypeIsNoFirstLaunch) {
    // The type decides, not the value: even 0.0f, which equals zero, does not count as a first
    // launch.
    for (const engine::StoreValue& flag :
         {engine::StoreValue{std::string("1")}, engine::StoreValue{std::string()},
          engine::StoreValue{1.0f}, engine::StoreValue{0.0f}}) {
        ProfileWorld p([&](engine::Store& s) {
            // Stores the flag through the setter of its own type. The lambda is compiled for every
            // type the variant can hold, so the choice needs if constexpr: a plain if would try to
            // compile SetFloat with a string.
            std::visit(
                [&](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<T, float>) s.SetFloat("Lauched", v);
                    if constexpr (std::is_same_v<T, std::string>) s.SetString("Lauched", v);
                },
                flag);
            // Neither gems nor lives are stored, so the flag's type is all that prevents a first
            // launch, which would set these three keys to 1, 0 and 0.
            s.SetInt("CurrentUnlockedLevel", 7);
            s.SetInt("tutorial_spikes", 1);
            s.SetInt("Unlock_Bomb", 1);
        });
        EXPECT_EQ(p.store().GetInt("CurrentUnlockedLevel"), 7);
        EXPECT_EQ(p.store().GetInt("tutorial_spikes"), 1);
        EXPECT_EQ(p.store().GetInt("Unlock_Bomb"), 1);
        EXPECT_EQ(p.store().GetInt("Lauched"), 1);
        EXPECT_TRUE(Logged("profile: Lauched holds ")) << flag.index();
    }
    // Really 0, on an empty profile: the first launch's values.
    ProfileWorld fresh([](engine::Store& s) { s.SetInt("Lauched", 0); });
    EXPECT_EQ(fresh.store().GetInt("Gems"), InitScript::Gems);
    EXPECT_EQ(fresh.store().GetInt("CurrentUnlockedLevel"), 1);
    EXPECT_EQ(fresh.store().GetInt("Lauched"), 1);
}

// Each of the game's keys holding a value of another type is named in the log as the game
// starts and reads as its default; every other key is read as it is.
TEST(ProfileDamage, EveryKeyOfTheWrongTypeIsLoggedByNameAndReadAsItsDefaultAlone) {
    ProfileWorld p([](engine::Store& s) {
        s.SetInt("Lauched", 1);
        s.SetInt("Gems", 11);
        s.SetInt("Lifes", 3);
        s.SetString("Tickets", "4");               // an int key holding text
        s.SetFloat("Level.004.StarsCount", 2.0f);  // a numbered int key holding a float
        s.SetInt("Level.005.StarsCount", 3);
        s.SetString("Score4", "900");
        s.SetInt("Score5", 800);
        s.SetInt("RestLifeTimer", 30);     // a float key holding an int
        s.SetInt("DateOfExit", 20260101);  // a text key holding an int
        s.SetFloat("Music", 1.0f);
        s.SetString("Level_X_3", "12.5");
        s.SetString("SomebodyElsesKey", "left alone");
    });
    // Checked before any call that loads a level, so the numbered keys too must have been examined
    // during the start.
    for (const char* key : {"Tickets", "Level.004.StarsCount", "Score4", "RestLifeTimer",
                            "DateOfExit", "Music", "Level_X_3"}) {
        EXPECT_TRUE(Logged(std::string("profile: ") + key + " holds ")) << key;
    }
    // These hold the right type, apart from SomebodyElsesKey, which is not one of the game's keys
    // and so has no type to break.
    for (const char* key :
         {"Gems", "Lifes", "Level.005.StarsCount", "Score5", "Lauched", "SomebodyElsesKey"}) {
        EXPECT_FALSE(Logged(std::string("profile: ") + key + " holds ")) << key;
    }
    EXPECT_TRUE(Logged("profile: Tickets holds a text, not a whole number"));
    // Nothing is converted: the text 4 gives 0 tickets, and 2.0 as a float gives level 4 no stars.
    EXPECT_EQ(InitScript::Tickets, 0);
    EXPECT_EQ(p.profile->LoadLevelStars(4), 0);
    EXPECT_EQ(InitScript::Gems, 11);
    EXPECT_EQ(InitScript::Lifes, 3);
    EXPECT_EQ(p.profile->LoadLevelStars(5), 3);
    EXPECT_EQ(p.store().GetInt("Score5"), 800);
    // The key was never stored and reads as 0; a first launch would have written 1.
    EXPECT_EQ(p.store().GetInt("CurrentUnlockedLevel"), 0) << "no first launch";
}

// The shape of the screen decides: 1536 by 2048 has a width of 0.75 of its height, 1080 by 1920
// only 0.5625.
TEST(ProfileStart, SquareScreensGetTheWideReferenceResolution) {
    struct Case {
        int w, h;
        engine::Vec2 expected;
    };
    for (const Case& c : {Case{1536, 2048, {2006, 2048}}, Case{1080, 1920, {1080, 1920}}}) {
        engine::World world;
        // Set before the scene is built, since the profile picks the resolution when it starts.
        world.SetScreenSize(c.w, c.h);
        world.Build([](engine::World& w) -> engine::GameObject& {
            engine::GameObject& global = w.CreateObject("CanvasGlobal");
            global.AddComponent<engine::Canvas>();
            global.AddComponent<engine::CanvasScaler>();
            w.CreateObject("Rate", &global);
            w.CreateObject("MainMenu", &global);
            // Created last, when the canvas and the two children it shows or hides are already
            // there.
            w.CreateObject("InitScript").AddComponent<InitScript>();
            return global;
        });
        const auto* scaler = world.Find("CanvasGlobal")->GetComponent<engine::CanvasScaler>();
        EXPECT_EQ(scaler->referenceResolution.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(scaler->referenceResolution.y, c.expected.y) << c.w << "x" << c.h;
        // Only the main menu stays up; the rating popup is hidden.
        EXPECT_FALSE(world.FindIncludingInactive("Rate")->activeSelf());
        EXPECT_TRUE(world.FindIncludingInactive("MainMenu")->activeSelf());
    }
}

}  // namespace
}  // namespace bloom
