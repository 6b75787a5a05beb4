// Accounts and sessions: sign-up, sign-in, sign-out and the chosen avatar picture.

#include "online/sync_values.h"
#include "server/credentials.h"
#include "server/routes.h"

namespace bloom::server {

namespace {

// Both ends of each range are accepted, and the refusal texts below spell the numbers out, so a
// changed bound needs its message changed too.
constexpr std::size_t kMinName = 3, kMaxName = 20;
constexpr std::size_t kMinPassword = 6, kMaxPassword = 128;

std::string CheckedName(const json& body) {
    std::string name = TextField(body, "name");
    // size() counts bytes. Every character let through below is a single byte, so for an accepted
    // name this is also the number of characters.
    if (name.size() < kMinName || name.size() > kMaxName)
        throw HttpError{400, "a player name has 3 to 20 characters"};
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
        if (!ok) throw HttpError{400, "a player name has only letters, digits, _ and -"};
    }
    return name;
}

// The length is counted in bytes, so in UTF-8 a letter such as é counts as two. The text is
// neither trimmed nor limited to certain characters here.
std::string CheckedPassword(const json& body) {
    std::string password = TextField(body, "password");
    if (password.size() < kMinPassword || password.size() > kMaxPassword)
        throw HttpError{400, "a password has 6 to 128 characters"};
    return password;
}

int CheckedAvatar(std::int64_t avatar) {
    // The range is tested on the 64-bit value before it is narrowed: 4294967296 cast to a 32-bit
    // int first would become 0 and pass as a valid picture.
    if (avatar < 0 || avatar >= sync::kAvatarCount)
        throw HttpError{400, "avatar must be 0 to " + std::to_string(sync::kAvatarCount - 1)};
    return static_cast<int>(avatar);
}

// Runs inside the caller's transaction, so after a sign-up the SELECT already sees the account
// just inserted. The account must exist, because the first row is read without a check.
json OpenSession(pqxx::work& w, std::int64_t account, int tokenDays) {
    std::string token = NewToken();
    // The table gets TokenHash(token), while the token itself goes out in the reply. Later lookups
    // must hash the client's token the same way to find the row.
    pqxx::result r = w.exec_params(
        "INSERT INTO sessions (token_hash, account_id, expires_at) "
        "VALUES ($1, $2, now() + make_interval(days => $3)) RETURNING expires_at",
        TokenHash(token), account, tokenDays);
    pqxx::result who = w.exec_params("SELECT name, avatar FROM accounts WHERE id = $1", account);
    return json{{"token", token},
                {"expires", r[0][0].as<std::string>()},
                {"name", who[0][0].as<std::string>()},
                {"avatar", who[0][1].as<int>()}};
}

}  // namespace

void InstallAccountRoutes(Routes& routes) {
    routes.Post("/accounts", Routes::Auth::None, [](Call& call) {
        AllowOnly(call.body, {"name", "password", "avatar"});
        std::string name = CheckedName(call.body);
        std::string password = CheckedPassword(call.body);
        int avatar = CheckedAvatar(OptionalIntField(call.body, "avatar").value_or(0));
        // The password is hashed before the transaction begins, so the time this takes does not
        // keep the transaction open.
        std::string hash = HashPassword(password);
        json session = call.db.Transact([&](pqxx::work& w) {
            pqxx::result r = w.exec_params(
                "INSERT INTO accounts (name, name_key, password_hash, avatar) "
                "VALUES ($1, $2, $3, $4) ON CONFLICT (name_key) DO NOTHING RETURNING id",
                name, NameKey(name), hash, avatar);
            // On a conflict DO NOTHING inserts no row and RETURNING yields none, so an empty
            // result means the name key is in use. Leaving this to the insert avoids a gap between
            // a separate lookup and the insert, in which two sign-ups could both find the name
            // free.
            if (r.empty()) throw HttpError{409, "the name " + name + " is taken"};
            return OpenSession(w, r[0][0].as<std::int64_t>(), call.options.tokenDays);
        });
        session["created"] = true;
        return Reply{201, session};
    });

    routes.Post("/sessions", Routes::Auth::None, [](Call& call) {
        AllowOnly(call.body, {"name", "password"});
        // The sign-up rules for length and characters are not applied here; a name that breaks
        // them simply matches no account.
        std::string name = TextField(call.body, "name");
        std::string password = TextField(call.body, "password");
        auto found = call.db.Transact([&](pqxx::work& w) {
            return w.exec_params("SELECT id, password_hash FROM accounts WHERE name_key = $1",
                                 NameKey(name));
        });
        // An unknown name and a wrong password give the same status and text, so the reply does
        // not tell which of the two was wrong.
        if (found.empty()) {
            VerifyAgainstDecoy(password);
            throw HttpError{401, "wrong name or password"};
        }
        if (!VerifyPassword(password, found[0][1].as<std::string>()))
            throw HttpError{401, "wrong name or password"};
        auto account = found[0][0].as<std::int64_t>();
        json session = call.db.Transact([&](pqxx::work& w) {
            // Signing in also clears this account's expired sessions. Those still valid stay, so a
            // player can be signed in on several computers.
            w.exec_params("DELETE FROM sessions WHERE account_id = $1 AND expires_at <= now()",
                          account);
            return OpenSession(w, account, call.options.tokenDays);
        });
        session["created"] = false;
        return Reply{200, session};
    });

    routes.Delete("/sessions", Routes::Auth::Required, [](Call& call) {
        std::string header = call.request.get_header_value("Authorization");
        // For "Bearer abc" the space is at 6 and the token starts at 7. Without a space, npos + 1
        // wraps to 0 and the whole header is taken.
        std::string token = header.substr(header.find(' ') + 1);
        call.db.Transact([&](pqxx::work& w) {
            // Only the session of this token ends. Deleting no row is not an error, and the reply
            // is 204 either way.
            w.exec_params("DELETE FROM sessions WHERE token_hash = $1", TokenHash(token));
        });
        return Reply{204, {}};
    });

    routes.Get("/account", Routes::Auth::Required, [](Call& call) {
        return call.db.Transact([&](pqxx::work& w) {
            pqxx::result r =
                w.exec_params("SELECT name, avatar FROM accounts WHERE id = $1", call.account);
            return Reply{200, {{"name", r[0][0].as<std::string>()}, {"avatar", r[0][1].as<int>()}}};
        });
    });

    routes.Put("/account/avatar", Routes::Auth::Required, [](Call& call) {
        AllowOnly(call.body, {"avatar"});
        int avatar = CheckedAvatar(IntField(call.body, "avatar"));
        call.db.Transact([&](pqxx::work& w) {
            w.exec_params("UPDATE accounts SET avatar = $1 WHERE id = $2", avatar, call.account);
        });
        return Reply{200, {{"avatar", avatar}}};
    });
}

}  // namespace bloom::server
