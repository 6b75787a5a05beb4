/*
 * Posts profile values and level results to a running server and reads them back, covering what is
 * merged, what is replaced, what is refused and what outlives a restart. The tests work through
 * the HTTP routes and touch the database directly only to change a setting. The fixture starts the
 * server with 60 levels, and the range cases rest on that number.
 */
#include "service_fixture.h"

namespace bloom::test {
namespace {

using nlohmann::json;

TEST_F(ServiceTest, ProfileValuesAndLevelResultsComeBack) {
    ServiceClient a = Player("frank");
    ASSERT_EQ(a.Post("/profile", {{"values",
                                   {{"Gems_", "18"},
                                    {"Boost_3", "4"},
                                    {"UserLevels_", "5"},
                                    {"level_Reward", "1100,"}}}})
                  .status,
              200);
    Answer levels = a.Post("/levels", {{"results",
                                        {{{"level", 1}, {"score", 500}, {"stars", 2}},
                                         {{"level", 2}, {"score", 700}, {"stars", 3}}}}});
    ASSERT_EQ(levels.status, 200);
    EXPECT_EQ(levels.body["upTo"], 2);

    Answer profile = a.Get("/profile");
    // Values posted together come back in two objects: level_Reward under levelReward, the other
    // three under boosters.
    EXPECT_EQ(profile.body["boosters"],
              (json{{"Gems_", "18"}, {"Boost_3", "4"}, {"UserLevels_", "5"}}));
    EXPECT_EQ(profile.body["levelReward"], (json{{"level_Reward", "1100,"}}));
    Answer back = a.Get("/levels");
    // The results come back as two maps keyed by level number. The keys are text because JSON
    // object keys can only be strings.
    EXPECT_EQ(back.body["stars"], (json{{"1", 2}, {"2", 3}}));
    EXPECT_EQ(back.body["scores"], (json{{"1", 500}, {"2", 700}}));

    // Another player's profile is their own.
    EXPECT_EQ(Player("grace").Get("/profile").body["boosters"], json::object());
}

TEST_F(ServiceTest, BestResultsAndUnlockedLevelNeverGoBack) {
    ServiceClient a = Player("heidi");
    // The second result has the lower score but more stars. Each is kept at its own best, so level
    // 3 ends with 900 from the first post and 3 stars from the second.
    a.Post("/levels", {{"results", {{{"level", 3}, {"score", 900}, {"stars", 2}}}}});
    a.Post("/levels", {{"results", {{{"level", 3}, {"score", 400}, {"stars", 3}}}}});
    // Both values go down in the second post, but the two keys follow different rules: UserLevels_
    // holds its highest value, 9 over 4, while Gems_ takes the newest, 2 over 30.
    a.Post("/profile", {{"values", {{"UserLevels_", "9"}, {"Gems_", "30"}}}});
    a.Post("/profile", {{"values", {{"UserLevels_", "4"}, {"Gems_", "2"}}}});
    Answer levels = a.Get("/levels");
    EXPECT_EQ(levels.body["scores"]["3"], 900);
    EXPECT_EQ(levels.body["stars"]["3"], 3);
    Answer profile = a.Get("/profile");
    EXPECT_EQ(profile.body["boosters"]["UserLevels_"], "9");
    // A balance is what the game last reported: spending is no regression.
    EXPECT_EQ(profile.body["boosters"]["Gems_"], "2");
}

TEST_F(ServiceTest, BadInputIsRefusedAndStoresNothing) {
    ServiceClient a = Player("ivan");
    // These two posts lay down the state that the checks after the loop expect to find untouched.
    ASSERT_EQ(a.Post("/profile", {{"values", {{"Gems_", "10"}}}}).status, 200);
    ASSERT_EQ(
        a.Post("/levels", {{"results", {{{"level", 1}, {"score", 10}, {"stars", 1}}}}}).status,
        200);
    // The batch opens with a valid result for level 1 that beats the stored 10 points and 1 star.
    // If a refused batch were stored up to its bad entry, the final checks would see 99 and 3.
    // Called with level 1, the helper yields a batch that names the same level twice.
    auto result = [](int level, json score, json stars) {
        return json{{"results",
                     {{{"level", 1}, {"score", 99}, {"stars", 3}},
                      {{"level", level}, {"score", score}, {"stars", stars}}}}};
    };
    json hundredAndOne = json::array();
    for (int i = 1; i <= 101; ++i)
        hundredAndOne.push_back({{"level", i}, {"score", 1}, {"stars", 1}});
    struct Case {
        const char* why;
        const char* path;
        // Kept as text rather than as a json value so that a case can hold a body that does not
        // parse.
        std::string body;
        int status;
    };
    // The last case differs in kind: its 70 * 1024 = 71,680 digits are refused for the size of the
    // body, with 413 instead of 400.
    const Case cases[] = {
        {"unknown key", "/profile", json{{"values", {{"Gems_", "99"}, {"Diamonds_", "5"}}}}.dump(),
         400},
        {"not a number", "/profile", json{{"values", {{"Gems_", "12abc"}}}}.dump(), 400},
        {"fraction", "/profile", json{{"values", {{"Gems_", 1.5}}}}.dump(), 400},
        {"negative balance", "/profile", json{{"values", {{"Tickets_", "-3"}}}}.dump(), 400},
        {"absurd balance", "/profile", json{{"values", {{"Gems_", "99999999"}}}}.dump(), 400},
        {"boost kind 7", "/profile", json{{"values", {{"Boost_7", "1"}}}}.dump(), 400},
        {"unlocked level past the set", "/profile",
         json{{"values", {{"UserLevels_", "500"}}}}.dump(), 400},
        {"chest status with letters", "/profile",
         json{{"values", {{"level_Reward", "11x0"}}}}.dump(), 400},
        {"stranger key beside values", "/profile",
         json{{"values", json::object()}, {"x", 1}}.dump(), 400},
        {"stars 4", "/levels", result(2, 10, 4).dump(), 400},
        {"stars -1", "/levels", result(2, 10, -1).dump(), 400},
        {"level 0", "/levels", result(0, 10, 1).dump(), 400},
        {"level past the set", "/levels", result(61, 10, 1).dump(), 400},
        {"score as text", "/levels", result(2, "10", 1).dump(), 400},
        {"negative score", "/levels", result(2, -10, 1).dump(), 400},
        {"level twice", "/levels", result(1, 10, 1).dump(), 400},
        {"more than a batch", "/levels", json{{"results", hundredAndOne}}.dump(), 400},
        {"not JSON", "/profile", "{\"values\": ", 400},
        {"not an object", "/levels", "[1, 2]", 400},
        {"oversize body", "/profile",
         json{{"values", {{"level_Reward", std::string(70 * 1024, '1')}}}}.dump(), 413},
    };
    for (const Case& c : cases) {
        Answer answer = a.PostRaw(c.path, c.body);
        EXPECT_EQ(answer.status, c.status) << c.why;
        // Even a body that is not JSON or is too large must be answered with a JSON object holding
        // an error text.
        EXPECT_TRUE(answer.body.is_object() && answer.body["error"].is_string()) << c.why;
    }
    EXPECT_EQ(a.Get("/profile").body["boosters"], (json{{"Gems_", "10"}}));
    Answer levels = a.Get("/levels");
    EXPECT_EQ(levels.body["scores"], (json{{"1", 10}}));
    EXPECT_EQ(levels.body["stars"], (json{{"1", 1}}));
}

TEST_F(ServiceTest, NothingIsLostWhenTheServiceRestarts) {
    ServiceClient a = Player("judy");
    ASSERT_EQ(a.Post("/profile", {{"values", {{"Gems_", "77"}}}}).status, 200);
    service_->Stop();
    // With the process stopped there is nobody to answer, so the status must be something other
    // than 200.
    EXPECT_NE(a.Get("/profile").status, 200);
    ASSERT_TRUE(service_->Start());
    // The port is read again after the second Start, because the new process may listen on another
    // one. The old token is carried over by hand, so the checks below show that the session was
    // kept as well as the values.
    ServiceClient same(service_->port());
    same.token = a.token;
    EXPECT_EQ(same.Get("/profile").body["boosters"]["Gems_"], "77");
    EXPECT_EQ(
        same.Post("/levels", {{"results", {{{"level", 4}, {"score", 5}, {"stars", 1}}}}}).status,
        200);
    // Signing in afresh needs the account and its password hash, which must have survived too.
    EXPECT_EQ(same.SignIn("judy").status, 200);
}

TEST_F(ServiceTest, SettingsAreServedToAnyone) {
    Answer settings = Client().Get("/settings");
    ASSERT_EQ(settings.status, 200);
    EXPECT_EQ(settings.body, (json{{"AdsLive", true},
                                   {"Ads_At_LevelWin", true},
                                   {"Ads_At_LevelFail", true},
                                   {"Ad_LevelWin_Counter", 1},
                                   {"Ad_LevelFail_Counter", 1},
                                   {"Ad_StartLevel", 3}}));
    // Changes the row behind the running service's back. The next request has to show it, so the
    // answer cannot be a copy taken at startup. The column holds text, yet the route serves the
    // number 5.
    db_->Query("UPDATE remote_settings SET value = '5' WHERE key = 'Ad_StartLevel'");
    EXPECT_EQ(Client().Get("/settings").body["Ad_StartLevel"], 5);
}

}  // namespace
}  // namespace bloom::test
