#include "server/migrations.h"

#include <chrono>
#include <thread>

#include "server/database.h"

namespace bloom::server {

std::vector<std::string> ApplyMigrations(Database& db, const std::vector<Migration>& migrations) {
    // Two copies creating the bookkeeping table at once: one of them fails on the catalog
    // ("already exists" or its unique index); by the retry the table exists.
    for (int attempt = 0;; ++attempt) {
        try {
            db.Transact([](pqxx::work& w) {
                w.exec(
                    "CREATE TABLE IF NOT EXISTS schema_migrations (version INT PRIMARY KEY, "
                    "name TEXT NOT NULL, applied_at TIMESTAMPTZ NOT NULL DEFAULT now())");
            });
            break;
        } catch (const pqxx::sql_error&) {
            if (attempt >= 10) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(20 * (attempt + 1)));
        }
    }
    std::vector<std::string> applied;
    for (const Migration& m : migrations) {
        bool ran = db.Transact([&](pqxx::work& w) {
            // A copy applying the same version holds this row until it commits; we then
            // find it there and skip.
            pqxx::result claimed = w.exec_params(
                "INSERT INTO schema_migrations (version, name) VALUES ($1, $2) "
                "ON CONFLICT (version) DO NOTHING",
                m.version, m.name);
            if (claimed.affected_rows() == 0) return false;
            w.exec(m.sql);
            return true;
        });
        if (ran) applied.push_back(m.name);
    }
    return applied;
}

}  // namespace bloom::server
