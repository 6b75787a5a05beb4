/*
 * Checks that schema migrations run once and in order, that a failing one is undone as a whole,
 * and that servers starting side by side do not apply them twice. The first two tests hand short
 * lists to ApplyMigrations, the last starts real server processes.
 */
#include <gtest/gtest.h>

#include <future>

#include "server/database.h"
#include "server/migrations.h"
#include "support/service_process.h"

namespace bloom::test {
namespace {

TEST(Migrations, ApplyOnceInVersionOrder) {
    TestDatabase db;
    server::Database pool(db.url(), 2);
    const std::vector<server::Migration> migrations = {
        {1, "001_first", "CREATE TABLE first (n INT); INSERT INTO first VALUES (1);"},
        {2, "002_second", "INSERT INTO first VALUES (2);"},
    };
    EXPECT_EQ(server::ApplyMigrations(pool, migrations),
              (std::vector<std::string>{"001_first", "002_second"}));
    // ApplyMigrations returns the names it applied in this call, so a second run over the same
    // list returns none.
    EXPECT_TRUE(server::ApplyMigrations(pool, migrations).empty());
    EXPECT_EQ(db.Query("SELECT string_agg(n::text, ',' ORDER BY n) FROM first")[0][0], "1,2");
}

TEST(Migrations, FailedMigrationLeavesNoTrace) {
    TestDatabase db;
    server::Database pool(db.url(), 1);
    // The table is created before the statement that fails, so it can be absent afterwards only if
    // the creation was rolled back too.
    const std::vector<server::Migration> broken = {
        {1, "001_broken", "CREATE TABLE half (n INT); SELECT no_such_column FROM half;"}};
    EXPECT_ANY_THROW(server::ApplyMigrations(pool, broken));
    EXPECT_EQ(db.Query("SELECT count(*) FROM schema_migrations")[0][0], "0");
    EXPECT_EQ(db.Query("SELECT to_regclass('half') IS NULL")[0][0], "t");
}

TEST(Migrations, CopiesStartingTogetherShareOneSchema) {
    TestDatabase db;
    std::vector<std::unique_ptr<ServiceProcess>> copies;
    for (int i = 0; i < 4; ++i) copies.push_back(std::make_unique<ServiceProcess>(db.url()));
    std::vector<std::future<bool>> started;
    // std::launch::async runs each Start on a thread of its own, so that the four copies come up
    // at the same time.
    for (auto& copy : copies)
        started.push_back(std::async(std::launch::async, [&copy] { return copy->Start(); }));
    for (auto& s : started) EXPECT_TRUE(s.get());
    EXPECT_EQ(db.Query("SELECT count(*) FROM schema_migrations")[0][0],
              std::to_string(server::BuiltInMigrations().size()));
}

}  // namespace
}  // namespace bloom::test
