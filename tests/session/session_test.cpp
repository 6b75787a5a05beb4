/*
 * Drives a Session from outside, as a script would: it sets up the device, starts the game,
 * invokes operations or clicks by object path, and reads the outcome from JSON dumps. Test objects
 * are put straight into the session's world, where Probe records the operations that reach it.
 * Input is accepted only after Start, while the seed can be set only before it. Further tests put
 * a profile file in a temporary folder to check notices, restarts and held saves, or hand the
 * session a device and audio of their own.
 */
#include "session/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/game_content.h"
#include "engine/ui.h"
#include "profile/store_keys.h"
#include "support/temp_dir.h"

namespace bloom {
namespace {

namespace fs = std::filesystem;

// Records the operations the session calls on it.
class Probe : public engine::Component {
  public:
    std::vector<std::string> calls;

  protected:
    void Awake() override {
        // Arguments are appended with spaces, so {"1", "two"} is recorded as "Ping 1 two" and an
        // empty list as plain "Ping".
        Bind("Ping", [this](const Args& args) {
            std::string call = "Ping";
            for (const std::string& a : args) call += " " + a;
            calls.push_back(call);
        });
        Bind("OnApplicationPause", [this](const Args& args) {
            calls.push_back("OnApplicationPause " + (args.empty() ? "" : args[0]));
        });
        Bind("OnApplicationQuit", [this] { calls.push_back("OnApplicationQuit"); });
    }
};

// GoogleTest builds a new fixture for each test, so each one gets its own Session, not yet
// started. Tests that need a running game call Start themselves.
class SessionTest : public testing::Test {
  protected:
    // Without a parent the object is a root, and its path is just its name. The reference belongs
    // to the current world and must not be used after a Restart, which lets that world go.
    engine::GameObject& AddObject(const std::string& name, engine::GameObject* parent = nullptr) {
        return session.world().CreateObject(name, parent);
    }

    Session session;
};

TEST_F(SessionTest, StoreWritesAreDumpedWithTheirTypes) {
    session.WriteStore("Gems", 40);
    session.WriteStore("Volume", 0.5f);
    session.WriteStore("DateOfExit", std::string("2026-01-01T10:00:00"));
    const Json store = session.DumpStore();
    // Entries come out sorted by key, not in the order written: DateOfExit was written last and is
    // listed first. The type of the value passed to WriteStore decides the "type" shown.
    EXPECT_EQ(
        DumpLine(store),
        R"({"DateOfExit": {"type": "text", "value": "2026-01-01T10:00:00"}, )"
        R"("Gems": {"type": "int", "value": 40}, "Volume": {"type": "float", "value": 0.5}})");
}

TEST_F(SessionTest, DeviceDumpShowsClockNetworkAndRequests) {
    session.SetClock({2026, 5, 1, 8, 0, 0});
    // The seconds carry into the minutes: 08:00:00 plus 90 seconds is dumped as 08:01:30.
    session.AdvanceClock(90);
    session.SetOnline(true);
    session.world().device().ScheduleNotification({1840, "Lives", "Full again"});
    session.world().device().ShowMessage("Network", "No Internet Access");
    session.world().device().OpenLink("https://example.org/rate");
    // The game was never started: the device records requests from the world without it. Each kind
    // has its own list in the dump, so the single request of each is at index 0.
    const Json d = session.DumpDevice();
    EXPECT_EQ(d["now"].get<std::string>(), "2026-05-01T08:01:30");
    EXPECT_TRUE(d["online"].get<bool>());
    EXPECT_EQ(d["notifications"][0]["delay"].get<int64_t>(), 1840);
    EXPECT_EQ(d["notifications"][0]["title"].get<std::string>(), "Lives");
    EXPECT_EQ(d["dialogs"][0]["text"].get<std::string>(), "No Internet Access");
    EXPECT_EQ(d["links"][0].get<std::string>(), "https://example.org/rate");
}

TEST_F(SessionTest, SeedIsRefusedOnceTheGameRuns) {
    session.SetSeed(7);
    // The seed is in the world's generator at once, without waiting for Start.
    EXPECT_EQ(session.world().random().seed(), 7u);
    session.Start();
    EXPECT_THROW(session.SetSeed(8), SessionError);
}

TEST_F(SessionTest, InputNeedsARunningGame) {
    EXPECT_THROW(session.Wait(1), SessionError);
    EXPECT_THROW(session.PressKey(engine::Key::Back), SessionError);
    EXPECT_THROW(session.Invoke("A", "Ping", {}), SessionError);
}

TEST_F(SessionTest, InvokeByPathAndByComponentClass) {
    session.Start();
    engine::GameObject& holder = AddObject("Holder");
    // Hidden is created before Shown so that it comes first in tree order. The other way round,
    // "@Probe" would meet Shown first and passing over an inactive object would go untested.
    engine::GameObject& hidden = AddObject("Hidden", &holder);
    // Ping exists only once Awake has bound it; the probe is added while its object is still
    // active and hidden afterwards.
    Probe& hiddenProbe = hidden.AddComponent<Probe>();
    hidden.SetActive(false);
    engine::GameObject& shown = AddObject("Shown", &holder);
    Probe& probe = shown.AddComponent<Probe>();

    session.Invoke("Holder/Shown", "Ping", {"1", "two"});
    // The first active carrier in tree order: the inactive one is passed over.
    session.Invoke("@Probe", "Ping", {});
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Ping 1 two", "Ping"}));
    // By its path an operation reaches a hidden object too (a closed panel's purchase).
    session.Invoke("Holder/Hidden", "Ping", {});
    EXPECT_EQ(hiddenProbe.calls, (std::vector<std::string>{"Ping"}));

    // Expects a SessionError whose message contains the given part. A call that does not throw is
    // reported by ADD_FAILURE, and an exception of another type leaves the lambda and fails the
    // test.
    auto fails = [&](const std::string& path, const std::string& op, const std::string& says) {
        try {
            session.Invoke(path, op, {});
            ADD_FAILURE() << path << " " << op << " did not fail";
        } catch (const SessionError& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    };
    fails("Holder/Nobody", "Ping", "no object 'Holder/Nobody'");
    fails("Holder/Shown", "Pong", "no operation 'Pong'");
    // The message gives the class without the "@" that marks it in the path.
    fails("@Nothing", "Ping", "no active object carries a Nothing");
}

TEST_F(SessionTest, ClickPressesInteractableButtonsOnly) {
    session.Start();
    engine::GameObject& canvas = AddObject("Canvas");
    engine::GameObject& ok = AddObject("Ok", &canvas);
    int presses = 0;
    ok.AddComponent<engine::Button>().AddListener([&] { ++presses; });
    engine::GameObject& locked = AddObject("Locked", &canvas);
    locked.AddComponent<engine::Button>().interactable = false;
    AddObject("Label", &canvas);

    session.Click("Canvas/Ok");
    EXPECT_EQ(presses, 1);
    // Three separate causes of refusal follow: a button that is not interactable, an object with
    // no Button, and a button whose object is inactive.
    EXPECT_THROW(session.Click("Canvas/Locked"), SessionError);
    EXPECT_THROW(session.Click("Canvas/Label"), SessionError);
    ok.SetActive(false);
    EXPECT_THROW(session.Click("Canvas/Ok"), SessionError);
    // Still 1, so the refused click on the hidden button did not run its listener before throwing.
    EXPECT_EQ(presses, 1);
}

TEST_F(SessionTest, UiDumpListsActiveTextsInTreeOrder) {
    session.Start();
    engine::GameObject& canvas = AddObject("Panel");
    AddObject("Title", &canvas).AddComponent<engine::Text>().text = "Level : 3";
    engine::GameObject& off = AddObject("Off", &canvas);
    off.AddComponent<engine::Text>().text = "hidden";
    off.SetActive(false);
    // The space and parentheses must appear unchanged in the path. This object has no Text and so
    // gets no entry of its own, but its child is still listed.
    engine::GameObject& image = AddObject("Image (2)", &canvas);
    AddObject("Price", &image).AddComponent<engine::Text>().text = "6";

    // The running game can have texts of its own on screen, so only the entries under Panel/ are
    // collected and compared.
    std::vector<std::pair<std::string, std::string>> mine;
    const Json ui = session.DumpUi();
    for (const Json& entry : ui["ui"]) {
        if (entry["path"].get<std::string>().starts_with("Panel/")) {
            mine.emplace_back(entry["path"].get<std::string>(), entry["text"].get<std::string>());
        }
    }
    EXPECT_EQ(mine, (std::vector<std::pair<std::string, std::string>>{
                        {"Panel/Title", "Level : 3"}, {"Panel/Image (2)/Price", "6"}}));
}

TEST_F(SessionTest, PauseAndResumeReachActiveObjects) {
    session.Start();
    Probe& probe = AddObject("App").AddComponent<Probe>();
    session.Pause();
    session.Resume();
    EXPECT_EQ(probe.calls,
              (std::vector<std::string>{"OnApplicationPause true", "OnApplicationPause false"}));
}

// The profile's state reaches the player on the screen, above everything else.
struct StoreNoticeCase {
    // Also becomes the end of the test's name, so it must be unique and free of spaces and
    // punctuation.
    const char* name;
    // Prepares what stands at the profile's path. It is a plain function pointer, so a lambda
    // given here cannot capture anything.
    void (*make)(const fs::path& db);
    const char* says;  // a part of the notice; null when there is none
    bool stays;        // for the whole session, as not saving does
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of StoreNoticeCase.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const StoreNoticeCase& c, std::ostream* os) {
    *os << c.name;
}

// A folder at the path keeps the profile from being saved for the whole session, so that notice
// stays. The damaged file's notice is about something already dealt with and goes away.
const StoreNoticeCase kStoreNotices[] = {
    {"NewProfile", [](const fs::path&) {}, nullptr, false},
    {"FolderInItsPlace", [](const fs::path& db) { fs::create_directories(db); },
     "Your progress is not being saved", true},
    {"Damaged", [](const fs::path& db) { std::ofstream(db) << "not a profile"; },
     "Your profile was damaged. It has been kept aside", false},
};

// TempDirTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StoreNoticeTest : public testing_support::TempDirTest,
                        public testing::WithParamInterface<StoreNoticeCase> {};

TEST_P(StoreNoticeTest, IsShownInTheGame) {
    const StoreNoticeCase& c = GetParam();
    const fs::path db = dir_ / "profile.db";
    // Must run before the session is built, which is given this path for its profile.
    c.make(db);
    SessionOptions options;
    options.storePath = db.string();
    Session session(std::move(options));
    session.Start();
    // Takes a new dump on every call, so it tells what is on screen at that moment. An empty
    // result means no active text has the notice's path.
    auto shown = [&]() -> std::string {
        const Json ui = session.DumpUi();
        for (const Json& entry : ui["ui"])
            if (entry["path"].get<std::string>() == "CanvasNotice/Notice/Text")
                return entry["text"].get<std::string>();
        return "";
    };
    // Returning here also keeps the null pointer from reaching find below.
    if (c.says == nullptr) {
        EXPECT_EQ(shown(), "");
        EXPECT_EQ(session.StoreNotice(), "");
        return;
    }
    EXPECT_NE(shown().find(c.says), std::string::npos) << shown();
    EXPECT_EQ(shown(), session.StoreNotice());
    session.Wait(15);
    // After the wait the text must be gone exactly when the notice is not a staying one: empty for
    // Damaged, still there for FolderInItsPlace.
    EXPECT_EQ(shown().empty(), !c.stays);
}

// The generator replaces the default numbering, giving names that end in /Damaged rather than /2.
INSTANTIATE_TEST_SUITE_P(Profiles, StoreNoticeTest, testing::ValuesIn(kStoreNotices),
                         [](const auto& param) { return std::string(param.param.name); });

class SessionOnFile : public testing_support::TempDirTest {};

TEST_F(SessionOnFile, RestartKeepsTheStoreAndMovesTheClock) {
    const fs::path dir = dir_;
    {
        SessionOptions options;
        options.storePath = (dir / "profile.db").string();
        Session session(std::move(options));
        session.Start();
        const engine::LocalDateTime before = session.device().now;
        session.world().store().SetInt("Gems", 33);  // written by the game, not flushed
        const uint64_t frames = session.totalFrames();
        session.Wait(1);
        session.Restart(3600);
        EXPECT_TRUE(session.started());
        EXPECT_EQ(session.world().store().GetInt("Gems"), 33);
        // The time was read before Wait(1), so an exact 3600 seconds also shows that waiting does
        // not move the device's clock; otherwise the difference would be 3601.
        EXPECT_EQ(session.device().now, before.AddSeconds(3600));
        // The total runs on across worlds: the frames up to the wait, 60 for the one second
        // waited, and those the new world has already counted from zero.
        EXPECT_EQ(session.totalFrames(), frames + 60 + session.world().clock().frameCount);
    }
    {
        // Quitting flushed the profile to its file.
        SessionOptions options;
        options.storePath = (dir / "profile.db").string();
        // The first session is gone by now, so the 33 can only come from the file. The store can
        // be read without starting the game.
        Session again(std::move(options));
        EXPECT_EQ(again.store().GetInt("Gems"), 33);
    }
}

// The window's start builds the game before it knows the window can open: what the game
// saved meanwhile (entering a level spends a life) reaches the file only once let go.
TEST_F(SessionOnFile, HeldSavesReachTheProfileOnlyWhenLetGo) {
    const std::string db = (dir_ / "profile.db").string();
    // This is a level from the default assets folder, which must therefore be present when the
    // test runs.
    const std::string level = ContentOptions::DefaultAssetsDir() + "/levels/1.txt";
    // Read from the file itself: a second session would share the game's class-wide state.
    auto lives = [&] { return engine::SqliteStore::Open(db)->GetInt(keys::kLifes); };
    {
        // This run creates the profile, and its end writes the starting number of lives, read
        // below as the baseline.
        SessionOptions options;
        options.storePath = db;
        Session session(std::move(options));
        session.Start();
    }
    const int full = lives();
    ASSERT_GT(full, 1);
    // The order matters: the run that never lets go comes first and must leave the file at full.
    // Had its save leaked, the second run would start one life lower and its store would show full
    // - 2.
    for (const bool letGo : {false, true}) {
        SessionOptions options;
        options.storePath = db;
        Session session(std::move(options));
        // Has to come before EnterLevel, which spends the life; a hold set later would not cover
        // that save.
        session.HoldSaves(true);
        session.EnterLevel(level, 1);
        EXPECT_EQ(session.store().GetInt(keys::kLifes), full - 1);
        EXPECT_EQ(lives(), full) << "a held save reached the file";
        if (letGo) {
            session.HoldSaves(false);
            // Read while the session is still alive, so it is HoldSaves(false) itself that writes,
            // not the session's end.
            EXPECT_EQ(lives(), full - 1) << "letting go did not save";
        }
    }
    // Two runs each spent a life, but only one is missing from the file: the first run's was
    // dropped with its session, the second's was kept.
    EXPECT_EQ(lives(), full - 1) << "the session ended while held saved, or the other did not";
}

TEST(SessionHost, TheGivenDeviceAndAudioServeEveryWorld) {
    SessionOptions options;
    auto device = std::make_unique<engine::FakeDevice>();
    auto audio = std::make_unique<engine::NullAudio>();
    // Ownership moves into the session through the options. These references remain usable because
    // the session keeps both objects through the restart.
    engine::FakeDevice& phone = *device;
    engine::NullAudio& speaker = *audio;
    options.device = std::move(device);
    options.audio = std::move(audio);
    Session session(std::move(options));
    const engine::LocalDateTime before = phone.now;
    session.world().device().OpenLink("first");
    session.world().audio().PlayOneShot("drop");
    session.Restart(60);
    session.world().device().OpenLink("second");
    session.world().audio().PlayOneShot("drop");
    // Both links in one list show that the world made by Restart uses the same device as the one
    // before it.
    EXPECT_EQ(phone.links, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(phone.now, before.AddSeconds(60));
    EXPECT_EQ(speaker.played.size(), 2u);
}

TEST(SessionHost, ADeviceThatIsNotScriptedRefusesTheScriptedOperations) {
    // Implements the plain Device interface with fixed answers and empty actions. Unlike
    // engine::FakeDevice, it has no clock to set and no record of requests to dump.
    class Desktop : public engine::Device {
      public:
        engine::LocalDateTime Now() const override { return {2026, 1, 1, 12, 0, 0}; }
        bool IsOnline() const override { return false; }
        void ScheduleNotification(const engine::Notification&) override {}
        void CancelAllNotifications() override {}
        void ShowMessage(const std::string&, const std::string&) override {}
        void ShowDialog(const std::string&, const std::string&, const std::string&,
                        const std::string&, std::function<void(bool)>) override {}
        void OpenLink(const std::string&) override {}
        void DownloadImage(const std::string&,
                           std::function<void(std::optional<std::string>)>) override {}
        void Quit() override {}
    };
    SessionOptions options;
    options.device = std::make_unique<Desktop>();
    Session session(std::move(options));
    // The world still gets its time from this device; what is refused below is setting or dumping
    // scripted state.
    EXPECT_EQ(session.world().device().Now().ToIso(), "2026-01-01T12:00:00");
    EXPECT_THROW(session.AdvanceClock(1), SessionError);
    EXPECT_THROW(session.SetOnline(true), SessionError);
    // Refused even for zero seconds, when the clock would not have to move.
    EXPECT_THROW(session.Restart(0), SessionError);
    EXPECT_THROW(session.Dump("device"), SessionError);
}

TEST(SessionRestart, RunsTheQuitHandlingOfTheGame) {
    Session session;
    session.Start();
    std::vector<std::string> seen;
    // The probe's calls outlive its world: copy them out when the world goes.
    class Recorder : public Probe {
      public:
        std::vector<std::string>* out = nullptr;

      protected:
        void OnDestroy() override { *out = calls; }
    };
    Recorder& r = session.world().CreateObject("App").AddComponent<Recorder>();
    // Must be set before the restart, because OnDestroy writes through the pointer unchecked. The
    // recorder goes with the old world during Restart, while seen still exists.
    r.out = &seen;
    session.Restart(0);
    // Quitting first pauses the game and then sends the quit, in that order, and both arrive
    // before the object is destroyed.
    EXPECT_EQ(seen, (std::vector<std::string>{"OnApplicationPause true", "OnApplicationQuit"}));
}

TEST(ComponentClassNameTest, IsTheClassNameWithoutNamespaces) {
    engine::World world;
    engine::GameObject& g = world.CreateObject("G");
    // Probe sits in an unnamed namespace inside bloom and Button in engine, so both kinds of
    // prefix have to go. What is left is the form Invoke takes after "@".
    EXPECT_EQ(ComponentClassName(g.AddComponent<Probe>()), "Probe");
    EXPECT_EQ(ComponentClassName(g.AddComponent<engine::Button>()), "Button");
}

}  // namespace
}  // namespace bloom
