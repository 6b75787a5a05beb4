/*
 * Exercises the account and session routes of a running server through ServiceTest clients, and
 * looks straight into the database where an answer alone would not prove the point. A
 * ServiceClient carries the token of its own session, so two clients signed in under one name
 * stand for two sessions. The fixture makes a fresh database before each test, which is why counts
 * over whole tables can be compared with exact numbers.
 */
#include "service_fixture.h"

namespace bloom::test {
namespace {

using nlohmann::json;

TEST_F(ServiceTest, SignUpSignInAndSignOut) {
    ServiceClient alice = Client();
    Answer up = alice.SignUp("Alice", "correct horse");
    ASSERT_EQ(up.status, 201);
    EXPECT_EQ(up.body["name"], "Alice");
    EXPECT_EQ(alice.Get("/account").body["name"], "Alice");

    // Names differ in more than letter case.
    EXPECT_EQ(Client().SignUp("alice").status, 409);

    ServiceClient again = Client();
    // An unknown name gets the same 401 as a wrong password, so the status does not give away
    // which names are taken.
    EXPECT_EQ(again.SignIn("ALICE", "wrong horse").status, 401);
    EXPECT_EQ(again.SignIn("nobody-here", "correct horse").status, 401);
    ASSERT_EQ(again.SignIn("ALICE", "correct horse").status, 200);
    EXPECT_NE(again.token, alice.token);

    // Signing out ends that session only.
    EXPECT_EQ(alice.Delete("/sessions").status, 204);
    EXPECT_EQ(alice.Get("/account").status, 401);
    EXPECT_EQ(again.Get("/account").status, 200);
}

TEST_F(ServiceTest, KeepsNeitherPasswordNorTokenInClear) {
    ServiceClient bob = Client();
    ASSERT_EQ(bob.SignUp("bob", "hunter2hunter2").status, 201);
    auto account = db_->Query("SELECT password_hash FROM accounts WHERE name = 'bob'");
    ASSERT_EQ(account.size(), 1u);
    // rfind from position 0 can match only at the very start, so the result 0 means the stored
    // value begins with this prefix.
    EXPECT_EQ(account[0][0].rfind("$argon2id$", 0), 0u) << account[0][0];
    EXPECT_EQ(account[0][0].find("hunter2"), std::string::npos);
    // The token the client holds is looked up unchanged in the hash column; a match would mean it
    // was stored as it is. The count below shows that a session row does exist, so the empty
    // result is not for want of sessions.
    EXPECT_TRUE(db_->Query("SELECT 1 FROM sessions WHERE token_hash = $1", {bob.token}).empty());
    EXPECT_EQ(db_->Query("SELECT count(*) FROM sessions")[0][0], "1");
}

TEST_F(ServiceTest, RefusesMissingForgedAndExpiredTokens) {
    ServiceClient carol = Player("carol");
    ServiceClient anonymous = Client();
    EXPECT_EQ(anonymous.Get("/profile").status, 401);
    anonymous.token = std::string(64, 'a');
    EXPECT_EQ(anonymous.Get("/profile").status, 401);

    ASSERT_EQ(carol.Get("/profile").status, 200);
    // Moves the expiry into the past instead of waiting for it. The same token got a 200 just
    // before, so the 401 that follows comes from the expiry.
    db_->Query("UPDATE sessions SET expires_at = now() - interval '1 second'");
    Answer expired = carol.Get("/profile");
    EXPECT_EQ(expired.status, 401);
    EXPECT_TRUE(expired.body["error"].is_string());
}

TEST_F(ServiceTest, RefusesBadSignUps) {
    struct Case {
        const char* why;
        json body;
    };
    const Case cases[] = {
        {"short name", {{"name", "ab"}, {"password", "password1"}}},
        {"name with a space", {{"name", "a b c"}, {"password", "password1"}}},
        {"short password", {{"name", "dave"}, {"password", "12345"}}},
        {"name not text", {{"name", 12}, {"password", "password1"}}},
        {"unknown key", {{"name", "dave"}, {"password", "password1"}, {"admin", true}}},
        {"avatar out of the set", {{"name", "dave"}, {"password", "password1"}, {"avatar", 99}}},
        {"no password", {{"name", "dave"}}},
    };
    for (const Case& c : cases) {
        Answer a = Client().Post("/accounts", c.body);
        EXPECT_EQ(a.status, 400) << c.why;
        EXPECT_TRUE(a.body["error"].is_string()) << c.why;
    }
    // Several of the bodies are wrong in one field only; no account at the end means that none of
    // them was stored in part.
    EXPECT_EQ(db_->Query("SELECT count(*) FROM accounts")[0][0], "0");
}

TEST_F(ServiceTest, ChosenAvatarIsKept) {
    ServiceClient erin = Player("erin");
    EXPECT_EQ(erin.Put("/account/avatar", {{"avatar", 5}}).status, 200);
    EXPECT_EQ(erin.Put("/account/avatar", {{"avatar", -1}}).status, 400);
    // The refused -1 must leave the 5 in place.
    EXPECT_EQ(erin.Get("/account").body["avatar"], 5);
}

}  // namespace
}  // namespace bloom::test
