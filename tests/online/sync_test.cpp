// The game's side of the profile sync: what the login upload and its batches send, and what
// the merge takes from the online profile.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "online/online_service.h"
#include "online/sign_in_dialog.h"
#include "online/social_controller.h"
#include "online/user_updated_data.h"
#include "profile/game_log.h"
#include "profile/init_script.h"

namespace bloom {
namespace {

/// Records what the facade hands on, as "Key=value" and "level:score:stars".
class RecordingService : public OnlineService {
  public:
    void SendValue(const std::string& key, const std::string& value) override {
        sent.push_back(key + "=" + value);
    }
    // The last argument is left out of the record, so these tests say nothing about it.
    void SendLevel(int level, int score, int stars, bool) override {
        sent.push_back(std::to_string(level) + ":" + std::to_string(score) + ":" +
                       std::to_string(stars));
    }
    void SendInvites(const std::vector<std::string>&) override {}
    void Login() override {}
    void Logout() override {}
    void RunStep(const std::string&) override {}
    void StopStep(const std::string&) override {}
    bool StepRunning(const std::string&) const override { return false; }
    void LoadLeaderboard(int) override {}
    void LoadInvitable() override {}
    // Reports a login from the start, so that uploads are not held back for want of one.
    bool loggedIn() const override { return true; }
    void SetAvatar(int) override {}
    void Update() override {}
    bool Idle() const override { return true; }

    std::vector<std::string> sent;
};

class SyncWorld {
  public:
    explicit SyncWorld(int unlocked, int onFirstLogin = 0) {
        // The log outlives a single world. Without this, Logged could find a line written by an
        // earlier test or case.
        GameLog::Clear();
        // The store is filled before InitScript is created, so that the profile starts from these
        // values.
        engine::Store& s = world.store();
        s.SetInt("Lauched", 1);
        s.SetInt("CurrentUnlockedLevel", unlocked);
        s.SetInt("OnfirstLogin", onFirstLogin);
        s.SetInt("Gems", 20);
        s.SetInt("Tickets", 2);
        s.SetInt("Lifes", 5);
        // A result for the unlocked level too: the upload must leave it out below 100.
        for (int level = 1; level <= unlocked; ++level) {
            // Results follow from the level number, which lets Levels work out the same ones:
            // level 7 has score 70 and 3 stars, level 8 has score 80 and none.
            s.SetInt("Score" + std::to_string(level), level * 10);
            s.SetInt(keys::LevelStarsKey(level), level % 4);
        }
        world.CreateObject("InitScript").AddComponent<InitScript>();
        InstallOnline(world, &service, nullptr);
        sync = UserUpdatedData::Instance;
    }
    engine::World world;
    RecordingService service;
    UserUpdatedData* sync = nullptr;
    engine::Store& store() { return world.store(); }
};

// Both ends are included. A range that ends before it starts, such as 1 to 0, gives an empty list
// and stands for nothing sent.
std::vector<std::string> Levels(int from, int to) {
    std::vector<std::string> out;
    for (int l = from; l <= to; ++l)
        out.push_back(std::to_string(l) + ":" + std::to_string(l * 10) + ":" +
                      std::to_string(l % 4));
    return out;
}

bool Logged(const std::string& part) {
    for (const std::string& line : GameLog::Recent())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

TEST(LoginUpload, LevelsBelowTheUnlockedOneInBatchesThenTheSnapshot) {
    struct Case {
        int unlocked;
        int lastSent;
    };
    // With 37 unlocked, levels 1 to 36 go out; with 250 the first batch stops at 100. With exactly
    // 100 the unlocked level is sent as well, and with 1 there is nothing below it to send.
    for (const Case c : {Case{37, 36}, Case{250, 100}, Case{100, 100}, Case{1, 0}}) {
        SyncWorld w(c.unlocked);
        w.store().SetInt("Bomb", 4);
        w.sync->UpdateDataOnFbLogin();
        std::vector<std::string> expected = Levels(1, c.lastSent);
        // The whole list is compared, so the order counts too: levels first, then boosts, Gems,
        // Lifes, Tickets and finally the unlocked level. The 4 stored as Bomb goes out as Boost_3.
        for (const char* boost : {"Boost_3=4", "Boost_5=0", "Boost_0=0", "Boost_6=0", "Boost_2=0",
                                  "Boost_4=0", "Boost_1=0", "Gems_=20", "Lifes_=5", "Tickets_=2"})
            expected.push_back(boost);
        expected.push_back("UserLevels_=" + std::to_string(c.unlocked));
        EXPECT_EQ(w.service.sent, expected) << "unlocked " << c.unlocked;
        EXPECT_FALSE(w.sync->dataUpdated);
    }
}

TEST(LoginUpload, FurtherBatchesFollowTheServicesAnswer) {
    struct Case {
        int unlocked, answer, from, to;
    };
    // After 100 come levels 101 to 200, and after 200 the rest up to 249, one below the unlocked
    // level. An answer of 150 is not the end of a batch, 300 and the 100 for 37 lie beyond the
    // player's levels, and 0 starts nothing.
    const Case cases[] = {
        {250, 100, 101, 200}, {250, 200, 201, 249}, {250, 150, 1, 0},
        {250, 300, 1, 0},     {37, 100, 1, 0},      {250, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SyncWorld w(c.unlocked);
        w.sync->SendSplitData(c.answer);
        EXPECT_EQ(w.service.sent, Levels(c.from, c.to)) << c.unlocked << " after " << c.answer;
    }
}

TEST(FirstLoginMerge, TakesTheOnlineValuesThatPassTheServicesChecks) {
    SyncWorld w(5);
    // Values are checked one by one, so a bad one is dropped without stopping the others. Gems is
    // empty, Tickets has letters after its digits and must not be read as 12, and Lifes is too
    // large; all three keep what the device had.
    w.sync->GetBoosterdataFromServer({{"Boost_3", "4"},
                                      {"Gems_", ""},
                                      {"Tickets_", "12abc"},
                                      {"Lifes_", "99999999"},
                                      {"UserLevels_", "9"}},
                                     {{"level_Reward", "1200,"}}, {});
    EXPECT_EQ(w.store().GetInt("Bomb"), 4);
    EXPECT_EQ(w.store().GetInt("Gems"), 20);
    EXPECT_EQ(w.store().GetInt("Tickets"), 2);
    EXPECT_EQ(w.store().GetInt("Lifes"), 5);
    EXPECT_EQ(InitScript::Lifes, 5);
    EXPECT_EQ(w.store().GetInt("CurrentUnlockedLevel"), 9);
    EXPECT_EQ(w.sync->UserMaxLevel, 9);
    EXPECT_EQ(w.store().GetInt("LevelReward15_1"), 1);
    EXPECT_EQ(w.store().GetInt("LevelReward15_2"), 2);
    EXPECT_TRUE(Logged("Tickets_ is not a number"));
    EXPECT_TRUE(Logged("Lifes_ is above the maximum"));

    // A second merge in the same world still takes values. Accepted ones must reach both the store
    // and the static fields of InitScript.
    w.sync->GetBoosterdataFromServer({{"Gems_", "7"}, {"Lifes_", "3"}}, {}, {});
    EXPECT_EQ(w.store().GetInt("Gems"), 7);
    EXPECT_EQ(InitScript::Gems, 7);
    EXPECT_EQ(InitScript::Lifes, 3);
}

TEST(FirstLoginMerge, ADeviceAlreadyLoggedInKeepsItsOwnValues) {
    SyncWorld w(12, /*onFirstLogin=*/1);
    w.sync->GetBoosterdataFromServer({{"UserLevels_", "80"}, {"Gems_", "500"}}, {}, {});
    // The online level is still noted in UserMaxLevel, but the unlocked level and the Gems in the
    // store stay as they were.
    EXPECT_EQ(w.sync->UserMaxLevel, 80);
    EXPECT_EQ(w.store().GetInt("CurrentUnlockedLevel"), 12);
    EXPECT_EQ(w.store().GetInt("Gems"), 20);
}

TEST(FirstLoginMerge, LevelResultsReplaceTheDevicesUnlessAbsurd) {
    SyncWorld w(5);
    // Stars come first, then scores, as pairs of level and value. Five stars for level 2 are
    // refused, so its 2 stars stay, yet its score of 900 is taken.
    w.sync->GetLeveldataFromServer({{1, 3}, {2, 5}, {3, 0}}, {{1, 5}, {2, 900}, {4000, 10}});
    EXPECT_EQ(w.store().GetInt(keys::LevelStarsKey(1)), 3);
    EXPECT_EQ(w.store().GetInt("Score1"), 5);  // lower than the device's: still taken
    EXPECT_EQ(w.store().GetInt(keys::LevelStarsKey(2)), 2);
    EXPECT_EQ(w.store().GetInt("Score2"), 900);
    // Zero is a valid result and replaces the 3 stars the device had for level 3.
    EXPECT_EQ(w.store().GetInt(keys::LevelStarsKey(3)), 0);
    // A level number as high as 4000 must not leave a key behind in the store.
    EXPECT_FALSE(w.store().HasKey("Score4000"));
    EXPECT_TRUE(Logged("stars of level 2"));
}

}  // namespace
}  // namespace bloom
