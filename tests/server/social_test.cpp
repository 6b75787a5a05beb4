/*
 * Follows friend requests between several signed-up players and checks what each of them then sees
 * in the friend lists, the invitable list, the leaderboard and the map. A test first builds the
 * relations through the same routes the game would use, then reads the lists from one player's
 * side. The order of those steps matters, since a request has to be sent before it can be
 * accepted.
 */
#include "service_fixture.h"

namespace bloom::test {
namespace {

using nlohmann::json;

// Reduces a list of players to their names in the order given, so that comparing the result checks
// the order as well as the members.
std::vector<std::string> Names(const json& list) {
    std::vector<std::string> names;
    for (const json& p : list) names.push_back(p["name"]);
    return names;
}

TEST_F(ServiceTest, FriendRequestAcceptAndList) {
    ServiceClient a = Player("anna"), b = Player("ben");
    Answer sent = a.Post("/friends/requests", {{"names", {"BEN"}}});
    ASSERT_EQ(sent.status, 200);
    // The answer repeats the name as it was typed, while the lists below show it as the account
    // spells it.
    EXPECT_EQ(sent.body["sent"], json::array({"BEN"}));
    EXPECT_EQ(Names(b.Get("/friends").body["received"]), std::vector<std::string>{"anna"});
    EXPECT_EQ(Names(a.Get("/friends").body["sent"]), std::vector<std::string>{"ben"});

    EXPECT_EQ(b.Post("/friends/accept", {{"name", "anna"}}).status, 200);
    EXPECT_EQ(Names(a.Get("/friends").body["friends"]), std::vector<std::string>{"ben"});
    EXPECT_EQ(Names(b.Get("/friends").body["friends"]), std::vector<std::string>{"anna"});
    EXPECT_TRUE(b.Get("/friends").body["received"].empty());
    // Accepting uses up the request, so a second accept finds nothing and gets 404.
    EXPECT_EQ(b.Post("/friends/accept", {{"name", "anna"}}).status, 404);

    // A request to someone who asked us already makes friends at once.
    ServiceClient c = Player("cleo");
    c.Post("/friends/requests", {{"names", {"anna"}}});
    EXPECT_EQ(a.Post("/friends/requests", {{"names", {"cleo"}}}).body["accepted"],
              json::array({"cleo"}));

    // Asking oneself is a bad request. One unknown name turns the whole list into a 404, although
    // ben exists, and a name that is not text is a 400.
    EXPECT_EQ(a.Post("/friends/requests", {{"names", {"anna"}}}).status, 400);
    EXPECT_EQ(a.Post("/friends/requests", {{"names", {"ben", "nobody-here"}}}).status, 404);
    EXPECT_EQ(a.Post("/friends/requests", {{"names", {7}}}).status, 400);
}

TEST_F(ServiceTest, InvitableListsRequestsFirstThenOtherPlayers) {
    ServiceClient me = Player("mia");
    ServiceClient friendOfMine = Player("finn"), asker = Player("ada"), asked = Player("otto");
    ServiceClient stranger = Player("sam");
    // Sets up one player for each relation to mia: finn is a friend, otto has been asked, ada is
    // asking and sam has none. Only ada and sam can still be invited, and ada comes first because
    // her request is waiting.
    me.Post("/friends/requests", {{"names", {"finn", "otto"}}});
    friendOfMine.Post("/friends/accept", {{"name", "mia"}});
    asker.Post("/friends/requests", {{"names", {"mia"}}});

    json players = me.Get("/invitable").body["players"];
    EXPECT_EQ(Names(players), (std::vector<std::string>{"ada", "sam"}));
    EXPECT_EQ(players[0]["requested"], true);
    EXPECT_EQ(players[1]["requested"], false);
}

TEST_F(ServiceTest, LeaderboardAndMapShowThePlayerAndFriendsOnly) {
    ServiceClient me = Player("lena"), pal = Player("paul"), other = Player("olga");
    me.Post("/friends/requests", {{"names", {"paul"}}});
    pal.Post("/friends/accept", {{"name", "lena"}});
    // The three play the same level and differ only in score. The stranger's 5000 is the highest,
    // so a board that let her in would show her on top.
    auto play = [](ServiceClient& c, int score) {
        c.Post("/levels", {{"results", {{{"level", 2}, {"score", score}, {"stars", 1}}}}});
    };
    play(me, 300);
    play(pal, 800);
    play(other, 5000);
    pal.Post("/profile", {{"values", {{"UserLevels_", "7"}}}});

    Answer board = me.Get("/leaderboard/2");
    ASSERT_EQ(board.status, 200);
    // A reference into the answer's body, so board has to outlive rows.
    const json& rows = board.body["rows"];
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["name"], "paul");
    EXPECT_EQ(rows[0]["position"], 1);
    EXPECT_EQ(rows[0]["score"], 800);
    EXPECT_EQ(rows[1]["name"], "lena");
    EXPECT_EQ(rows[1]["you"], true);
    // The fixture's server has 60 levels, so 61 is out of range and refused. Level 3 exists but
    // nobody here has played it, which gives an empty list and not an error.
    EXPECT_EQ(me.Get("/leaderboard/61").status, 400);
    EXPECT_EQ(me.Get("/leaderboard/3").body["rows"], json::array());

    // Unlike the leaderboard, the map leaves the player out. The level shown for paul is the 7 he
    // posted as UserLevels_.
    json map = me.Get("/map").body["friends"];
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[0]["name"], "paul");
    EXPECT_EQ(map[0]["level"], 7);
}

}  // namespace
}  // namespace bloom::test
