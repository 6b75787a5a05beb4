/*
 * Covers the ad settings from raw text to the values in use. ReadRemoteSettings and SetRemoteValue
 * are tested alone, on text and on a single key. The client tests then put a RemoteSettings
 * component in a world, let it fetch from a source at the start and on its timer, and look at the
 * static RemoteData it fills. They keep apart two kinds of failure: a damaged answer puts the
 * defaults back, while no answer leaves the values as they were.
 */
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "ads/remote_settings.h"
#include "support/temp_dir.h"

namespace bloom {
namespace {

struct ReadingCase {
    const char* what;
    const char* text;
    RemoteValues expected;
    // Whether a problem is reported. That does not mean the values are thrown away: a bad key is
    // skipped and the good ones beside it still count.
    bool logged;
};

TEST(RemoteSettingsRead, TakesWhatItCanAndNamesTheRest) {
    const RemoteValues d;
    // The values stand in the same order as the keys of the first row below.
    RemoteValues all{false, false, true, 3, 2, 5};
    RemoteValues winOnly = d;
    winOnly.adsWinCounter = 4;
    RemoteValues failOff = d;
    failOff.isAds_FailEnabled = false;
    const ReadingCase cases[] = {
        {"every key",
         R"({"AdsLive": false, "Ads_At_LevelWin": false, "Ads_At_LevelFail": true,
             "Ad_LevelWin_Counter": 3, "Ad_LevelFail_Counter": 2, "Ad_StartLevel": 5})",
         all, false},
        {"keys left out keep their defaults", R"({"Ad_LevelWin_Counter": 4})", winOnly, false},
        {"unknown keys are someone else's", R"({"Theme": "winter", "AdsLive": true})", d, false},
        {"empty object", "{}", d, false},
        {"damaged text", R"({"AdsLive": fal)", d, true},
        {"not an object", "[1, 2, 3]", d, true},
        {"empty text", "", d, true},
        {"a switch given as text", R"({"AdsLive": "false", "Ads_At_LevelFail": false})", failOff,
         true},
        {"a counter given as text", R"({"Ad_LevelWin_Counter": "4"})", d, true},
        {"a fractional counter", R"({"Ad_LevelWin_Counter": 2.5})", d, true},
        {"a negative counter", R"({"Ad_LevelWin_Counter": -2, "Ad_LevelFail_Counter": 4})",
         [] {
             // Starts from the defaults, so the rejected win counter keeps its default while the
             // fail counter from the same text is taken.
             RemoteValues v;
             v.adsFailCounter = 4;
             return v;
         }(),
         true},
        {"a zero counter", R"({"Ad_LevelFail_Counter": 0})", d, true},
        {"a start level past int", R"({"Ad_StartLevel": 99999999999})", d, true},
        {"a number for a switch", R"({"Ads_At_LevelWin": 0})", d, true},
    };
    for (const ReadingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The empty, damaged and non-object rows come back as plain defaults with a problem, so a
        // caller gets usable values whatever the text.
        const RemoteReading r = ReadRemoteSettings(c.text);
        EXPECT_EQ(r.values, c.expected);
        EXPECT_EQ(!r.problem.empty(), c.logged) << r.problem;
        // The problem has to fit on one log line, even if the text it describes does not.
        EXPECT_EQ(r.problem.find('\n'), std::string::npos);
    }
}

TEST(RemoteSettingsRead, ProblemNamesTheKeyItCouldNotUse) {
    const RemoteReading r = ReadRemoteSettings(R"({"Ad_LevelWin_Counter": -2})");
    EXPECT_NE(r.problem.find("Ad_LevelWin_Counter"), std::string::npos) << r.problem;
}

TEST(RemoteSettingsValue, SetsOneValueFromText) {
    RemoteValues v;
    EXPECT_TRUE(SetRemoteValue(v, "AdsLive", "false"));
    EXPECT_FALSE(v.isAdsEnabled);
    EXPECT_TRUE(SetRemoteValue(v, "Ad_StartLevel", "7"));
    EXPECT_EQ(v.adsStartlevel, 7);
    // Taken after the two changes that succeed, so the comparison at the end catches a refused
    // call that still altered something.
    const RemoteValues before = v;
    // Each pair breaks one rule: a switch takes no other word, a start level may not be negative,
    // a counter must be at least 1, nothing may follow the number, and the key must be known.
    for (auto [key, text] : {std::pair{"AdsLive", "yes"},
                             {"Ad_StartLevel", "-1"},
                             {"Ad_LevelWin_Counter", "0"},
                             {"Ad_LevelWin_Counter", "3x"},
                             {"Unknown", "1"}}) {
        EXPECT_FALSE(SetRemoteValue(v, key, text)) << key << " " << text;
    }
    EXPECT_EQ(v, before);
}

// A source that answers from Poll, as one on the network would.
class LaterSource : public SettingsSource {
  public:
    // The queue is borrowed: the test owns it, may add answers later, and must keep it alive as
    // long as the source.
    explicit LaterSource(std::deque<std::string>* answers) : answers_(answers) {}
    // Only stores the callback, so nothing is delivered until Poll.
    void Fetch(Delivery done) override { waiting_.push_back(std::move(done)); }
    void Poll() override {
        // Each waiting request uses up one answer, oldest first. With the queue empty the delivery
        // gets an empty optional, which stands for no answer and not for an empty text. A delivery
        // must not call Fetch from here, as that would grow the list being walked.
        for (Delivery& d : waiting_) {
            std::optional<std::string> text;
            if (!answers_->empty()) {
                text = answers_->front();
                answers_->pop_front();
            }
            d(text);
        }
        waiting_.clear();
    }
    std::string Name() const override { return "later"; }

  private:
    std::deque<std::string>* answers_;
    std::vector<Delivery> waiting_;
};

class RemoteSettingsClient : public testing_support::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // RemoteData is static and outlives a test, so it is reset on both sides: before, against
        // leftovers from other tests, and after, to leave none.
        RemoteData::ResetToDefaults();
    }
    void TearDown() override {
        RemoteData::ResetToDefaults();
        TempDirTest::TearDown();
    }

    // The log and the source are set before the first step, because the client makes its first
    // fetch when it starts. A null source is allowed.
    RemoteSettings& MakeClient(std::unique_ptr<SettingsSource> source) {
        auto& client = world.CreateObject("RemoteSettings").AddComponent<RemoteSettings>();
        client.log = [this](const std::string& line) { logged.push_back(line); };
        client.SetSource(std::move(source));
        return client;
    }

    engine::World world;
    std::vector<std::string> logged;
};

TEST_F(RemoteSettingsClient, FileIsReadAtStartAndAgainEveryTenMinutes) {
    const std::string path = Write("settings.json", R"({"Ad_LevelWin_Counter": 3})");
    RemoteSettings& client = MakeClient(std::make_unique<FileSettingsSource>(path));
    world.Step();
    EXPECT_EQ(RemoteData::adsWinCounter, 3);
    EXPECT_EQ(client.fetches(), 1);

    Write("settings.json", R"({"Ad_LevelWin_Counter": 5, "AdsLive": false})");
    // Paused: the refresh still comes on time.
    world.clock().timeScale = 0;
    // One second short of the refresh, so the rewritten file must not have been noticed yet; the
    // next two seconds carry the clock past it.
    world.StepSeconds(RemoteSettings::kRefreshSeconds - 1);
    EXPECT_EQ(RemoteData::adsWinCounter, 3);
    world.StepSeconds(2);
    EXPECT_EQ(client.fetches(), 2);
    EXPECT_EQ(RemoteData::adsWinCounter, 5);
    EXPECT_FALSE(RemoteData::isAdsEnabled);
    EXPECT_TRUE(logged.empty());
}

TEST_F(RemoteSettingsClient, DamagedFileLeavesDefaultsAndOneLogLine) {
    const std::string path = Write("settings.json", R"({"Ad_LevelWin_Counter": 3})");
    MakeClient(std::make_unique<FileSettingsSource>(path));
    world.Step();
    ASSERT_EQ(RemoteData::adsWinCounter, 3);

    // The counter of 4 stands before the damage and is still not used: text that does not parse as
    // a whole gives no values at all.
    Write("settings.json", "{\"Ad_LevelWin_Counter\": 4,");
    world.StepSeconds(RemoteSettings::kRefreshSeconds + 1);
    // The 3 from the earlier good read is gone too; a damaged answer resets to the defaults.
    EXPECT_EQ(RemoteData::Current(), RemoteValues{});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("settings.json"), std::string::npos) << logged[0];
}

TEST_F(RemoteSettingsClient, UnreachableSourceKeepsTheValuesInUse) {
    const std::string path = Write("settings.json", R"({"Ad_StartLevel": 6})");
    MakeClient(std::make_unique<FileSettingsSource>(path));
    world.Step();
    // With the file gone there is no answer at all, so the 6 stays in use, and the failure is
    // logged once.
    std::filesystem::remove(path);
    world.StepSeconds(RemoteSettings::kRefreshSeconds + 1);
    EXPECT_EQ(RemoteData::adsStartlevel, 6);
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(RemoteSettingsClient, LateAnswersArriveWhenPolled) {
    std::deque<std::string> answers{R"({"Ad_LevelFail_Counter": 2})"};
    RemoteSettings& client = MakeClient(std::make_unique<LaterSource>(&answers));
    world.Step();  // Start asks, Update polls
    EXPECT_EQ(RemoteData::adsFailCounter, 2);
    answers.push_back(R"({"Ad_LevelFail_Counter": 4})");
    // Only asks. The 2 holds until the next step polls the source and delivers the 4.
    client.Refresh();
    EXPECT_EQ(RemoteData::adsFailCounter, 2);
    world.Step();
    EXPECT_EQ(RemoteData::adsFailCounter, 4);
}

TEST_F(RemoteSettingsClient, WithoutASourceTheDefaultsHold) {
    RemoteData::adsStartlevel = 9;  // left by an earlier delivery
    RemoteSettings& client = MakeClient(nullptr);
    world.StepSeconds(RemoteSettings::kRefreshSeconds * 2 + 1);
    // One at the start and one at each of the two refreshes: the count goes up even when there is
    // no source to ask.
    EXPECT_EQ(client.fetches(), 3);
    // No client call puts the defaults back by itself, so a value set earlier stays.
    EXPECT_EQ(RemoteData::adsStartlevel, 9);
    EXPECT_TRUE(logged.empty());
}

}  // namespace
}  // namespace bloom
