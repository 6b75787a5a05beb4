// The online profile: the game's keyed values and the best result of every level, read
// back by the game's steps "GetUserData" (GET /profile) and "GetUserLevelStars"
// (GET /levels).

#include <set>

#include "online/sync_values.h"
#include "server/routes.h"

namespace bloom::server {

namespace {

// Counts the keys of one POST /profile, before any of them is looked at.
constexpr std::size_t kMaxValuesPerRequest = 32;

// Builds a PostgreSQL array literal to pass a whole list as one parameter: 3, 5, 8 become
// "{3,5,8}" and an empty list "{}". Integers need no quoting or escaping inside it.
std::string IntArray(const std::vector<std::int64_t>& values) {
    std::string text = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) text += ',';
        text += std::to_string(values[i]);
    }
    return text + "}";
}

}  // namespace

void InstallProfileRoutes(Routes& routes) {
    routes.Get("/profile", Routes::Auth::Required, [](Call& call) {
        // Both objects exist from the start, so an account without stored values gets two empty
        // objects rather than missing fields. Values go out as text, even the numeric ones.
        json boosters = json::object(), rewards = json::object();
        call.db.Transact([&](pqxx::work& w) {
            for (const auto& row : w.exec_params(
                     "SELECT key, value FROM profile_values WHERE account_id = $1 ORDER BY key",
                     call.account)) {
                std::string key = row[0].as<std::string>();
                (key == sync::kLevelRewardKey ? rewards : boosters)[key] = row[1].as<std::string>();
            }
        });
        return Reply{200, {{"boosters", boosters}, {"levelReward", rewards}}};
    });

    // Works in two passes: every value is checked and brought to its stored form first, and only
    // then does the transaction write them. One bad value therefore refuses the request before
    // anything is stored.
    routes.Post("/profile", Routes::Auth::Required, [](Call& call) {
        AllowOnly(call.body, {"values"});
        auto it = call.body.find("values");
        if (it == call.body.end() || !it->is_object())
            throw HttpError{400, "values must be an object of keys and values"};
        if (it->size() > kMaxValuesPerRequest) throw HttpError{400, "too many values"};
        std::vector<std::pair<std::string, std::string>> values;
        for (const auto& [key, value] : it->items()) {
            std::string text;
            // A number may come as JSON text or as a JSON integer, so "5" and 5 end up the same.
            // Fractions, booleans, null and nested values are refused.
            if (value.is_string()) {
                text = value.get<std::string>();
            } else if (value.is_number_integer()) {
                text = std::to_string(value.get<std::int64_t>());
            } else {
                throw HttpError{400, key + " is not a number"};
            }
            std::string why = sync::CheckValue(key, text, call.options.levelCount);
            if (!why.empty()) throw HttpError{400, why};
            // Numeric values are parsed and printed again so that the stored text has one plain
            // decimal form, which the CASTs in the SQL below can read. Reward text is kept as
            // sent. The dereference relies on CheckValue having refused text that does not parse,
            // so it must stay after that check.
            if (sync::KindOfKey(key) != sync::KeyKind::RewardText)
                text = std::to_string(*sync::ParseDecimal(text));
            values.emplace_back(key, text);
        }
        // The statement is chosen per key: most keys take the new value, while the unlocked level
        // keeps the larger one. With 12 stored, a report of 9 leaves 12. The CASTs matter because,
        // compared as text, "9" would rank above "10".
        call.db.Transact([&](pqxx::work& w) {
            for (const auto& [key, value] : values) {
                // The unlocked level only grows, whichever computer reports first.
                w.exec_params(
                    key == sync::kUserLevelsKey
                        ? "INSERT INTO profile_values (account_id, key, value) VALUES ($1, $2, $3) "
                          "ON CONFLICT (account_id, key) DO UPDATE SET value = CASE WHEN "
                          "CAST(EXCLUDED.value AS BIGINT) > CAST(profile_values.value AS BIGINT) "
                          "THEN EXCLUDED.value ELSE profile_values.value END"
                        : "INSERT INTO profile_values (account_id, key, value) VALUES ($1, $2, $3) "
                          "ON CONFLICT (account_id, key) DO UPDATE SET value = EXCLUDED.value",
                    call.account, key, value);
            }
        });
        // Counts the values accepted, including an unlocked level that lost to a higher stored
        // one.
        return Reply{200, {{"stored", values.size()}}};
    });

    routes.Get("/levels", Routes::Auth::Required, [](Call& call) {
        json stars = json::object(), scores = json::object();
        call.db.Transact([&](pqxx::work& w) {
            for (const auto& row : w.exec_params(
                     "SELECT level, stars, score FROM level_results WHERE account_id = $1 "
                     "ORDER BY level",
                     call.account)) {
                // The level is read as text because it becomes a JSON object key. A result for
                // level 7 with 3 stars and score 1200 gives "7": 3 in stars and "7": 1200 in
                // scores.
                std::string level = row[0].as<std::string>();
                stars[level] = row[1].as<int>();
                scores[level] = row[2].as<std::int64_t>();
            }
        });
        return Reply{200, {{"stars", stars}, {"scores", scores}}};
    });

    routes.Post("/levels", Routes::Auth::Required, [](Call& call) {
        AllowOnly(call.body, {"results"});
        auto it = call.body.find("results");
        if (it == call.body.end() || !it->is_array())
            throw HttpError{400, "results must be a list of level results"};
        if (it->size() > static_cast<std::size_t>(sync::kLevelBatch))
            throw HttpError{400, "at most 100 level results at a time"};
        // Three parallel lists: index i in each belongs to the same result, and unnest in the SQL
        // below joins them back into rows. They must be filled together and in the same order.
        std::vector<std::int64_t> levels, scores, stars;
        std::set<std::int64_t> seen;
        for (const json& result : *it) {
            if (!result.is_object()) throw HttpError{400, "a level result must be an object"};
            AllowOnly(result, {"level", "score", "stars"});
            std::int64_t level = IntField(result, "level");
            std::int64_t score = IntField(result, "score");
            std::int64_t star = IntField(result, "stars");
            std::string why = sync::CheckLevelResult(level, score, star, call.options.levelCount);
            if (!why.empty()) throw HttpError{400, why + " (level " + std::to_string(level) + ")"};
            // A level may occur once per request, since PostgreSQL fails an INSERT ... ON CONFLICT
            // DO UPDATE that would change the same row twice.
            if (!seen.insert(level).second)
                throw HttpError{400, "level " + std::to_string(level) + " appears twice"};
            levels.push_back(level);
            scores.push_back(score);
            stars.push_back(star);
        }
        // An empty list is a valid request: it skips the database and answers with stored 0 and
        // upTo 0. Otherwise one statement writes the whole batch. Score and stars are raised
        // separately, so 500 points with 3 stars followed by 900 points with 1 star is kept as 900
        // points with 3 stars.
        if (!levels.empty()) {
            call.db.Transact([&](pqxx::work& w) {
                // A result never lowers the best one kept.
                w.exec_params(
                    "INSERT INTO level_results (account_id, level, score, stars) "
                    "SELECT $1, u.level, u.score, u.stars FROM unnest(CAST($2 AS INT[]), "
                    "CAST($3 AS BIGINT[]), CAST($4 AS INT[])) AS u (level, score, stars) "
                    "ON CONFLICT (account_id, level) DO UPDATE SET "
                    "score = GREATEST(level_results.score, EXCLUDED.score), "
                    "stars = GREATEST(level_results.stars, EXCLUDED.stars)",
                    call.account, IntArray(levels), IntArray(scores), IntArray(stars));
            });
        }
        // The set is ordered, so its last element is the highest level in this request: levels 7,
        // 3 and 5 give 7. It says nothing about levels stored earlier.
        std::int64_t upTo = seen.empty() ? 0 : *seen.rbegin();
        return Reply{200, {{"stored", levels.size()}, {"upTo", upTo}}};
    });
}

}  // namespace bloom::server
