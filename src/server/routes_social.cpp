// Friends, friend requests, the players one may invite, friends on the map ("GetMapData")
// and the per-level leaderboard of a player and their friends.

#include "online/sync_values.h"
#include "server/routes.h"

namespace bloom::server {

namespace {

// Limits received requests and other players together, not each group.
constexpr std::size_t kMaxInvitable = 150;
constexpr std::size_t kMaxNamesPerRequest = 150;
constexpr std::size_t kMaxLeaderboardRows = 100;

// Reads by position, so each query passed in must select the name first and the avatar second.
json Players(const pqxx::result& rows) {
    json list = json::array();
    for (const auto& row : rows)
        list.push_back({{"name", row[0].as<std::string>()}, {"avatar", row[1].as<int>()}});
    return list;
}

// Friends without a stored level stay in the list: the LEFT JOIN gives them a null value, shown as
// level 1. The key test has to stay in the ON clause, because in WHERE it would drop those
// friends. Stored text that does not parse also counts as level 1.
json FriendsWithLevels(pqxx::work& w, std::int64_t account) {
    json list = json::array();
    for (const auto& row :
         w.exec_params("SELECT a.name, a.avatar, p.value FROM friends f "
                       "JOIN accounts a ON a.id = f.friend_id "
                       "LEFT JOIN profile_values p ON p.account_id = a.id AND p.key = $2 "
                       "WHERE f.account_id = $1 ORDER BY a.name_key",
                       account, std::string(sync::kUserLevelsKey))) {
        auto level = row[2].is_null() ? std::optional<std::int64_t>(1)
                                      : sync::ParseDecimal(row[2].as<std::string>());
        list.push_back({{"name", row[0].as<std::string>()},
                        {"avatar", row[1].as<int>()},
                        {"level", level.value_or(1)}});
    }
    return list;
}

// Looks in one direction only, which is enough because MakeFriends writes a friendship as two
// rows.
bool AreFriends(pqxx::work& w, std::int64_t a, std::int64_t b) {
    return !w.exec_params("SELECT 1 FROM friends WHERE account_id = $1 AND friend_id = $2", a, b)
                .empty();
}

// Stores the friendship from both sides, so every query can search by account_id alone. Then it
// removes requests in either direction, or the pair would still show up among the received or sent
// ones. Calling it for existing friends adds nothing.
void MakeFriends(pqxx::work& w, std::int64_t a, std::int64_t b) {
    w.exec_params(
        "INSERT INTO friends (account_id, friend_id) VALUES ($1, $2), ($2, $1) "
        "ON CONFLICT DO NOTHING",
        a, b);
    w.exec_params(
        "DELETE FROM friend_requests WHERE (from_id = $1 AND to_id = $2) OR "
        "(from_id = $2 AND to_id = $1)",
        a, b);
}

}  // namespace

void InstallSocialRoutes(Routes& routes) {
    routes.Get("/friends", Routes::Auth::Required, [](Call& call) {
        // The three lists are read in one transaction; requests are listed oldest first, friends
        // by name key.
        return call.db.Transact([&](pqxx::work& w) {
            json received = Players(w.exec_params(
                "SELECT a.name, a.avatar FROM friend_requests r JOIN accounts a ON a.id = "
                "r.from_id WHERE r.to_id = $1 ORDER BY r.created_at, a.name_key",
                call.account));
            json sent = Players(w.exec_params(
                "SELECT a.name, a.avatar FROM friend_requests r JOIN accounts a ON a.id = "
                "r.to_id WHERE r.from_id = $1 ORDER BY r.created_at, a.name_key",
                call.account));
            return Reply{200,
                         {{"friends", FriendsWithLevels(w, call.account)},
                          {"received", received},
                          {"sent", sent}}};
        });
    });

    // A request to a player who asked us already makes us friends at once.
    routes.Post("/friends/requests", Routes::Auth::Required, [](Call& call) {
        AllowOnly(call.body, {"names"});
        auto it = call.body.find("names");
        if (it == call.body.end() || !it->is_array() || it->empty())
            throw HttpError{400, "names must be a list of player names"};
        if (it->size() > kMaxNamesPerRequest) throw HttpError{400, "too many names"};
        // The type of every entry is checked before the transaction starts, so the loop inside can
        // read each one as a string.
        for (const json& name : *it)
            if (!name.is_string()) throw HttpError{400, "names must be a list of player names"};
        return call.db.Transact([&](pqxx::work& w) {
            json sent = json::array(), accepted = json::array(), already = json::array();
            // Each name is handled against what the earlier ones wrote. If a player who has asked
            // us is listed twice, the first entry lands in accepted and the second in already. An
            // unknown name or the caller's own throws, and the request then ends with that error
            // instead of partial lists.
            for (const json& entry : *it) {
                std::string name = entry.get<std::string>();
                std::int64_t other = AccountByName(w, name);
                if (other == call.account) throw HttpError{400, "you cannot befriend yourself"};
                if (AreFriends(w, call.account, other)) {
                    already.push_back(name);
                } else if (!w.exec_params("SELECT 1 FROM friend_requests WHERE from_id = $1 "
                                          "AND to_id = $2",
                                          other, call.account)
                                .empty()) {
                    MakeFriends(w, call.account, other);
                    accepted.push_back(name);
                } else {
                    // Asking again while a request is pending changes nothing, and the name is
                    // still reported as sent.
                    w.exec_params(
                        "INSERT INTO friend_requests (from_id, to_id) VALUES ($1, $2) "
                        "ON CONFLICT DO NOTHING",
                        call.account, other);
                    sent.push_back(name);
                }
            }
            return Reply{200, {{"sent", sent}, {"accepted", accepted}, {"already", already}}};
        });
    });

    routes.Post("/friends/accept", Routes::Auth::Required, [](Call& call) {
        AllowOnly(call.body, {"name"});
        std::string name = TextField(call.body, "name");
        call.db.Transact([&](pqxx::work& w) {
            std::int64_t other = AccountByName(w, name);
            // The request must run from the other player to the caller. One the caller sent does
            // not count, so nobody can accept their own request.
            if (w.exec_params("SELECT 1 FROM friend_requests WHERE from_id = $1 AND to_id = $2",
                              other, call.account)
                    .empty())
                throw HttpError{404, name + " has sent you no friend request"};
            MakeFriends(w, call.account, other);
        });
        return Reply{200, {{"accepted", name}}};
    });

    // Requests received first, then other players who are neither friends nor asked.
    routes.Get("/invitable", Routes::Auth::Required, [](Call& call) {
        return call.db.Transact([&](pqxx::work& w) {
            json players = json::array();
            // Received requests take places first, oldest first, and only what they leave of the
            // 150 goes to other players.
            for (const auto& row : w.exec_params(
                     "SELECT a.name, a.avatar FROM friend_requests r JOIN accounts a ON a.id = "
                     "r.from_id WHERE r.to_id = $1 ORDER BY r.created_at, a.name_key LIMIT $2",
                     call.account, static_cast<int>(kMaxInvitable)))
                players.push_back({{"name", row[0].as<std::string>()},
                                   {"avatar", row[1].as<int>()},
                                   {"requested", true}});
            // Leaves out the caller, friends and anyone with a pending request in either
            // direction, so no player from the first query appears again. After 20 requests the
            // limit is 130; after 150 it is 0 and the query returns nothing. The first query's own
            // limit keeps the subtraction from going below zero. Newest accounts come first.
            for (const auto& row : w.exec_params(
                     "SELECT a.name, a.avatar FROM accounts a WHERE a.id <> $1 "
                     "AND NOT EXISTS (SELECT 1 FROM friends f WHERE f.account_id = $1 AND "
                     "f.friend_id = a.id) "
                     "AND NOT EXISTS (SELECT 1 FROM friend_requests r WHERE (r.from_id = $1 AND "
                     "r.to_id = a.id) OR (r.from_id = a.id AND r.to_id = $1)) "
                     "ORDER BY a.created_at DESC, a.id DESC LIMIT $2",
                     call.account, static_cast<int>(kMaxInvitable - players.size())))
                players.push_back({{"name", row[0].as<std::string>()},
                                   {"avatar", row[1].as<int>()},
                                   {"requested", false}});
            return Reply{200, {{"players", players}}};
        });
    });

    routes.Get("/map", Routes::Auth::Required, [](Call& call) {
        return call.db.Transact([&](pqxx::work& w) {
            // The same friend entries as in GET /friends, without the requests; the caller is not
            // among them.
            return Reply{200, {{"friends", FriendsWithLevels(w, call.account)}}};
        });
    });

    routes.Get(R"(/leaderboard/(\d{1,9}))", Routes::Auth::Required, [](Call& call) {
        // The route pattern admits one to nine digits, so stoll always gets a number that fits.
        // Zero still matches the pattern and is refused by the range check.
        std::int64_t level = std::stoll(call.request.matches[1].str());
        if (level < 1 || level > call.options.levelCount)
            throw HttpError{400, "level outside the level set"};
        return call.db.Transact([&](pqxx::work& w) {
            json rows = json::array();
            // Positions simply count the rows, so equal scores get different positions, ordered by
            // name key. Players without a result for the level are absent, and the caller's own
            // row can be missing too when 100 others rank ahead.
            int position = 0;
            for (const auto& row : w.exec_params(
                     "SELECT a.name, a.avatar, r.score, r.stars, a.id = $1 FROM level_results r "
                     "JOIN accounts a ON a.id = r.account_id WHERE r.level = $2 AND "
                     "(r.account_id = $1 OR r.account_id IN (SELECT friend_id FROM friends "
                     "WHERE account_id = $1)) ORDER BY r.score DESC, a.name_key LIMIT $3",
                     call.account, level, static_cast<int>(kMaxLeaderboardRows)))
                rows.push_back({{"position", ++position},
                                {"name", row[0].as<std::string>()},
                                {"avatar", row[1].as<int>()},
                                {"score", row[2].as<std::int64_t>()},
                                {"stars", row[3].as<int>()},
                                {"you", row[4].as<bool>()}});
            return Reply{200, {{"level", level}, {"rows", rows}}};
        });
    });
}

}  // namespace bloom::server
