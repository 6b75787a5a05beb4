// The profile store on disk: values survive reopening and a killed process, damaged files are
// moved aside without a crash, and bad rows or folders never take the rest of the profile down.
#include <grp.h>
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
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "engine/sqlite_store.h"
#include "support/numbered.h"
#include "support/temp_dir.h"

using engine::SqliteStore;
using engine::StoreValue;
namespace fs = std::filesystem;

namespace {

using bloom::testing_support::Numbered;
using bloom::testing_support::TempDir;

// Puts SqliteStore to work on real files in a temporary folder and judges it from outside: by
// reopening the file, comparing its bytes, changing rows through plain SQLite, and running child
// processes that lose their rights or are killed. Many tests write inside an inner block, because
// the store saves and closes at the end of it and only then does the next Open() show what reached
// the disk. The stores opened by the fixture share one log, which must stay empty where nothing is
// wrong. One table of file states feeds a single test body, and the last tests steer the default
// path through environment variables.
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
    // SQLite creates the file if it is missing, which the states that start from nothing rely on.
    // A failed ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // Copied before the buffer is freed. The result is checked only after closing, since a failed
    // ASSERT returns at once and would leave the database open.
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
    // A folder is listed in no fixed order. Once sorted, a file comes right before its own "-wal",
    // which has the same name with more at the end, and the tests index the result on that basis.
    std::sort(out.begin(), out.end());
    return out;
}

class SqliteStoreTest : public ::testing::Test {
  protected:
    // Each call makes a new store on the same file, so a test can hold one open and look at the
    // disk through another.
    std::unique_ptr<SqliteStore> Open() { return SqliteStore::Open(db.string(), log); }
    std::string Log() const { return log.str(); }

    // `db` is built from `dir`, and members are set up in the order they are declared, so `dir`
    // must stay above it.
    TempDir dir;
    fs::path db = dir.Path() / "profile.db";
    std::ostringstream log;
};

TEST_F(SqliteStoreTest, TypedValuesSurviveReopening) {
    // Takes in the ends of the int range, the smallest and largest floats, infinity, text in
    // several scripts, and quotes that would end an SQL literal if keys or values were pasted into
    // the statement.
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
            // The variant holds one type at a time, so no entry goes through more than one setter.
            if (auto* i = std::get_if<int>(&value)) store->SetInt(key, *i);
            if (auto* f = std::get_if<float>(&value)) store->SetFloat(key, *f);
            if (auto* t = std::get_if<std::string>(&value)) store->SetString(key, *t);
        }
        // Kept out of `entries` because NaN is not equal to itself, so the comparison in the loop
        // below would fail even when it was stored well.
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
    // One more than the list, for "NaN". Two keys merged into one, or a stray extra row, would
    // show here.
    EXPECT_EQ(store->All().size(), entries.size() + 1);
    EXPECT_EQ(Log(), "") << "a healthy profile opens silently";
}

// Readers keep what they read while the generation stays: every write and delete moves it
// (the same value written again too), reads and flushes do not, and no two stores share one.
// While held, flushes write nothing; letting go writes what they asked for, and a store
// closed while held leaves the file as it was (a start that failed before the window).
TEST_F(SqliteStoreTest, HeldWritesReachTheFileOnlyWhenLetGo) {
    {
        auto s = Open();
        s->SetInt("Lifes", 5);
        s->Flush();
    }
    {
        auto s = Open();
        s->HoldWrites(true);
        s->SetInt("Lifes", 4);
        s->SetString("Name", "Ann");
        s->Flush();
        // A second store sees what is in the file, not the changes still pending in `s`.
        EXPECT_EQ(Open()->GetInt("Lifes"), 5) << "a held flush wrote";
        s->HoldWrites(false);
        EXPECT_EQ(Open()->GetInt("Lifes"), 4) << "letting go did not write the held flush";
        EXPECT_EQ(Open()->GetString("Name"), "Ann");
    }
    {
        auto s = Open();
        s->HoldWrites(true);
        s->SetInt("Lifes", 3);
        s->DeleteKey("Name");
        s->Flush();
    }
    EXPECT_EQ(Open()->GetInt("Lifes"), 4) << "closed while held, it saved";
    EXPECT_TRUE(Open()->HasKey("Name"));
    // Changes dropped by closing while held are not reported as a failed save.
    EXPECT_EQ(Log().find("could not be saved"), std::string::npos) << Log();
}

TEST_F(SqliteStoreTest, EveryWriteAndDeleteMovesTheGenerationOfThatStoreOnly) {
    auto disk = Open();
    ASSERT_TRUE(disk->IsPersistent());
    engine::MemoryStore memory;
    for (engine::Store* store :
         {static_cast<engine::Store*>(disk.get()), static_cast<engine::Store*>(&memory)}) {
        // Each store takes its turn as the one written to while the other must stand still. The
        // cast gives both branches of the conditional the type Store&.
        engine::Store& other = store == &memory ? static_cast<engine::Store&>(*disk) : memory;
        const std::function<void(engine::Store&)> writes[] = {
            [](engine::Store& s) { s.SetInt("Bomb", 3); },
            [](engine::Store& s) { s.SetInt("Bomb", 3); },
            [](engine::Store& s) { s.SetFloat("Volume", 0.5f); },
            [](engine::Store& s) { s.SetString("Name", "Ann"); },
            [](engine::Store& s) { s.DeleteKey("Bomb"); },
            [](engine::Store& s) { s.DeleteAll(); },
        };
        // Starts with the generations of both stores, so each insert below shows that the new
        // number repeats neither an earlier one of this store nor the other's.
        std::set<std::uint64_t> seen{store->generation(), other.generation()};
        EXPECT_NE(store->generation(), other.generation());
        for (const auto& write : writes) {
            const std::uint64_t otherBefore = other.generation();
            write(*store);
            EXPECT_TRUE(seen.insert(store->generation()).second);
            EXPECT_EQ(other.generation(), otherBefore);
            const std::uint64_t after = store->generation();
            (void)store->GetInt("Bomb");
            (void)store->HasKey("Name");
            (void)store->All();
            store->Flush();
            EXPECT_EQ(store->generation(), after);
        }
    }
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
    // A read of another type does not convert: the stored 0.5 gives -1 here, not 0, and the int 5
    // read as a float below gives 2.5, not 5.
    EXPECT_EQ(store->GetInt("Music", -1), -1);
    EXPECT_EQ(store->GetString("Music", "d"), "d");
    EXPECT_EQ(store->GetInt("Name", 4), 4);
    EXPECT_EQ(store->GetFloat("Lifes", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("Lifes"), "");
    EXPECT_EQ(store->GetInt("Missing", 9), 9);
    // HasKey looks at the key alone, whatever type its value has.
    EXPECT_TRUE(store->HasKey("Lifes"));
}

TEST_F(SqliteStoreTest, DeletesArePersisted) {
    {
        auto store = Open();
        for (const char* key : {"a", "b", "c"}) store->SetInt(key, 1);
        store->Flush();
        store->DeleteKey("b");
        // Deleting a key that was never stored must not upset the flush that carries the real
        // delete.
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
        // "kept" already has a row in the file and must be overwritten, while "temp" exists only
        // as a pending change that its delete has to cancel. No flush follows, so the destructor
        // does the saving.
        store->SetInt("kept", 2);
        store->SetInt("temp", 3);
        store->DeleteKey("temp");
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("kept"), 2);
    EXPECT_FALSE(store->HasKey("temp"));
}

// Some 400 * 200 = 80000 bytes of text spread the file over many pages, enough for the states that
// damage one page or cut the file in half. The store saves when it is destroyed at the end, and
// its messages go to `quiet`, not to the log of the test.
void MakeValidProfile(const fs::path& db) {
    std::ostringstream quiet;
    auto store = SqliteStore::Open(db.string(), quiet);
    store->SetInt("Gems", 20);
    for (int i = 0; i < 400; ++i)
        store->SetString("Key" + std::to_string(i), std::string(200, 'x'));
}

// A profile whose last flushes are only in its write-ahead log, as a game stopped before
// closing leaves it (without the shared-memory file, as a copy of it would be).
void MakeProfileInItsLog(const fs::path& db) {
    // Built in a folder of its own, so that only the two files copied below end up beside `db`.
    const fs::path side = db.parent_path() / "side";
    fs::create_directories(side);
    std::ostringstream quiet;
    auto store = SqliteStore::Open((side / "p.db").string(), quiet);
    store->SetInt("Gems", 20);
    store->Flush();
    // Copied while the store is still open: when the last connection closes, SQLite moves the log
    // into the main file and deletes it, and there would be no log left to copy.
    fs::copy_file(side / "p.db", db);
    fs::copy_file(side / "p.db-wal", db.string() + "-wal");
    store.reset();
    fs::remove_all(side);
}

// Changes the range in place and keeps the length of the file; the range must lie inside it.
void OverwriteBytes(const fs::path& db, size_t from, size_t count, char byte) {
    std::string bytes = ReadBytes(db);
    ASSERT_GE(bytes.size(), from + count);
    for (size_t i = from; i < from + count; ++i) bytes[i] = byte;
    WriteBytes(db, bytes);
}

// What opening a profile file came to, as the game would meet it.
struct Opened {
    bool loaded = false;
    bool saving = false;
    // -1 is also the default that the child passes to GetInt, so it means that no value was found.
    int gems = -1;       // "Gems" as opened; 20 when the prepared profile was read
    int gemsAgain = -1;  // "Gems" on the next start, after this one wrote 21
    std::string notice;
    std::string movedTo;
    std::string log;
};

// Opens db twice in a child process without root's powers (so that file permissions
// count), writing 21 to "Gems" the first time.
Opened OpenAsPlayer(const fs::path& db) {
    // The child sends one text through the pipe: the notice led by its size, movedTo on a line of
    // its own, then loaded, saving, gems and gemsAgain, and the log up to the end. A notice of
    // "abc" goes as "3:abc", so it can hold line breaks without confusing the reader.
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Root is not held back by file permissions, so the child becomes an ordinary user before
        // it opens anything. The groups are given up first, because after setuid it would no
        // longer have the right to change them.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        std::ostringstream log;
        std::string out;
        {
            // The block ends the first store before the second Open below, as if the game had been
            // closed and started again.
            auto store = SqliteStore::Open(db.string(), log);
            const auto& o = store->Opening();
            // Taken before 21 is written, so that "Gems" shows what was loaded.
            out = std::to_string(o.loaded) + " " + std::to_string(o.saving) + " " +
                  std::to_string(store->GetInt("Gems", -1)) + " ";
            store->SetInt("Gems", 21);
            store->Flush();
            // `o` refers into the store, so its text has to be copied before the block ends. The
            // notice and movedTo go in front of the numbers gathered above.
            out = std::to_string(o.notice.size()) + ":" + o.notice + "\n" + o.movedTo + "\n" + out;
        }
        out += std::to_string(SqliteStore::Open(db.string(), log)->GetInt("Gems", -1)) + "\n";
        out += log.str();
        if (write(fds[1], out.data(), out.size()) != static_cast<ssize_t>(out.size())) _exit(2);
        // _exit skips the clean-up and the buffered output that the child has inherited from the
        // test program; only the parent may run those.
        _exit(0);
    }
    // The read below ends only when no one holds the write end, so the parent has to close its own
    // copy.
    close(fds[1]);
    std::string text;
    char buf[4096];
    // Read to the end before waiting: a child with more to say than the pipe holds would block in
    // write while the parent blocked in waitpid.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Opened o;
    std::istringstream in(text);
    size_t noticeSize = 0;
    char colon = 0;
    in >> noticeSize >> colon;
    o.notice.resize(noticeSize);
    // Taken by count and not by line. The ignore after it skips the line break that the child puts
    // behind the notice.
    in.read(o.notice.data(), static_cast<std::streamsize>(noticeSize));
    in.ignore(1);
    std::getline(in, o.movedTo);
    in >> o.loaded >> o.saving >> o.gems >> o.gemsAgain;
    in.ignore(1);
    o.log.assign(std::istreambuf_iterator<char>(in), {});
    // A failed child leaves fields at their defaults. As the log is printed with each failed
    // check, this tells a broken child from a wrong result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) o.log += "\n(child failed)";
    return o;
}

// Notices the player sees, by what they say.
constexpr const char* kNone = "";
// These are looked for inside the notice, so the words around them can change without breaking the
// tests.
constexpr const char* kKeptAside = "kept aside and a new profile has started";
constexpr const char* kNotWritten = "not being saved: the profile file cannot be written";
constexpr const char* kNotRead = "not being saved: the profile file cannot be read";
constexpr const char* kNotOurs = "not being saved: the profile file is not one this game can use";

// A state of the profile file at start-up, made in place of db, and what opening gives.
struct FileState {
    // Becomes the end of the test's name, so it must be unique and made of characters that
    // GoogleTest allows there.
    const char* name;
    // Plain function pointers, so the lambdas in the table cannot capture anything and get the
    // path as their argument.
    void (*make)(const fs::path& db);
    // Called after the bytes are read and the files handed to the child's user, since it may take
    // away the right to do either.
    void (*restrict)(const fs::path& db);  // permissions taken away after making, or null
    bool loaded;
    bool saving;
    bool movedAside;  // only for files SQLite finds damaged
    const char* notice;
};

// Leaves no file at `db`, as on a first start.
void NoChange(const fs::path&) {}

// GoogleTest finds this through the type of its argument; without it, a failure would print the
// struct as raw bytes.
void PrintTo(const FileState& state, std::ostream* os) {
    *os << state.name;
}

// A damaged file gives loaded false, saving true and is moved aside. One that cannot be read, or
// is not a profile of this format, gives false for all three. One that can be read but not written
// gives loaded true and saving false.
const FileState kFileStates[] = {
    {"Healthy", MakeValidProfile, nullptr, true, true, false, kNone},
    {"Missing", NoChange, nullptr, false, true, false, kNone},
    {"ZeroBytes", [](const fs::path& db) { WriteBytes(db, ""); }, nullptr, false, true, true,
     kKeptAside},
    {"FewBytes", [](const fs::path& db) { WriteBytes(db, "Gems=20\n"); }, nullptr, false, true,
     true, kKeptAside},
    {"HalfAHeader",
     [](const fs::path& db) {
         MakeValidProfile(db);
         // SQLite's header is 100 bytes long. The first 60 keep its opening text, so the test
         // below still counts this as an SQLite file and expects no log to be moved with it.
         WriteBytes(db, ReadBytes(db).substr(0, 60));
     },
     nullptr, false, true, true, kKeptAside},
    {"BadHeader",
     [](const fs::path& db) {
         MakeValidProfile(db);
         // Covers the whole header with its opening text, so the test no longer counts this as an
         // SQLite file, though the pages behind it are untouched.
         OverwriteBytes(db, 0, 100, '\x5a');
     },
     nullptr, false, true, true, kKeptAside},
    {"GarbagePage",
     [](const fs::path& db) {
         MakeValidProfile(db);
         std::string bytes = ReadBytes(db);
         // Bytes 8192 to 12287, the third page of 4096, are filled with garbage. More than four
         // pages are required so that it lies in the midst of the data and not at its end.
         ASSERT_GT(bytes.size(), 4 * 4096u);
         std::mt19937 rng(7);
         for (size_t i = 2 * 4096; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(rng());
         WriteBytes(db, bytes);
     },
     nullptr, false, true, true, kKeptAside},
    {"PagesOverwritten",
     [](const fs::path& db) {
         MakeValidProfile(db);
         std::string bytes = ReadBytes(db);
         ASSERT_GT(bytes.size(), 8192u);
         // Begins at the second page and hits every third byte, so the header and the rest of page
         // one stay whole while no later page does.
         for (size_t i = 4096; i < bytes.size(); i += 3) bytes[i] = '\xff';
         WriteBytes(db, bytes);
     },
     nullptr, false, true, true, kKeptAside},
    {"Truncated",
     [](const fs::path& db) {
         MakeValidProfile(db);
         std::string bytes = ReadBytes(db);
         // The header survives and still gives the full number of pages, of which half are gone.
         WriteBytes(db, bytes.substr(0, bytes.size() / 2));
     },
     nullptr, false, true, true, kKeptAside},
    {"GarbageBytes",
     [](const fs::path& db) {
         std::string bytes;
         // The seed is fixed, so each run meets the same bytes.
         std::mt19937 rng(7);
         for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<char>(rng()));
         WriteBytes(db, bytes);
     },
     nullptr, false, true, true, kKeptAside},
    {"Unreadable", MakeValidProfile,
     [](const fs::path& db) { fs::permissions(db, fs::perms::none); }, false, false, false,
     kNotRead},
    {"ReadOnly", MakeValidProfile,
     [](const fs::path& db) {
         // The folder stays writable, so the file could be moved aside; that it is not shows that
         // lack of rights is not taken for damage.
         fs::permissions(db,
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     true, false, false, kNotWritten},
    {"ReadOnlyFolderWithLog", MakeProfileInItsLog,
     [](const fs::path& db) {
         // SQLite cannot create its shared-memory file in a folder without write permission, yet
         // the values that are only in the log must still be read.
         fs::permissions(db.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
     },
     true, false, false, kNotWritten},
    {"WrongApplicationId",
     [](const fs::path& db) {
         MakeValidProfile(db);
         // The rows stay intact and only the mark in the header changes, so the file has to be
         // refused, not treated as damaged.
         RawExec(db, "PRAGMA application_id = 7;");
     },
     nullptr, false, false, false, kNotOurs},
    {"NewerFormat",
     [](const fs::path& db) {
         MakeValidProfile(db);
         // The rows can still be read, but the version alone must be enough to leave the file as
         // it is.
         RawExec(db, "PRAGMA user_version = 2;");
     },
     nullptr, false, false, false, kNotOurs},
    {"ForeignDatabase",
     [](const fs::path& db) {
         // A sound SQLite file of another program, without the store's table or marks. It must be
         // neither written to nor moved.
         RawExec(db,
                 "CREATE TABLE scores(name TEXT, points INTEGER);"
                 "INSERT INTO scores VALUES('ann', 3);");
     },
     nullptr, false, false, false, kNotOurs},
    {"OursWithWrongColumns",
     [](const fs::path& db) {
         // Both marks are set, so the file can be told only by the shape of its table: two columns
         // where a profile's rows have three.
         RawExec(db,
                 "CREATE TABLE entries(k TEXT PRIMARY KEY, v);"
                 "PRAGMA application_id = 1114402669; PRAGMA user_version = 1;");
     },
     nullptr, false, false, false, kNotOurs},
    {"StaleLog",
     [](const fs::path& db) {
         MakeValidProfile(db);
         // SQLite ignores a log whose header is not valid, so the profile must load as if the log
         // were not there.
         WriteBytes(db.string() + "-wal", std::string(5000, '\x37'));
     },
     nullptr, true, true, false, kNone},
    {"DirectoryInItsPlace", [](const fs::path& db) { fs::create_directories(db / "inside"); },
     nullptr, false, false, false, kNotRead},
};

// Runs its test once for each FileState. TearDown comes before the members are destroyed, so the
// folder has its permissions back by the time `dir` goes.
class ProfileOpeningTest : public SqliteStoreTest, public ::testing::WithParamInterface<FileState> {
  protected:
    void TearDown() override {
        // Give the folder back so that it can be removed.
        std::error_code ec;
        // The folder comes first, as until it can be listed the loop below finds nothing. Errors
        // go into `ec`, so that a file that cannot be changed does not throw out of the clean-up.
        fs::permissions(dir.Path(), fs::perms::owner_all, ec);
        for (auto& e : fs::recursive_directory_iterator(dir.Path(), ec))
            fs::permissions(e.path(), fs::perms::owner_all, ec);
    }
};

TEST_P(ProfileOpeningTest, OutcomeForEachFileState) {
    const FileState& state = GetParam();
    state.make(db);
    // Taken before the permissions change and before the child runs. A missing file or a folder
    // has no bytes to keep.
    const bool wasFile = fs::is_regular_file(db);
    const std::string original = wasFile ? ReadBytes(db) : "";
    // A log beside a file that is no SQLite file goes with it when it is moved aside.
    const bool sqliteFile = original.rfind(std::string("SQLite format 3\0", 16), 0) == 0;
    if (state.movedAside && !sqliteFile) WriteBytes(db.string() + "-wal", "stale journal");
    if (geteuid() == 0) {
        std::error_code ec;
        // The child will run as user 65534, so the folder and files must belong to it; otherwise
        // it would lack rights that the state does not mean to take away. Only root can hand them
        // over, and without root the child keeps the test's own user.
        ASSERT_EQ(chown(dir.Path().c_str(), 65534, 65534), 0);
        for (auto& e : fs::recursive_directory_iterator(dir.Path(), ec))
            ASSERT_EQ(chown(e.path().c_str(), 65534, 65534), 0);
    }
    if (state.restrict) state.restrict(db);

    const Opened o = OpenAsPlayer(db);
    SCOPED_TRACE(o.log);
    EXPECT_EQ(o.loaded, state.loaded);
    EXPECT_EQ(o.saving, state.saving);
    EXPECT_EQ(!o.movedTo.empty(), state.movedAside);
    if (*state.notice == '\0') {
        EXPECT_EQ(o.notice, "");
    } else {
        EXPECT_NE(o.notice.find(state.notice), std::string::npos) << o.notice;
    }
    // The values are there whenever the file could be read, and what is saved stays saved.
    EXPECT_EQ(o.gems, state.loaded ? 20 : -1);
    // ReadOnly gives 20 again because the 21 was not saved, Unreadable gives -1, and Missing gives
    // the 21 written to its new file.
    EXPECT_EQ(o.gemsAgain, state.saving ? 21 : state.loaded ? 20 : -1);
    if (!state.saving) {
        EXPECT_NE(o.log.find("will not be saved"), std::string::npos);
    }

    const auto aside = AsideFiles(dir.Path());
    if (!state.movedAside) {
        EXPECT_TRUE(aside.empty()) << "never moved aside unless damaged";
        // Where saving works, the child has written 21 and the bytes may differ, so only the other
        // files are compared.
        if (wasFile && !state.saving) {
            EXPECT_EQ(ReadBytes(db), original) << "left untouched";
        }
        return;
    }
    // Two when the "-wal" written above should have gone along, otherwise the damaged file alone.
    ASSERT_EQ(aside.size(), sqliteFile ? 1u : 2u);
    EXPECT_EQ(aside[0], o.movedTo);
    EXPECT_EQ(ReadBytes(aside[0]), original) << "the damaged file is kept as it was";
    if (!sqliteFile) {
        EXPECT_EQ(aside[1], o.movedTo + "-wal");
        EXPECT_EQ(ReadBytes(aside[1]), "stale journal");
    }
    EXPECT_NE(o.log.find(db.string()), std::string::npos);
    EXPECT_NE(o.log.find(o.movedTo), std::string::npos);
    // yyyymmdd-hhmmss after the marker
    const std::string stamp =
        fs::path(o.movedTo).filename().string().substr(std::string("profile.db.damaged-").size());
    // 8 digits, a dash and 6 digits.
    EXPECT_EQ(stamp.size(), 15u) << stamp;
}

// Makes one test for each row, with a name that ends in that of the row, such as
// OutcomeForEachFileState/ZeroBytes.
INSTANTIATE_TEST_SUITE_P(Files, ProfileOpeningTest, ::testing::ValuesIn(kFileStates),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SqliteStoreTest, EachDamagedFileIsKeptUnderItsOwnName) {
    WriteBytes(db, "not a database, first");
    Open();
    // The store above closed at the end of its statement, so this overwrites the new profile it
    // left. Both openings can fall within one second, where a name built from the time alone would
    // be the same twice.
    WriteBytes(db, "not a database, second file of the same kind");
    Open();
    auto aside = AsideFiles(dir.Path());
    ASSERT_EQ(aside.size(), 2u) << Log();
    // A set drops equal entries, so a size of two means that neither file has replaced the other.
    std::set<std::string> contents = {ReadBytes(aside[0]), ReadBytes(aside[1])};
    EXPECT_EQ(contents.size(), 2u);
}

TEST_F(SqliteStoreTest, UnreadableRowsAreSkippedAndTheRestKept) {
    {
        auto store = Open();
        store->SetInt("Gems", 20);
        store->SetString("DateOfExit", "yesterday");
    }
    // The second column is the type of the value: 1 for int, 2 for float, 3 for text. Eight of
    // these rows have a wrong tag, value or key. The last one is good, since a whole number can be
    // read as a float.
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
        // Gems, DateOfExit and FloatFromInt.
        EXPECT_EQ(store->All().size(), 3u);
        EXPECT_NE(Log().find("skipped 8 unreadable entries"), std::string::npos) << Log();
        EXPECT_TRUE(AsideFiles(dir.Path()).empty());
        // Writing a key over a bad row replaces it.
        store->SetInt("BadTag", 2);
    }
    // Emptied so that the search below finds only what the next opening reports.
    log.str("");
    auto store = Open();
    EXPECT_EQ(store->GetInt("BadTag"), 2);
    // 8 - 1 = 7, as "BadTag" now has a good value. The others are still in the file: skipping a
    // row does not delete it.
    EXPECT_NE(Log().find("skipped 7 unreadable entries"), std::string::npos) << Log();
}

TEST_F(SqliteStoreTest, FallsBackToMemoryWhenNoFileCanBeCreated) {
    WriteBytes(dir.Path() / "plain-file", "x");
    // A path that leads through a plain file cannot be created by anyone. Taking permissions away
    // would not stop a test that runs as root.
    fs::path impossible = dir.Path() / "plain-file" / "sub" / "profile.db";
    auto store = SqliteStore::Open(impossible.string(), log);
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_NE(Log().find(impossible.string()), std::string::npos) << Log();
    EXPECT_NE(Log().find("will not be saved"), std::string::npos) << Log();
    store->SetInt("Gems", 3);
    // With no file behind the store, a flush must neither fail nor drop the value.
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
    // BEGIN IMMEDIATE takes SQLite's write lock at once and keeps it until the ROLLBACK, so the
    // store finds the file busy.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("Gems", 2);
    store->Flush();  // waits for the lock, then gives up
    EXPECT_TRUE(store->HasPendingChanges());
    EXPECT_NE(Log().find("could not be saved"), std::string::npos) << Log();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);

    // Nothing has been set since the failure, so this writes the 2 that the failed flush had to
    // keep.
    store->Flush();
    EXPECT_FALSE(store->HasPendingChanges());

    // The last flush, as the game closes, is logged when it fails.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("Gems", 3);
    // Closed while the other connection holds the lock, so the last save fails and the 3 is lost.
    store.reset();
    EXPECT_NE(Log().find("could not be saved as the game closed"), std::string::npos) << Log();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The 2 came through with the second try; the 3 did not.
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
        // SIGKILL cannot be caught, so no destructor runs, SQLite does not close the file and the
        // log stays beside it.
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Without a log left behind, the rest of the test would show nothing.
    ASSERT_TRUE(fs::exists(db.string() + "-wal"));
    fs::remove(db);

    {
        auto store = Open();
        ASSERT_TRUE(store->IsPersistent()) << Log();
        // None of Old0 to Old49 may come back out of the old log.
        EXPECT_TRUE(store->All().empty());
        store->SetInt("New", 1);
    }
    auto store = Open();
    // Opened once more to show that the new value was saved and that the old log did not get mixed
    // into it.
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
        // These two changes are never flushed. After the kill "Gems" must be the 19 of the second
        // flush, not 0, and "Unflushed" must be absent.
        store->SetInt("Unflushed", 1);
        store->SetInt("Gems", 0);
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Another signal would mean that the child crashed before it got to the kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto store = Open();
    EXPECT_EQ(store->GetInt("Gems"), 19);
    EXPECT_EQ(store->GetFloat("RestLifeTimer"), 12.5f);
    EXPECT_EQ(store->GetString("DateOfExit"), "now");
    EXPECT_FALSE(store->HasKey("Doomed"));
    EXPECT_FALSE(store->HasKey("Unflushed"));
    // Values taken from the log of a killed process count as an ordinary opening, with nothing to
    // report.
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
            // Goes on from the number the last round left, so all rounds work on one growing
            // profile: after 30, the next child starts with 31.
            for (int i = store->GetInt("a") + 1;; ++i) {
                // "a" and twenty "b" keys get the same number in one flush, so any difference
                // between them after the kill means that a flush was applied in part.
                store->SetInt("a", i);
                for (int k = 0; k < 20; ++k) store->SetString(Numbered("b", k), std::to_string(i));
                store->Flush();
                // Sent only after Flush() has returned, so each number in the pipe stands for a
                // completed flush. Writes this small to a pipe are not split.
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(2);
            }
        }
        // With the parent's copy closed, the reading after the kill ends when the pipe is empty
        // instead of waiting for ever.
        close(fds[1]);
        int done = 0;
        int reports = 0;
        // Waits for 3 to 22 reports and then up to 3 ms more, so that the kills land at different
        // points of a flush.
        int target = 3 + static_cast<int>(rng() % 20);
        while (reports < target && read(fds[0], &done, sizeof done) == sizeof done) ++reports;
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Reports sent before the kill may still be in the pipe; the last of them is the newest
        // flush known to be complete.
        for (int v; read(fds[0], &v, sizeof v) == sizeof v;) done = v;
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped on its own";

        auto store = Open();
        int a = store->GetInt("a");
        EXPECT_GE(a, done) << "round " << round;
        // One more is allowed, since the child can die after Flush() has returned but before it
        // reports the number.
        EXPECT_LE(a, done + 1) << "round " << round;
        for (int k = 0; k < 20; ++k)
            ASSERT_EQ(store->GetString(Numbered("b", k)), std::to_string(a)) << "round " << round;
    }
    EXPECT_EQ(Log(), "");
}

class DefaultPathTest : public ::testing::Test {
  protected:
    // Environment variables belong to the whole process, so the values found here are put back
    // after each test.
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            // An empty optional marks a variable that was not set, which TearDown unsets again
            // instead of giving it a value. The text is copied because a later setenv can change
            // what getenv returned.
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
    // Set as well, to show that XDG_DATA_HOME wins, and pointed into the temporary folder so that
    // the real home is not touched.
    setenv("HOME", (dir.Path() / "home").c_str(), 1);
    EXPECT_EQ(SqliteStore::DefaultPath(), (xdg / "bloomchain" / "profile.db").string());
    // The folder did not exist before, so DefaultPath() itself must have created it.
    EXPECT_TRUE(fs::is_directory(xdg / "bloomchain"));
}

TEST_F(DefaultPathTest, FallsBackToHomeThenToTheWorkingFolder) {
    fs::path home = dir.Path() / "home";
    const fs::path expectHome = home / ".local" / "share" / "bloomchain" / "profile.db";
    setenv("HOME", home.c_str(), 1);
    // A value that is not an absolute path is passed over as if the variable were not set.
    for (const char* xdg : {"", "relative/dir"}) {
        setenv("XDG_DATA_HOME", xdg, 1);
        EXPECT_EQ(SqliteStore::DefaultPath(), expectHome.string()) << "XDG_DATA_HOME=" << xdg;
    }
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SqliteStore::DefaultPath(), expectHome.string());
    EXPECT_TRUE(fs::is_directory(expectHome.parent_path()));

    // A home whose folders cannot be made is not usable either.
    WriteBytes(dir.Path() / "file", "x");
    // HOME now names a plain file, below which no folder can be made. XDG_DATA_HOME is still
    // unset, so only the working folder is left.
    setenv("HOME", (dir.Path() / "file").c_str(), 1);
    EXPECT_EQ(SqliteStore::DefaultPath(), "./bloomchain-profile.db");
    unsetenv("HOME");
    EXPECT_EQ(SqliteStore::DefaultPath(), "./bloomchain-profile.db");
}

}  // namespace
