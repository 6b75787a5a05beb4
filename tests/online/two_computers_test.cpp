// End to end on loopback: the game on two computers (two profile stores) and
// bloomchain-server on a throwaway PostgreSQL.

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "cli/scenario_runner.h"
#include "online/friends_on_map.h"
#include "online/http_online_service.h"
#include "online/invite_panel.h"
#include "online/sign_in_dialog.h"
#include "online/social_controller.h"
#include "profile/game_log.h"
#include "profile/game_total_levels.h"
#include "profile/levels_map.h"
#include "profile/map_level.h"
#include "session/session.h"
#include "support/service_process.h"
#include "support/temp_dir.h"

namespace bloom::test {
namespace {

using nlohmann::json;

// Three moves of three pieces: the score level is won with 90 points and two stars.
constexpr const char* kWinScoreLevel = R"(
pieces
1 2 3 1 2
2 3 1 2 3
3 1 2 3 1
1 2 3 1 2
0 0 0 3 1
chain 0,4 1,4 2,4
settle
pieces
1 2 3 1 2
2 3 1 2 3
3 1 2 3 1
1 2 3 1 2
0 0 0 3 1
chain 0,4 1,4 2,4
settle
pieces
1 2 3 1 2
2 3 1 2 3
3 1 2 3 1
1 2 3 1 2
0 0 0 3 1
chain 0,4 1,4 2,4
wait 9
require state == Win
)";

// The win, then back to the map, whose refresh moves the marker to the level it opened.
std::string WinLevel(int n) {
    // The script in the middle stops at state == Win, before the popup is up. The until line
    // therefore waits for MenuComplete to be the only popup, so that the click on Next has
    // something to hit. The caller gets 90 points and two stars on level n, whatever n is.
    return "level rules_score.txt " + std::to_string(n) + "\n" + kWinScoreLevel +
           "until popups == [\"MenuComplete\"]\nclick CanvasGlobal/MenuComplete/Image/Next\n";
}

// Each test gets a database and a service of its own, and makes its computers as Session objects
// that have only the service in common. A store name stands for one computer: closing a session
// and opening another with the same name is that computer restarted, while a different name is a
// second machine.
class TwoComputers : public testing_support::TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        db_ = std::make_unique<TestDatabase>();
        // The database must exist first, because the service is started with its URL. The limit of
        // 60 levels is what makes 61 unlocked levels mean "all won" in the friends test, and the
        // access log supplies the request lines that the sign-in order test searches.
        service_ = std::make_unique<ServiceProcess>(
            db_->url(), std::vector<std::string>{"--levels", "60", "--access-log"});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // service that did not come up.
        ASSERT_TRUE(service_->Start());
    }

    // An empty store name is passed on as an empty path, not as a file in the temp directory; the
    // tests that do this open their computer only once. An empty url means this test's own
    // service, and the test with the service down passes another address.
    std::unique_ptr<Session> Computer(const std::string& store, std::string url = {}) {
        SessionOptions options;
        options.storePath = store.empty() ? std::string() : (dir_ / store).string();
        options.serverUrl = url.empty() ? service_->url() : url;
        return std::make_unique<Session>(std::move(options));
    }

    /// Runs scenario commands on a computer; returns what its dumps printed.
    std::vector<json> Run(Session& computer, const std::string& text) {
        auto parsed =
            scenario::Parse(text, std::string(BLOOM_SOURCE_DIR) + "/tests/scenarios/levels");
        // ADD_FAILURE is used because the ASSERT macros cannot return from a function that has a
        // result. After a parse error the list is empty, so a caller's .at(0) throws and the test
        // ends there instead of reading a dump that does not exist.
        if (auto* error = std::get_if<scenario::ParseError>(&parsed)) {
            ADD_FAILURE() << "line " << error->line << ": " << error->message;
            return {};
        }
        std::ostringstream out;
        scenario::Runner runner(computer, out);
        // A command that fails marks the test as failed but does not discard the output: dumps
        // printed before it are still parsed and returned.
        if (auto failure = runner.Run(std::get<scenario::Script>(parsed)))
            ADD_FAILURE() << "line " << failure->line << ": " << failure->message;
        // Each output line is parsed as one whole JSON document, so the dumps come back in the
        // order of the dump commands in the script. A line that is not JSON throws.
        std::vector<json> dumps;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) dumps.push_back(json::parse(line));
        return dumps;
    }

    // A missing key gives -1, which keeps it apart from a stored 0. An expectation such as
    // OnfirstLogin == 0 therefore also demands that the key is present.
    static int StoreInt(const json& store, const std::string& key) {
        return store.contains(key) ? store[key]["value"].get<int>() : -1;
    }

    // Members are destroyed in reverse order, so the service goes before the database it was
    // started on. Swapping these two declarations would take the database away first.
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ServiceProcess> service_;
};

// Progress travels A to service, service to B, B to service, and back to A. The blocks matter:
// each session is closed before the next one opens, and A's second session must find a.db as the
// first one left it.
TEST_F(TwoComputers, SameProgressOnBothAndTheLeaderboardFollows) {
    // Computer A: two levels from earlier days, a third won now, then a new account.
    json storeA;
    {
        auto a = Computer("a.db");
        // The store lines come before start, so the game starts up on a profile that has already
        // been played. Levels 1 and 2 exist only as stored values; level 3 is really played, which
        // gives the 90 points and two stars expected from the service below.
        Run(*a,
            "store Lauched int 1\nstore Lifes int 5\nstore Gems int 35\nstore Tickets int 4\n"
            "store CurrentUnlockedLevel int 4\nstore Bomb int 2\n"
            "store Level.001.StarsCount int 1\nstore Score1 int 40\n"
            "store Level.002.StarsCount int 3\nstore Score2 int 700\n"
            "start\n" +
                WinLevel(3) +
                "invoke SocialController LoginToFacebook\n"
                "account signup alice password1\nsync\n");
        // The session is still running, so this short script simply continues where the last one
        // ended. The copy of the store outlives the session and is what B is compared with.
        storeA = Run(*a, "dump store").at(0);
        EXPECT_EQ(StoreInt(storeA, "OnfirstLogin"), 1);
    }
    // A plain client beside the game shows what the service holds, independent of what either game
    // believes. SignIn with only a name works on accounts made with password1, so the helper's
    // default password has to stay the same as the scripts'.
    ServiceClient direct(service_->port());
    ASSERT_EQ(direct.SignIn("alice").status, 200);
    json levels = direct.Get("/levels").body;
    EXPECT_EQ(levels["scores"], (json{{"1", 40}, {"2", 700}, {"3", 90}}));
    EXPECT_EQ(levels["stars"], (json{{"1", 1}, {"2", 3}, {"3", 2}}));

    // Computer B: a fresh profile signs in and takes A's progress, never the other way.
    {
        auto b = Computer("b.db");
        // The fresh balance has to differ from A's. If both were equal, the comparison after the
        // sign-in would pass even when nothing had been transferred.
        json fresh = Run(*b, "start\ndump store").at(0);
        ASSERT_NE(StoreInt(fresh, "Gems"), StoreInt(storeA, "Gems"));
        json storeB = Run(*b,
                          "invoke SocialController LoginToFacebook\n"
                          "account signin alice password1\nsync\ndump store")
                          .at(0);
        for (const char* key : {"Gems", "Tickets", "Lifes", "Bomb", "CurrentUnlockedLevel",
                                "Level.001.StarsCount", "Score1", "Score2", "Score3"})
            EXPECT_EQ(StoreInt(storeB, key), StoreInt(storeA, key)) << key;
        // The service returns booster amounts as strings, hence to_string. Checking the service
        // again after B's sign-in shows that B's starting balance did not replace A's.
        EXPECT_EQ(direct.Get("/profile").body["boosters"]["Gems_"],
                  std::to_string(StoreInt(storeA, "Gems")));

        // B wins level 1 better than A did.
        Run(*b, WinLevel(1) + "sync\n");
    }
    // Level 1 was worth 40 on A and the scripted win gives 90, so the higher score must have
    // replaced the lower one.
    EXPECT_EQ(direct.Get("/levels").body["scores"]["1"], 90);

    // A, back on its own profile, sees the new best score on the leaderboard.
    {
        // The same store name brings back computer A, whose own Score1 was 40 when it closed. The
        // 90 on the leaderboard can only have come through the service from B.
        auto a = Computer("a.db");
        json online = Run(*a,
                          "start\ninvoke SocialController LoginToFacebook\n"
                          "account signin alice password1\n"
                          "invoke SocialController LoadLeaderboard 1\nsync\ndump online")
                          .at(0);
        // The size is asserted before element 0 is read. Alice is the only account in this
        // database, so one row is expected.
        ASSERT_EQ(online["leaderboard"].size(), 1u);
        EXPECT_EQ(online["leaderboard"][0]["name"], "alice");
        EXPECT_EQ(online["leaderboard"][0]["score"], 90);
        EXPECT_TRUE(online["loggedIn"]);
    }
}

// The profile is filled, uploaded by the sign-up, then wiped by FBLogout. Music is switched off
// after the sign-up so that its 0 can be told from a new profile's setting.
TEST_F(TwoComputers, SignOutWipesTheProfileButKeepsTheSoundSettings) {
    auto b = Computer("");
    json store = Run(*b,
                     "store Lauched int 1\nstore Gems int 50\nstore Score1 int 300\n"
                     "store CurrentUnlockedLevel int 2\nstart\n"
                     "invoke SocialController LoginToFacebook\n"
                     "account signup bob password1\nsync\nstore Music int 0\n"
                     "invoke SocialController FBLogout\nwait 1\ndump store")
                     .at(0);
    EXPECT_EQ(StoreInt(store, "Music"), 0);
    EXPECT_EQ(StoreInt(store, "Sound"), 1);
    // 50 gems fall back to 20, the balance a new profile has, and the unlocked level from 2 to 1.
    // Score1 has to be gone altogether, not set to 0.
    EXPECT_EQ(StoreInt(store, "Gems"), 20);
    EXPECT_EQ(StoreInt(store, "CurrentUnlockedLevel"), 1);
    EXPECT_EQ(StoreInt(store, "OnfirstLogin"), 0);
    EXPECT_FALSE(store.contains("Score1"));
    // The online profile keeps what was uploaded.
    ServiceClient direct(service_->port());
    ASSERT_EQ(direct.SignIn("bob").status, 200);
    // The wipe is local. If the new balance of 20 had been sent up during the sign-out, it would
    // show here in place of 50.
    EXPECT_EQ(direct.Get("/profile").body["boosters"]["Gems_"], "50");
}

TEST_F(TwoComputers, TheGamePlaysOnWhenTheServiceIsDown) {
    // The port object is declared before the session, so it is destroyed after it and the address
    // stays reserved by it for the whole test. The fixture's service runs as well, but this
    // computer is not given its URL.
    DeadPort unreachable;
    auto c = Computer("", unreachable.url());
    std::vector<json> dumps = Run(*c,
                                  "start\ninvoke SocialController LoginToFacebook\n"
                                  "account signin carol password1\nwait 1\n" +
                                      WinLevel(1) + "dump device\ndump store");
    // The device dump is element 0 and the store dump element 1, following the script.
    ASSERT_EQ(dumps.size(), 2u);
    // The dump is flattened to text, so the message is found wherever it sits in the device's
    // JSON. The win after it shows that the failed login did not block play: Score1 is 90 while
    // OnfirstLogin is still 0.
    EXPECT_NE(dumps[0].dump().find("Failed to Connect"), std::string::npos) << dumps[0];
    EXPECT_EQ(StoreInt(dumps[1], "OnfirstLogin"), 0);
    EXPECT_EQ(StoreInt(dumps[1], "Score1"), 90);
}

// Everything the game logged, as one text.
std::string GameLogText() {
    // The newline after each line keeps a search from matching text that runs from the end of one
    // entry into the next.
    std::string text;
    for (const std::string& line : GameLog::Recent()) text += line + "\n";
    return text;
}

// This test calls the session directly instead of running a script, because it has to act at one
// moment: after the login has begun and before the online profile has arrived.
TEST_F(TwoComputers, AFirstSignInReadsTheOnlineProfileBeforeAnythingGoesUp) {
    ServiceClient owner(service_->port());
    // The password is an unusual one on purpose, since both logs are searched for it at the end
    // and a common word might turn up by chance.
    ASSERT_EQ(owner.SignUp("erin", "s3cret-words").status, 201);
    ASSERT_EQ(owner.Post("/profile", {{"values", {{"Gems_", "999"}, {"UserLevels_", "3"}}}}).status,
              200);
    ASSERT_EQ(
        owner.Post("/levels", {{"results", {{{"level", 1}, {"score", 500}, {"stars", 3}}}}}).status,
        200);

    auto c = Computer("");
    c->Start();
    c->Invoke("SocialController", "LoginToFacebook", {});
    ASSERT_TRUE(SignInDialog::Instance && SignInDialog::Instance->isOpen());
    SignInDialog::Instance->Confirm("erin", "s3cret-words", false);
    // The fresh computer reports a gem balance while the login is under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The world is stepped by hand and the loop stops at the first frame on which the login is in
    // progress, which is the window the next call needs. The deadline of ten seconds turns a login
    // that never begins into a failed assertion rather than a hang.
    while (!SocialController::Instance->loginInProgress() &&
           std::chrono::steady_clock::now() < deadline) {
        c->world().Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(SocialController::Instance->loginInProgress());
    // 20 is the outdated local balance. If it went up before the profile was read, the 999 gems
    // online would be lost.
    SocialController::SendUserBoostDataInGame("Gems_", "20");
    c->Sync();
    EXPECT_EQ(c->store().GetInt("Gems"), 999);
    EXPECT_EQ(c->store().GetInt("Score1"), 500);
    EXPECT_EQ(owner.Get("/profile").body["boosters"]["Gems_"], "999");

    // Both reads come before the first upload.
    const std::string log = service_->Log();
    // The search starts at the first POST /sessions so that the owner's own POST /profile, sent
    // while setting up, is not taken for the game's. If there is no such line, the inner find
    // gives npos, the outer one then does too, and the assertion below fails.
    const std::size_t firstUpload = log.find("POST /profile 200", log.find("POST /sessions"));
    ASSERT_NE(firstUpload, std::string::npos) << log;
    // find returns the first match, so the owner's later GET /profile does not disturb the order.
    // A read that is missing altogether gives npos, the largest size_t, and fails the comparison
    // as well.
    EXPECT_LT(log.find("GET /profile 200"), firstUpload) << log;
    EXPECT_LT(log.find("GET /levels 200"), firstUpload) << log;

    // Neither the service nor the game wrote the password or a token anywhere.
    for (const std::string& secret : {std::string("s3cret-words"), owner.token}) {
        EXPECT_EQ(log.find(secret), std::string::npos);
        EXPECT_EQ(GameLogText().find(secret), std::string::npos);
    }
    // The test knows the owner's token but not the one the game was given. Looking for the word
    // that introduces a token in the Authorization header covers that one too.
    EXPECT_EQ(log.find("Bearer"), std::string::npos);
}

TEST_F(TwoComputers, FriendsStandOnTheMapAtTheirUnlockedLevel) {
    ServiceClient paul(service_->port()), olga(service_->port()), me(service_->port());
    ASSERT_EQ(me.SignUp("lena").status, 201);
    // A friendship needs a request from both sides: each pal asks for lena here, and lena asks for
    // both of them after the loop.
    for (ServiceClient* pal : {&paul, &olga}) {
        ASSERT_EQ(pal->SignUp(pal == &paul ? "paul" : "olga").status, 201);
        pal->Post("/friends/requests", {{"names", {"lena"}}});
    }
    me.Post("/friends/requests", {{"names", {"paul", "olga"}}});
    paul.Put("/account/avatar", {{"avatar", 5}});
    paul.Post("/profile", {{"values", {{"UserLevels_", "3"}}}});
    // Every level of the set won: the friend stands at the last one.
    olga.Post("/profile", {{"values", {{"UserLevels_", "61"}}}});

    auto c = Computer("");
    json online = Run(*c,
                      "start\ninvoke SocialController LoginToFacebook\n"
                      "account signin lena password1\nsync\ndump online")
                      .at(0);
    // 61 unlocked levels is one past the 60 the service was started with, and there is no button
    // to stand on there. The expected place is taken from the game's own level count.
    const int last = GameTotalLevels::totalLevelsNum;
    // Comparing whole arrays also checks the order: olga comes before paul although paul signed up
    // first. The code below relies on this when it takes element 1 as paul's marker.
    EXPECT_EQ(online["mapAvatars"],
              (json{{{"name", "olga"}, {"level", last}}, {{"name", "paul"}, {"level", 3}}}));
    SocialController* social = SocialController::Instance;
    ASSERT_EQ(social->mapAvatars.size(), 2u);
    engine::GameObject& avatar = *social->mapAvatars[1].avatar;
    EXPECT_EQ(avatar.GetComponent<AvatarManager>()->icon->sprite, "avatar_5");
    EXPECT_EQ(avatar.GetComponent<AvatarManager>()->playerLevel->text, "3");
    EXPECT_EQ(avatar.GetComponent<FriendAvatar>()->txtName->text, "paul");
    // Only x and y are compared, so a marker drawn at another depth still counts. The tolerance of
    // 2.5 lets it stand beside the button rather than exactly on it.
    const engine::Vec3 button = LevelsMap::GetLevel(3)->transform().position();
    const engine::Vec3 at = avatar.transform().position();
    EXPECT_LT(engine::Distance(engine::Vec2{at.x, at.y}, engine::Vec2{button.x, button.y}), 2.5f);
    ASSERT_TRUE(LoadFriendAvatar::Instance);
    EXPECT_TRUE(LoadFriendAvatar::Instance->userImageObj->activeSelf());

    // Signing out takes them off the map, and the player's own picture too.
    online = Run(*c, "invoke SocialController FBLogout\nwait 1\ndump online").at(0);
    EXPECT_EQ(online["mapAvatars"], json::array());
    // The picture may be gone in three ways: no instance, no image object, or an inactive one. The
    // tests run in that order so that nothing null is dereferenced.
    EXPECT_FALSE(LoadFriendAvatar::Instance && LoadFriendAvatar::Instance->userImageObj &&
                 LoadFriendAvatar::Instance->userImageObj->activeSelf());
}

// The sign-up is done the way a player does it, with clicks and keys on the dialog, and is then
// checked through a separate client.
TEST_F(TwoComputers, TheLoginButtonOpensOurSignInDialog) {
    auto c = Computer("");
    c->SetOnline(true);
    c->Start();
    c->Invoke("SocialController", "FB_LoginClick", {});
    const std::string dialog = "CanvasGlobal/SignIn/Image/";
    ASSERT_TRUE(SignInDialog::Instance && SignInDialog::Instance->isOpen());

    // Nothing typed: the dialog stays and says why.
    c->Click(dialog + "SignUpButton");
    ASSERT_TRUE(SignInDialog::Instance->isOpen());
    EXPECT_EQ(c->world().Find(dialog + "Message")->GetComponent<engine::Text>()->text,
              "Enter your player name and password");

    // The name field has the keyboard first; a click on the password field takes it.
    engine::Input& keys = c->world().input();
    // QueueText only queues the letters and Step delivers them. Without a step before the click,
    // "nina" would still be waiting when the focus moves to the password field.
    keys.QueueText("nina");
    c->world().Step();
    c->Click(dialog + "Password");
    keys.QueueText("pass");
    c->world().Step();
    // "pass" loses its last letter and becomes "pas"; "sword1" then completes "password1". The
    // final newline does not end up in the field's text.
    c->PressKey(engine::Key::Backspace);
    keys.QueueText("sword1\n");
    c->world().Step();
    EXPECT_EQ(SignInDialog::Instance->nameField->text, "nina");
    EXPECT_EQ(SignInDialog::Instance->passwordField->text, "password1");
    // The field keeps the real text while its child Text shows a mask, one bullet for each of the
    // nine characters.
    EXPECT_EQ(c->world().Find(dialog + "Password/Text")->GetComponent<engine::Text>()->text,
              "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
    c->Click(dialog + "NextAvatar");
    c->Click(dialog + "NextAvatar");
    EXPECT_EQ(c->world().Find(dialog + "Avatar")->GetComponent<engine::Image>()->sprite,
              "avatar_2");

    c->Click(dialog + "SignUpButton");
    EXPECT_FALSE(SignInDialog::Instance->isOpen());
    // The password must not stay in the field once the dialog has closed, or it would be there at
    // the next opening.
    EXPECT_TRUE(SignInDialog::Instance->passwordField->text.empty());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Both conditions are needed: OnfirstLogin tells that the account was joined, Idle that no
    // request is still under way. Reading the avatar from the service before that could be too
    // early.
    while ((c->store().GetInt("OnfirstLogin") != 1 || !c->online()->Idle()) &&
           std::chrono::steady_clock::now() < deadline) {
        c->world().Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(c->store().GetInt("OnfirstLogin"), 1);
    ServiceClient direct(service_->port());
    // Signing in with the full password proves that the text typed in two parts, with the
    // Backspace between, is what reached the service.
    ASSERT_EQ(direct.SignIn("nina", "password1").status, 200);
    EXPECT_EQ(direct.Get("/account").body["avatar"], 2);
}

// Whether the map offers Sign In (true) or Sign Out (false) now.
bool OffersSignIn(Session& computer) {
    // One of the two buttons is inactive at any moment, so an ordinary lookup of active objects
    // could not be relied on to find both.
    engine::GameObject* in =
        computer.world().FindIncludingInactive("LevelsMap/Canvas/FacebookButton");
    engine::GameObject* out =
        computer.world().FindIncludingInactive("LevelsMap/Canvas/FacebookLogoutButton");
    EXPECT_TRUE(in && out);
    // Exactly one button may be active; both or neither is a failure. The null tests keep the
    // function from crashing after a failed lookup, since EXPECT does not return.
    EXPECT_NE(in && in->activeSelf(), out && out->activeSelf());
    return in && in->activeSelf();
}

// The two sides are made to differ in both directions. This computer ends with 35 gems, level 3
// and 90 points on level 1; the service with 77 gems, level 5, 40 points on level 1 and 500 on
// level 2.
TEST_F(TwoComputers, AfterARestartSigningBackInKeepsTheBetterOfBothSides) {
    {
        auto a = Computer("a.db");
        Run(*a,
            "store Lauched int 1\nstore Lifes int 5\nstore Gems int 35\nstore CurrentUnlockedLevel "
            "int 3\n"
            "store Score1 int 40\nstore Level.001.StarsCount int 1\nonline on\nstart\n"
            "click LevelsMap/Canvas/FacebookButton\naccount signup alice password1\nsync\n");
        EXPECT_FALSE(OffersSignIn(*a));
    }
    // Meanwhile another computer spends and earns on the same account.
    ServiceClient other(service_->port());
    ASSERT_EQ(other.SignIn("alice").status, 200);
    ASSERT_EQ(other.Post("/profile", {{"values", {{"Gems_", "77"}, {"UserLevels_", "5"}}}}).status,
              200);
    ASSERT_EQ(
        other.Post("/levels", {{"results", {{{"level", 2}, {"score", 500}, {"stars", 3}}}}}).status,
        200);

    // Restarted, the joined profile has no session: it offers Sign In, and what it plays
    // meanwhile stays on this computer.
    auto a = Computer("a.db");
    Run(*a, "online on\nstart\n");
    EXPECT_TRUE(OffersSignIn(*a));
    Run(*a, WinLevel(1));
    EXPECT_EQ(a->store().GetInt("Score1"), 90);
    // The win raised the local score from 40 to 90, but without a session nothing was sent, so the
    // service still has 40.
    EXPECT_EQ(other.Get("/levels").body["scores"]["1"], 40);

    // The dialog knows whose profile this is.
    Run(*a, "click LevelsMap/Canvas/FacebookButton\n");
    ASSERT_TRUE(SignInDialog::Instance && SignInDialog::Instance->isOpen());
    EXPECT_EQ(SignInDialog::Instance->nameField->text, "alice");
    // A wrong password changes nothing and says why.
    Run(*a, "account signin alice not-the-password\n");
    ASSERT_TRUE(SignInDialog::Instance->isOpen());
    EXPECT_EQ(SignInDialog::Instance->message->text, "wrong name or password");
    EXPECT_TRUE(OffersSignIn(*a));
    // 35 is the balance from before the restart. Had the refused login read the profile anyway,
    // the 77 would be here.
    EXPECT_EQ(a->store().GetInt("Gems"), 35);
    json store = Run(*a, "account signin alice password1\nsync\ndump store").at(0);
    EXPECT_FALSE(OffersSignIn(*a));
    EXPECT_EQ(StoreInt(store, "OnfirstLogin"), 1);
    // The online balance and unlocked level, the better level results of both.
    EXPECT_EQ(StoreInt(store, "Gems"), 77);
    EXPECT_EQ(StoreInt(store, "CurrentUnlockedLevel"), 5);
    // Level results are merged one by one: for level 1 the local 90 beats the online 40, and level
    // 2, not played here, comes from the service with 500 points and three stars.
    EXPECT_EQ(StoreInt(store, "Score1"), 90);
    EXPECT_EQ(StoreInt(store, "Score2"), 500);
    EXPECT_EQ(StoreInt(store, "Level.002.StarsCount"), 3);
    // Nothing stale went up; the better result did.
    json profile = other.Get("/profile").body["boosters"];
    // 77 and 5 are still there, so the local 35 and 3 were not uploaded on signing in. For level 1
    // the traffic goes the other way, and 90 replaces 40.
    EXPECT_EQ(profile["Gems_"], "77");
    EXPECT_EQ(profile["UserLevels_"], "5");
    json scores = other.Get("/levels").body["scores"];
    EXPECT_EQ(scores["1"], 90);
    EXPECT_EQ(scores["2"], 500);
}

// The store is joined to alice in the first session and then signed in to bob. Bob's account has
// only a gem balance, so whatever else shows up afterwards must come from a new profile or be left
// over from alice.
TEST_F(TwoComputers, SigningInToAnotherAccountStartsTheProfileAnew) {
    {
        auto a = Computer("a.db");
        Run(*a,
            "store Lauched int 1\nstore Lifes int 5\nstore Gems int 35\nstore CurrentUnlockedLevel "
            "int 3\n"
            "store Score1 int 40\nstore Level.001.StarsCount int 1\nstore Music int 0\n"
            "online on\nstart\nclick LevelsMap/Canvas/FacebookButton\n"
            "account signup alice password1\nsync\n");
    }
    ServiceClient bob(service_->port());
    ASSERT_EQ(bob.SignUp("bob").status, 201);
    ASSERT_EQ(bob.Post("/profile", {{"values", {{"Gems_", "12"}}}}).status, 200);

    auto a = Computer("a.db");
    json store = Run(*a,
                     "online on\nstart\nclick LevelsMap/Canvas/FacebookButton\n"
                     "account signin bob password1\nsync\ndump store")
                     .at(0);
    // Bob's profile on a new player's, the sound settings kept; nothing of alice's.
    EXPECT_EQ(StoreInt(store, "OnfirstLogin"), 1);
    EXPECT_EQ(StoreInt(store, "Gems"), 12);
    // Bob has no unlocked level online, so a new player's 1 is expected and not alice's 3.
    EXPECT_EQ(StoreInt(store, "CurrentUnlockedLevel"), 1);
    EXPECT_EQ(StoreInt(store, "Music"), 0);
    EXPECT_FALSE(store.contains("Score1"));
    EXPECT_EQ(store["OnlineAccount"]["value"], "bob");
    // An empty object shows that alice's 40 points were not uploaded to bob's account during the
    // switch.
    EXPECT_EQ(bob.Get("/levels").body["scores"], json::object());
    // Alice's online profile is as she left it.
    ServiceClient alice(service_->port());
    ASSERT_EQ(alice.SignIn("alice").status, 200);
    EXPECT_EQ(alice.Get("/profile").body["boosters"]["Gems_"], "35");
    EXPECT_EQ(alice.Get("/levels").body["scores"], (json{{"1", 40}}));
}

TEST_F(TwoComputers, AClosedSessionOffersSignInAgain) {
    auto c = Computer("");
    Run(*c,
        "store Lauched int 1\nonline on\nstart\nclick LevelsMap/Canvas/FacebookButton\n"
        "account signup gina password1\nsync\n");
    ASSERT_FALSE(OffersSignIn(*c));
    // The service forgets every session (expired, or closed from elsewhere).
    db_->Query("DELETE FROM sessions");
    // The game finds out only when it sends something. Adding gems causes a request, and its
    // refusal is what brings the Sign In button back.
    Run(*c, "invoke @InitScript AddGems 5\nsync\n");
    EXPECT_TRUE(OffersSignIn(*c));
    // Unlike FBLogout, which sets OnfirstLogin to 0, a lost session leaves the profile joined to
    // its account and does not wipe it.
    EXPECT_EQ(c->store().GetInt("OnfirstLogin"), 1);
    // The login button ignores a second press within a second of the first.
    json store = Run(*c,
                     "wait 1.1\nclick LevelsMap/Canvas/FacebookButton\n"
                     "account signin gina password1\n"
                     "sync\ndump store")
                     .at(0);
    EXPECT_FALSE(OffersSignIn(*c));
    ServiceClient direct(service_->port());
    ASSERT_EQ(direct.SignIn("gina").status, 200);
    // The expected balance is read from the store, not written as a number: the point is that both
    // sides agree again after the new sign-in.
    EXPECT_EQ(direct.Get("/profile").body["boosters"]["Gems_"],
              std::to_string(StoreInt(store, "Gems")));
}

TEST_F(TwoComputers, TheInvitePanelSendsFriendRequestsAndThePictureFollowsAChange) {
    ServiceClient paul(service_->port()), olga(service_->port());
    ASSERT_EQ(paul.SignUp("paul").status, 201);
    ASSERT_EQ(olga.SignUp("olga").status, 201);
    ASSERT_EQ(paul.Put("/account/avatar", {{"avatar", 6}}).status, 200);

    auto c = Computer("");
    const std::string panel = "CanvasGlobal/InvitePannel/Image/FBInviteFriends/";
    Run(*c,
        "store Lauched int 1\nonline on\nstart\nclick LevelsMap/Canvas/FacebookButton\n"
        "account signup lena password1\nsync\n");
    // Olga has asked already: she comes first.
    ASSERT_EQ(olga.Post("/friends/requests", {{"names", {"lena"}}}).status, 200);
    // The panel is opened only after olga's request has reached the service, so the list it loads
    // can already put her first. Paul has not asked and follows her.
    Run(*c, "click LevelsMap/Canvas/FriendsButton\nsync\n");
    FBManager* invites = FBManager::Instance;
    // The instance is asserted because everything below goes through this pointer.
    ASSERT_TRUE(invites && invites->isActiveAndEnabled());
    ASSERT_EQ(invites->listInvites.size(), 2u);
    EXPECT_EQ(invites->listInvites[0]->fId, "olga");
    EXPECT_EQ(invites->listInvites[1]->fId, "paul");
    EXPECT_EQ(invites->listInvites[1]->imgPic->sprite, "avatar_6");
    EXPECT_FALSE(invites->inviteLoading->activeSelf());

    // Both checked and sent: olga becomes a friend at once, paul gets a request; neither
    // is left to invite.
    Run(*c, "click " + panel + "SelectAll\nclick " + panel + "Invite\nsync\nsync\n");
    EXPECT_TRUE(invites->listInvites.empty());
    json mine = paul.Get("/friends").body;
    // Paul sees lena's request with avatar 0, the picture she has before the change further down.
    // For olga, whose request was already waiting, the invitation completes the friendship.
    EXPECT_EQ(mine["received"], (json{{{"name", "lena"}, {"avatar", 0}}}));
    EXPECT_EQ(olga.Get("/friends").body["friends"][0]["name"], "lena");

    // A new picture: on the marker, and for the friends.
    Run(*c, "click " + panel + "You/NextAvatar\nsync\nclick " + panel + "You/NextAvatar\nsync\n");
    ASSERT_TRUE(LoadFriendAvatar::Instance);
    EXPECT_EQ(LoadFriendAvatar::Instance->userImage, "avatar_2");
    EXPECT_EQ(olga.Get("/map").body["friends"][0]["avatar"], 2);
    // The panel's own picture is read after one more frame.
    c->world().Step();
    EXPECT_EQ(invites->yourPicture->sprite, "avatar_2");
}

TEST_F(TwoComputers, TheAdSettingsComeFromTheServicesTable) {
    // The table is changed before the session starts, so the new values are there whenever the
    // game asks. They are stored as text, yet must arrive typed: '5' as a number and 'false' as a
    // boolean.
    db_->Query("UPDATE remote_settings SET value = '5' WHERE key = 'Ad_StartLevel'");
    db_->Query("UPDATE remote_settings SET value = 'false' WHERE key = 'Ads_At_LevelFail'");
    auto c = Computer("");
    c->Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    json remote;
    // The settings arrive some frames after the start, so the dump is polled until the changed
    // start level shows up. On a timeout the loop just ends, and the comparison below fails and
    // prints what was there.
    do {
        c->world().Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        remote = c->Dump("ads")["remote"];
    } while (remote["Ad_StartLevel"] != 5 && std::chrono::steady_clock::now() < deadline);
    // The whole object is compared, so an extra or missing key fails too. The four settings not
    // touched above must keep their values from the table.
    EXPECT_EQ(remote, (json{{"AdsLive", true},
                            {"Ads_At_LevelWin", true},
                            {"Ads_At_LevelFail", false},
                            {"Ad_LevelWin_Counter", 1},
                            {"Ad_LevelFail_Counter", 1},
                            {"Ad_StartLevel", 5}}));
}

TEST_F(TwoComputers, AWrongPasswordLeavesTheDeviceProfileAlone) {
    ServiceClient owner(service_->port());
    ASSERT_EQ(owner.SignUp("dora").status, 201);
    // 999 differs clearly from the 20 gems of a new profile, so any part of dora's profile
    // reaching this computer would show.
    ASSERT_EQ(owner.Post("/profile", {{"values", {{"Gems_", "999"}}}}).status, 200);
    auto c = Computer("");
    json store = Run(*c,
                     "start\ninvoke SocialController LoginToFacebook\n"
                     "account signin dora not-her-password\nwait 1\ndump store")
                     .at(0);
    EXPECT_EQ(StoreInt(store, "Gems"), 20);
    EXPECT_EQ(StoreInt(store, "OnfirstLogin"), 0);
    // The refusal is logged, the password is not.
    EXPECT_NE(GameLogText().find("wrong name or password"), std::string::npos) << GameLogText();
    EXPECT_EQ(GameLogText().find("not-her-password"), std::string::npos);
    EXPECT_EQ(service_->Log().find("not-her-password"), std::string::npos);
}

}  // namespace
}  // namespace bloom::test
