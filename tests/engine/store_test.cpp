// The profile store on disk: values survive reopening and a killed process, damaged files are
// moved aside without a crash, and bad rows or folders never take the rest of the profile down.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "engine/sqlite_store.h"

using engine::SqliteStore;
using engine::StoreValue;
namespace fs = std::filesystem;

namespace {

class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        std::string name = "bloom-store-" + std::to_string(getpid()) + "-" + std::to_string(rd());
        path_ = fs::temp_directory_path() / name;
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on the file behind the store's back, as another program would.
void RawExec(const fs::path& p, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << msg;
}

std::vector<fs::path> AsideFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos)
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

class SqliteStoreTest : public ::testing::Test {
  protected:
    std::unique_ptr<SqliteStore> Open() { return SqliteStore::Open(db.string(), log); }
    std::string Log() const { return log.str(); }

    TempDir dir;
    fs::path db = dir.Path() / "profile.db";
    std::ostringstream log;
};

TEST_F(SqliteStoreTest, TypedValuesSurviveReopening) {
    const std::vector<std::pair<std::string, StoreValue>> entries = {
        {"Gems", 20},
        {"Level.007.StarsCount", 3},
        {"IntMin", INT_MIN},
        {"IntMax", INT_MAX},
        {"Zero", 0},
        {"RestLifeTimer", 899.25f},
        {"FloatTiny", std::numeric_limits<float>::denorm_min()},
        {"FloatMax", -std::numeric_limits<float>::max()},
        {"FloatInf", std::numeric_limits<float>::infinity()},
        {"DateOfExit", std::string("12/31/2024 23:59:59")},
        {"Empty", std::string()},
        {"Quote'd \"key\"", std::string("it's \"quoted\"")},
        {"x'); DROP TABLE entries; --", std::string("'; DELETE FROM entries; --")},
        {"Ключ 钥匙 🌸", std::string("Grüße, 花, ❤️")},
        {"", std::string("empty key")},
    };
    {
        auto store = Open();
        ASSERT_TRUE(store->IsPersistent());
        for (auto& [key, value] : entries) {
            if (auto* i = std::get_if<int>(&value)) store->SetInt(key, *i);
            if (auto* f = std::get_if<float>(&value)) store->SetFloat(key, *f);
            if (auto* t = std::get_if<std::string>(&value)) store->SetString(key, *t);
        }
        store->SetFloat("NaN", std::numeric_limits<float>::quiet_NaN());
        store->Flush();
        EXPECT_FALSE(store->HasPendingChanges());
    }
    auto store = Open();
    // Read back through the getter of the stored type; defaults would show as 7 / "default".
    auto readBack = [&](const std::string& key, const StoreValue& like) -> StoreValue {
        if (std::holds_alternative<int>(like)) return store->GetInt(key, 7);
        if (std::holds_alternative<float>(like)) return store->GetFloat(key, 7);
        return store->GetString(key, "default");
    };
    for (auto& [key, value] : entries) EXPECT_EQ(readBack(key, value), value) << key;
    EXPECT_TRUE(std::isnan(store->GetFloat("NaN")));
    EXPECT_EQ(store->All().size(), entries.size() + 1);
    EXPECT_EQ(Log(), "") << "a healthy profile opens silently";
}

TEST_F(SqliteStoreTest, OverwriteWithAnotherTypeAndWrongTypeReadsGiveTheDefault) {
    {
        auto store = Open();
        store->SetInt("Music", 1);
        store->SetFloat("Music", 0.5f);  // the last write decides the type
        store->SetString("Name", "Ann");
        store->SetInt("Lifes", 5);
    }
    auto store = Open();
    EXPECT_EQ(store->GetFloat("Music"), 0.5f);
    EXPECT_EQ(store->GetInt("Music", -1), -1);
    EXPECT_EQ(store->GetString("Music", "d"), "d");
    EXPECT_EQ(store->GetInt("Name", 4), 4);
    EXPECT_EQ(store->GetFloat("Lifes", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("Lifes"), "");
    EXPECT_EQ(store->GetInt("Missing", 9), 9);
    EXPECT_TRUE(store->HasKey("Lifes"));
}

TEST_F(SqliteStoreTest, DeletesArePersisted) {
    {
        auto store = Open();
        for (const char* key : {"a", "b", "c"}) store->SetInt(key, 1);
        store->Flush();
        store->DeleteKey("b");
        store->DeleteKey("never-set");
        store->Flush();
    }
    {
        auto store = Open();
        EXPECT_TRUE(store->HasKey("a"));
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_TRUE(store->HasKey("c"));
        // Deleting everything and writing again in the same flush keeps only the new key.
        store->DeleteAll();
        store->SetString("d", "new");
        store->Flush();
    }
    {
        auto store = Open();
        ASSERT_EQ(store->All().size(), 1u);
        EXPECT_EQ(store->GetString("d"), "new");
        store->DeleteAll();  // left to the destructor
    }
    EXPECT_TRUE(Open()->All().empty());
}

TEST_F(SqliteStoreTest, SetThenDeleteBeforeFlushLeavesNothingBehind) {
    {
        auto store = Open();
        store->SetInt("kept", 1);
        store->Flush();
        store->SetInt("kept", 2);
        store->SetInt("temp", 3);
        store->DeleteKey("temp");
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("kept"), 2);
    EXPECT_FALSE(store->HasKey("temp"));
}

// A profile file that is not a valid store, built in place of db.
struct DamageCase {
    const char* name;
    void (*make)(const fs::path& db);
};

void MakeValidProfile(const fs::path& db) {
    std::ostringstream quiet;
    auto store = SqliteStore::Open(db.string(), quiet);
    for (int i = 0; i < 400; ++i)
        store->SetString("Key" + std::to_string(i), std::string(200, 'x'));
}

const DamageCase kDamageCases[] = {
    {"GarbageBytes",
     [](const fs::path& db) {
         std::string bytes;
         std::mt19937 rng(7);
         for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>(rng()));
         WriteBytes(db, bytes);
     }},
    {"TextFile", [](const fs::path& db) { WriteBytes(db, "Gems=20\nLifes=5\n"); }},
    {"ForeignSqliteSchema",
     [](const fs::path& db) {
         RawExec(db,
                 "CREATE TABLE scores(name TEXT, points INTEGER);"
                 "INSERT INTO scores VALUES('ann', 3);");
     }},
    {"ForeignTableNamedLikeOurs",
     [](const fs::path& db) {
         RawExec(db, "CREATE TABLE entries(key TEXT, type INTEGER, value);");
     }},
    {"OursWithWrongColumns",
     [](const fs::path& db) {
         RawExec(db,
                 "CREATE TABLE entries(k TEXT PRIMARY KEY, v);"
                 "PRAGMA application_id = 1114402669; PRAGMA user_version = 1;");
     }},
    {"NewerFormat",
     [](const fs::path& db) {
         MakeValidProfile(db);
         RawExec(db, "PRAGMA user_version = 2;");
     }},
    {"HeaderOverwritten",
     [](const fs::path& db) {
         MakeValidProfile(db);
         std::string bytes = ReadBytes(db);
         ASSERT_GT(bytes.size(), 100u);
         for (int i = 0; i < 100; ++i) bytes[i] = '\x5a';
         WriteBytes(db, bytes);
     }},
    {"PagesOverwritten",
     [](const fs::path& db) {
         MakeValidProfile(db);
         std::string bytes = ReadBytes(db);
         ASSERT_GT(bytes.size(), 8192u);
         for (size_t i = 4096; i < bytes.size(); i += 3) bytes[i] = '\xff';
         WriteBytes(db, bytes);
     }},
    {"Truncated",
     [](const fs::path& db) {
         MakeValidProfile(db);
         std::string bytes = ReadBytes(db);
         WriteBytes(db, bytes.substr(0, bytes.size() / 2));
     }},
    {"Directory", [](const fs::path& db) { fs::create_directories(db / "inside"); }},
};

class DamagedProfileTest : public SqliteStoreTest,
                           public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedProfileTest, IsMovedAsideAndAFreshProfileStarts) {
    GetParam().make(db);
    bool wasFile = fs::is_regular_file(db);
    std::string original = wasFile ? ReadBytes(db) : "";
    // SQLite takes over (and drops) an unusable journal beside a file it can read; beside
    // any other file the journal must be kept with it.
    bool sqliteFile = original.rfind(std::string("SQLite format 3\0", 16), 0) == 0;
    WriteBytes(db.string() + "-wal", "stale journal");

    {
        auto store = Open();
        ASSERT_TRUE(store->IsPersistent()) << Log();
        EXPECT_TRUE(store->All().empty());
        store->SetInt("Gems", 20);
        store->Flush();
    }

    auto aside = AsideFiles(dir.Path());
    ASSERT_EQ(aside.size(), sqliteFile ? 1u : 2u) << Log();
    const fs::path& moved = aside[0];
    if (!sqliteFile) {
        EXPECT_EQ(aside[1], moved.string() + "-wal");
        EXPECT_EQ(ReadBytes(aside[1]), "stale journal");
    }
    if (wasFile) {
        EXPECT_EQ(ReadBytes(moved), original) << "the damaged file is kept as it was";
    }
    EXPECT_NE(Log().find(db.string()), std::string::npos) << Log();
    EXPECT_NE(Log().find(moved.string()), std::string::npos) << Log();
    EXPECT_NE(Log().find("fresh profile"), std::string::npos) << Log();
    // yyyymmdd-hhmmss after the marker
    std::string stamp = moved.filename().string().substr(std::string("profile.db.damaged-").size());
    EXPECT_EQ(stamp.size(), 15u) << stamp;

    log.str("");
    auto store = Open();
    EXPECT_EQ(store->GetInt("Gems"), 20);
    EXPECT_EQ(Log(), "");
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedProfileTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SqliteStoreTest, EachDamagedFileIsKeptUnderItsOwnName) {
    WriteBytes(db, "not a database, first");
    Open();
    WriteBytes(db, "not a database, second file of the same kind");
    Open();
    auto aside = AsideFiles(dir.Path());
    ASSERT_EQ(aside.size(), 2u) << Log();
    std::set<std::string> contents = {ReadBytes(aside[0]), ReadBytes(aside[1])};
    EXPECT_EQ(contents.size(), 2u);
}

TEST_F(SqliteStoreTest, UnreadableRowsAreSkippedAndTheRestKept) {
    {
        auto store = Open();
        store->SetInt("Gems", 20);
        store->SetString("DateOfExit", "yesterday");
    }
    RawExec(db,
            "INSERT INTO entries VALUES('BadTag', 99, 1);"
            "INSERT INTO entries VALUES('IntAsText', 1, 'five');"
            "INSERT INTO entries VALUES('IntTooBig', 1, 5000000000);"
            "INSERT INTO entries VALUES('FloatTooBig', 2, 1e300);"
            "INSERT INTO entries VALUES('FloatAsText', 2, 'x');"
            "INSERT INTO entries VALUES('TextAsNull', 3, NULL);"
            "INSERT INTO entries VALUES(x'4b4559', 1, 3);"  // a key stored as a blob
            "INSERT INTO entries VALUES('TagAsText', 'one', 3);"
            "INSERT INTO entries VALUES('FloatFromInt', 2, 4);");
    {
        auto store = Open();
        ASSERT_TRUE(store->IsPersistent());
        EXPECT_EQ(store->GetInt("Gems"), 20);
        EXPECT_EQ(store->GetString("DateOfExit"), "yesterday");
        EXPECT_EQ(store->GetFloat("FloatFromInt"), 4.0f);
        EXPECT_EQ(store->All().size(), 3u);
        EXPECT_NE(Log().find("skipped 8 unreadable entries"), std::string::npos) << Log();
        EXPECT_TRUE(AsideFiles(dir.Path()).empty());
        // Writing a key over a bad row replaces it.
        store->SetInt("BadTag", 2);
    }
    log.str("");
    auto store = Open();
    EXPECT_EQ(store->GetInt("BadTag"), 2);
    EXPECT_NE(Log().find("skipped 7 unreadable entries"), std::string::npos) << Log();
}

TEST_F(SqliteStoreTest, FallsBackToMemoryWhenNoFileCanBeCreated) {
    WriteBytes(dir.Path() / "plain-file", "x");
    fs::path impossible = dir.Path() / "plain-file" / "sub" / "profile.db";
    auto store = SqliteStore::Open(impossible.string(), log);
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_NE(Log().find(impossible.string()), std::string::npos) << Log();
    EXPECT_NE(Log().find("will not be saved"), std::string::npos) << Log();
    store->SetInt("Gems", 3);
    store->Flush();
    EXPECT_EQ(store->GetInt("Gems"), 3);
    EXPECT_EQ(ReadBytes(dir.Path() / "plain-file"), "x");
}

TEST_F(SqliteStoreTest, FailedFlushKeepsChangesAndRetries) {
    auto store = Open();
    store->SetInt("Gems", 1);
    store->Flush();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("Gems", 2);
    store->Flush();  // waits for the lock, then gives up
    EXPECT_TRUE(store->HasPendingChanges());
    EXPECT_NE(Log().find("could not be saved"), std::string::npos) << Log();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    store->Flush();
    EXPECT_FALSE(store->HasPendingChanges());
    store.reset();
    EXPECT_EQ(Open()->GetInt("Gems"), 2);
}

TEST_F(SqliteStoreTest, JournalLeftWithoutItsFileIsNotReplayedIntoAFreshProfile) {
    // A killed process leaves its committed changes in the journal; then only the main file
    // is lost (deleted by hand, restored from an old copy, ...).
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::ostringstream quiet;
        auto store = SqliteStore::Open(db.string(), quiet);
        for (int i = 0; i < 50; ++i) store->SetInt("Old" + std::to_string(i), i);
        store->Flush();
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(fs::exists(db.string() + "-wal"));
    fs::remove(db);

    {
        auto store = Open();
        ASSERT_TRUE(store->IsPersistent()) << Log();
        EXPECT_TRUE(store->All().empty());
        store->SetInt("New", 1);
    }
    auto store = Open();
    EXPECT_EQ(store->All().size(), 1u);
    EXPECT_EQ(store->GetInt("New"), 1);
}

TEST_F(SqliteStoreTest, FlushedValuesSurviveSigkillRightAfterFlush) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::ostringstream quiet;
        auto store = SqliteStore::Open(db.string(), quiet);
        store->SetInt("Gems", 20);
        store->SetFloat("RestLifeTimer", 12.5f);
        store->SetString("DateOfExit", "now");
        store->SetInt("Doomed", 1);
        store->Flush();
        store->DeleteKey("Doomed");
        store->SetInt("Gems", 19);
        store->Flush();
        store->SetInt("Unflushed", 1);
        store->SetInt("Gems", 0);
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto store = Open();
    EXPECT_EQ(store->GetInt("Gems"), 19);
    EXPECT_EQ(store->GetFloat("RestLifeTimer"), 12.5f);
    EXPECT_EQ(store->GetString("DateOfExit"), "now");
    EXPECT_FALSE(store->HasKey("Doomed"));
    EXPECT_FALSE(store->HasKey("Unflushed"));
    EXPECT_EQ(Log(), "");
}

// Kills a process that flushes in a loop at an arbitrary moment: every flush it reported
// done must be there, and no flush may be half applied.
TEST_F(SqliteStoreTest, KillDuringFlushesKeepsEveryCompletedFlushWhole) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 6; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            std::ostringstream quiet;
            auto store = SqliteStore::Open(db.string(), quiet);
            for (int i = store->GetInt("a") + 1;; ++i) {
                store->SetInt("a", i);
                for (int k = 0; k < 20; ++k)
                    store->SetString("b" + std::to_string(k), std::to_string(i));
                store->Flush();
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(2);
            }
        }
        close(fds[1]);
        int done = 0;
        int reports = 0;
        int target = 3 + static_cast<int>(rng() % 20);
        while (reports < target && read(fds[0], &done, sizeof done) == sizeof done) ++reports;
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        for (int v; read(fds[0], &v, sizeof v) == sizeof v;) done = v;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped on its own";

        auto store = Open();
        int a = store->GetInt("a");
        EXPECT_GE(a, done) << "round " << round;
        EXPECT_LE(a, done + 1) << "round " << round;
        for (int k = 0; k < 20; ++k)
            ASSERT_EQ(store->GetString("b" + std::to_string(k)), std::to_string(a))
                << "round " << round;
    }
    EXPECT_EQ(Log(), "");
}

class DefaultPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    void TearDown() override {
        for (auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    TempDir dir;
};

TEST_F(DefaultPathTest, PrefersXdgDataHomeAndCreatesTheFolder) {
    fs::path xdg = dir.Path() / "xdg";
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    setenv("HOME", (dir.Path() / "home").c_str(), 1);
    EXPECT_EQ(SqliteStore::DefaultPath(), (xdg / "bloomchain" / "profile.db").string());
    EXPECT_TRUE(fs::is_directory(xdg / "bloomchain"));
}

TEST_F(DefaultPathTest, FallsBackToHomeThenToTheWorkingFolder) {
    fs::path home = dir.Path() / "home";
    const fs::path expectHome = home / ".local" / "share" / "bloomchain" / "profile.db";
    setenv("HOME", home.c_str(), 1);
    for (const char* xdg : {"", "relative/dir"}) {
        setenv("XDG_DATA_HOME", xdg, 1);
        EXPECT_EQ(SqliteStore::DefaultPath(), expectHome.string()) << "XDG_DATA_HOME=" << xdg;
    }
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SqliteStore::DefaultPath(), expectHome.string());
    EXPECT_TRUE(fs::is_directory(expectHome.parent_path()));

    // A home whose folders cannot be made is not usable either.
    WriteBytes(dir.Path() / "file", "x");
    setenv("HOME", (dir.Path() / "file").c_str(), 1);
    EXPECT_EQ(SqliteStore::DefaultPath(), "./bloomchain-profile.db");
    unsetenv("HOME");
    EXPECT_EQ(SqliteStore::DefaultPath(), "./bloomchain-profile.db");
}

}  // namespace
