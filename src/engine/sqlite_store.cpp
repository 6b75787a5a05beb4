/*
 * Keeps a profile of typed values in memory and mirrors it into one SQLite file. Start chooses a
 * path from what it finds on disk: ReadInPlace loads the file and PrepareForWriting readies the
 * handle for saving, while a failure leads to a fresh file, a damaged one moved aside, or a
 * session in memory. After that, db_ decides whether changes are saved: with a handle, the setters
 * note keys in dirty_ and Flush passes them to WriteChanges; without one, Flush drops them. A
 * failed start therefore has to call CloseDb before it settles for memory.
 */
#include "engine/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <system_error>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

// Marks the file as ours, so a foreign SQLite file is never taken for a profile.
constexpr int kApplicationId = 0x426C6F6D;  // "Blom"
constexpr int kFormatVersion = 1;

// Type tags of the `type` column.
constexpr int kTagInt = 1;
constexpr int kTagFloat = 2;
constexpr int kTagText = 3;

// One transaction creates the table and stamps both numbers, so a start that is cut off leaves the
// file empty rather than half made. The value column has no declared type, so SQLite stores
// integers, floats and text as they were bound, which ReadRow checks against the tag.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
    " WITHOUT ROWID;"
    "PRAGMA application_id = 1114402669;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
// Rewrites the header page with what it holds: a real write, changing nothing.
constexpr const char* kWriteProbe = "BEGIN IMMEDIATE; PRAGMA user_version = 1; COMMIT;";
// The SQL above repeats both constants as literal digits. Changing a constant alone stops the
// build here, as a reminder to change the SQL too.
static_assert(kApplicationId == 1114402669 && kFormatVersion == 1,
              "keep kCreateSchema and kWriteProbe in step");

// Owns a prepared statement for one scope. When preparing fails, stmt stays null and finalizing it
// does nothing. Step keeps its result in rc, so after a row loop the caller can tell SQLITE_DONE
// from an error that ended the loop early.
struct Query {
    sqlite3_stmt* stmt = nullptr;
    int rc = SQLITE_OK;
    Query(sqlite3* db, const char* sql) { rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Query() { sqlite3_finalize(stmt); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    bool Ok() const { return rc == SQLITE_OK; }
    int Step() { return rc = sqlite3_step(stmt); }
};

// SQLite keeps only the message of the latest call on a handle, so ask before a ROLLBACK or any
// other call on it. Without a handle the text comes from the code alone.
std::string Describe(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    return msg && *msg ? msg : sqlite3_errstr(rc);
}

// The low byte of an extended code is its primary code: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff gives 11, SQLITE_CORRUPT. Locks, permissions and full disks are not damage, so they do not
// get a file moved aside.
bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

std::string Text(sqlite3_stmt* stmt, int col) {
    // Ask for the bytes first: column_bytes then counts them without conversion.
    const void* data = sqlite3_column_type(stmt, col) == SQLITE_BLOB
                           ? sqlite3_column_blob(stmt, col)
                           : static_cast<const void*>(sqlite3_column_text(stmt, col));
    // The length comes from SQLite rather than from a terminator, so text with NUL bytes inside
    // survives. NULL and zero-length values both come back as an empty string.
    int size = sqlite3_column_bytes(stmt, col);
    if (!data || size <= 0) return {};
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

// One row of the table; false when the key, tag or value cannot be read as what it claims.
bool ReadRow(sqlite3_stmt* stmt, std::string& key, StoreValue& value) {
    if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) return false;
    if (sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) return false;
    key = Text(stmt, 0);
    int valueType = sqlite3_column_type(stmt, 2);
    switch (sqlite3_column_int64(stmt, 1)) {
        case kTagInt: {
            if (valueType != SQLITE_INTEGER) return false;
            sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            // A value such as 3000000000 fits SQLite's 64-bit integer but not an int; refusing the
            // row avoids a silently changed number.
            if (v < INT_MIN || v > INT_MAX) return false;
            value = static_cast<int>(v);
            return true;
        }
        case kTagFloat: {
            // SQLite cannot hold NaN as a number: Flush writes it as NULL.
            if (valueType == SQLITE_NULL) {
                value = std::numeric_limits<float>::quiet_NaN();
                return true;
            }
            if (valueType != SQLITE_FLOAT && valueType != SQLITE_INTEGER) return false;
            double d = sqlite3_column_double(stmt, 2);
            // A finite number beyond the float range, such as 1e300, is refused because it has no
            // float to become. Infinity passes, as a float can hold it.
            if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return false;
            value = static_cast<float>(d);
            return true;
        }
        case kTagText:
            if (valueType != SQLITE_TEXT && valueType != SQLITE_BLOB) return false;
            value = Text(stmt, 2);
            return true;
        // An unknown tag costs only this row: ReadProfile counts it as skipped and loads the
        // others.
        default:
            return false;
    }
}

// SQLITE_STATIC makes SQLite keep the pointer instead of copying the bytes, so text must outlive
// the step. In WriteChanges the texts belong to dirty_ and values_, which do not change during the
// loop.
bool BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    // A non-null pointer keeps an empty text empty rather than NULL.
    return sqlite3_bind_text64(stmt, index, text.data() ? text.data() : "", text.size(),
                               SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

// Fills parameters 2 (tag) and 3 (value); the caller binds the key to 1. The tag has to match the
// held type, since ReadRow refuses a row whose two columns disagree.
bool BindValue(sqlite3_stmt* stmt, const StoreValue& value) {
    if (auto* i = std::get_if<int>(&value)) {
        return sqlite3_bind_int(stmt, 2, kTagInt) == SQLITE_OK &&
               sqlite3_bind_int(stmt, 3, *i) == SQLITE_OK;
    }
    if (auto* f = std::get_if<float>(&value)) {
        if (sqlite3_bind_int(stmt, 2, kTagFloat) != SQLITE_OK) return false;
        if (std::isnan(*f)) return sqlite3_bind_null(stmt, 3) == SQLITE_OK;
        // Each float is exact as a double, so the cast back in ReadRow returns the same float.
        return sqlite3_bind_double(stmt, 3, static_cast<double>(*f)) == SQLITE_OK;
    }
    return sqlite3_bind_int(stmt, 2, kTagText) == SQLITE_OK &&
           BindText(stmt, 3, std::get<std::string>(value));
}

// Year first and fixed width, so names built from it sort by time. It counts whole seconds, which
// is why MoveAside still has to look for a name already taken.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// What the first bytes of an existing file say, before SQLite touches it: for a file it cannot
// use, SQLite would drop the journal beside it, which belongs with the damaged file.
enum class Head { Readable, Empty, NotSqlite, Unreadable };

// Reads up to 100 bytes, the length of SQLite's file header, through a descriptor of its own that
// is closed before SQLite opens the path. reason is set for every result but Readable.
Head ReadHead(const std::string& path, std::string& reason) {
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL: 16 bytes
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return Head::Unreadable;
    }
    char head[100];
    size_t got = 0;
    // A read may return fewer bytes than asked for, so the loop goes on until the header is full
    // or the file ends. An interrupted read is tried again and is not an error.
    while (got < sizeof head) {
        const ssize_t n = ::read(fd, head + got, sizeof head - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Taken before close, which could overwrite errno.
            reason = std::strerror(errno);
            ::close(fd);
            return Head::Unreadable;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // A file of 1 to 99 bytes falls through to the next test and counts as NotSqlite, even if it
    // begins with the right text.
    if (got == 0) {
        reason = "the file is empty";
        return Head::Empty;
    }
    // SQLite's own verdict on such a file is "file is not a database".
    if (got < sizeof head || std::memcmp(head, kMagic, sizeof kMagic) != 0) {
        reason = "not an SQLite file";
        return Head::NotSqlite;
    }
    return Head::Readable;
}

// The files SQLite keeps beside the main file; a stale one must never meet a fresh profile.
constexpr const char* kSideFiles[] = {"-wal", "-shm", "-journal"};

// What the player is told (in the game) when the profile is not what it should be.
constexpr const char* kNoticeNotWritten =
    "Your progress is not being saved: the profile file cannot be written.";
constexpr const char* kNoticeNotRead =
    "Your progress is not being saved: the profile file cannot be read.";
constexpr const char* kNoticeNotCreated =
    "Your progress is not being saved: no profile file can be created.";
constexpr const char* kNoticeForeign =
    "Your progress is not being saved: the profile file is not one this game can use.";
constexpr const char* kNoticeKeptAside =
    "Your profile was damaged. It has been kept aside and a new profile has started.";
constexpr const char* kNoticeKeptAsideNotSaved =
    "Your profile was damaged. It has been kept aside; the new profile is not being saved.";
constexpr const char* kNoticeDamagedNotSaved =
    "Your profile is damaged and cannot be kept aside; progress is not being saved.";

}  // namespace

// Holds a statement that lives as long as the connection, unlike Query. CloseDb destroys both of
// them before it closes the handle they belong to.
struct SqliteStore::Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, std::ostream& log) {
    // The constructor is private, so make_unique cannot reach it. Start then reports through
    // opening_ and the log, and the caller gets a store whatever became of the file.
    std::unique_ptr<SqliteStore> store(new SqliteStore(path, log));
    store->Start();
    return store;
}

std::string SqliteStore::DefaultPath() {
    std::vector<fs::path> folders;
    // A relative path is passed over, since it would mean a different folder for each working
    // directory the game is started from.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        folders.push_back(fs::path(xdg) / "bloomchain");
    if (const char* home = std::getenv("HOME"); home && *home && fs::path(home).is_absolute())
        folders.push_back(fs::path(home) / ".local" / "share" / "bloomchain");
    for (const auto& folder : folders) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        // The error of create_directories is not looked at: what counts is whether a folder is
        // there now. If not, the next candidate is tried, and in the end the working directory.
        if (fs::is_directory(folder, ec)) return (folder / "profile.db").string();
    }
    return "./bloomchain-profile.db";
}

SqliteStore::SqliteStore(std::string path, std::ostream& log) : path_(std::move(path)), log_(log) {}

SqliteStore::~SqliteStore() {
    Flush();
    // Changes still pending here mean the last Flush failed. A held store is left out because its
    // changes are meant to be dropped, and a memory-only one has nothing pending after Flush.
    if (db_ && HasPendingChanges() && !held_) {
        log_ << "Profile store \"" << path_
             << "\" could not be saved as the game closed; the last changes are lost." << std::endl;
    }
    CloseDb();
}

void SqliteStore::Start() {
    std::error_code ec;
    fs::path parent = fs::path(path_).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    // symlink_status looks at the link itself, so a link to nothing counts as existing. With
    // status it would look absent, and StartFresh would create a file wherever the link points.
    if (!fs::exists(fs::symlink_status(path_, ec))) {
        StartFresh();
        return;
    }
    const fs::file_status target = fs::status(path_, ec);
    if (!fs::is_regular_file(target)) {
        // A folder, a device or a broken link is nothing SQLite can judge: leave it be.
        RunInMemory(false, kNoticeNotRead,
                    fs::exists(target) ? "it is not a file" : "it is a link to nothing");
        return;
    }

    std::string reason;
    bool needsSchema = false;
    OpenResult result = ReadInPlace(needsSchema, reason);
    if (result == OpenResult::Ok) {
        std::string why;
        // Values are already in values_ at this point, so if writing turns out to be impossible
        // the player still gets the old progress, only without saving.
        if (PrepareForWriting(needsSchema, why) == OpenResult::Ok) {
            opening_.loaded = true;
            opening_.saving = true;
            return;
        }
        // With db_ null, IsPersistent turns false and Flush stops trying to write.
        CloseDb();
        RunInMemory(true, kNoticeNotWritten, why);
        return;
    }
    // The handle must be gone before MoveAside renames the file or ReadCopy opens another one in
    // db_.
    CloseDb();
    values_.clear();
    Changed();
    switch (result) {
        case OpenResult::Damaged:
            StartAfterDamage(reason);
            return;
        case OpenResult::Foreign:
            RunInMemory(false, kNoticeForeign, reason);
            return;
        default: {
            // Locked, or in a folder SQLite cannot work in: a copy may still be read.
            std::string copyReason;
            // The log gets the reason the real file could not be used; why the copy failed as well
            // is not reported.
            if (ReadCopy(copyReason) == OpenResult::Ok) {
                RunInMemory(true, kNoticeNotWritten, reason);
                return;
            }
            values_.clear();
            Changed();
            RunInMemory(false, kNoticeNotRead, reason);
            return;
        }
    }
}

// For a path with nothing on it. SQLITE_OPEN_CREATE makes the file, ReadProfile finds it blank and
// asks for the schema, and PrepareForWriting writes it. On success loaded stays false and there is
// no notice, as a first start is nothing to tell the player about.
void SqliteStore::StartFresh() {
    bool needsSchema = false;
    std::string reason;
    OpenResult result =
        OpenAndRead(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, needsSchema, reason);
    if (result == OpenResult::Ok) result = PrepareForWriting(needsSchema, reason);
    if (result == OpenResult::Ok) {
        opening_.saving = true;
        return;
    }
    CloseDb();
    values_.clear();
    Changed();
    RunInMemory(false, kNoticeNotCreated, reason);
}

// The damaged file has to leave the path first, because SQLITE_OPEN_CREATE opens a file that is
// already there instead of replacing it. If it cannot be moved, no database is opened and the
// session stays in memory.
void SqliteStore::StartAfterDamage(const std::string& reason) {
    std::string aside;
    std::string moveReason;
    if (!MoveAside(aside, moveReason)) {
        log_ << "Profile store \"" << path_ << "\" is damaged (" << reason
             << ") and could not be moved aside (" << moveReason
             << "); starting a fresh profile that will not be saved." << std::endl;
        opening_.notice = kNoticeDamagedNotSaved;
        return;
    }
    // Recorded before the fresh file is tried, so the place of the old one is known even when the
    // new one fails.
    opening_.movedTo = aside;
    bool needsSchema = false;
    std::string freshReason;
    OpenResult result =
        OpenAndRead(path_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, needsSchema, freshReason);
    if (result == OpenResult::Ok) result = PrepareForWriting(needsSchema, freshReason);
    if (result == OpenResult::Ok) {
        opening_.saving = true;
        opening_.notice = kNoticeKeptAside;
        log_ << "Profile store \"" << path_ << "\" is damaged (" << reason << "); moved it to \""
             << aside << "\" and started a fresh profile." << std::endl;
        return;
    }
    CloseDb();
    values_.clear();
    Changed();
    opening_.notice = kNoticeKeptAsideNotSaved;
    log_ << "Profile store \"" << path_ << "\" is damaged (" << reason << "); moved it to \""
         << aside << "\", but a fresh file cannot be created (" << freshReason
         << "); this session's progress will not be saved." << std::endl;
}

// Only records the outcome and logs it. The caller must have closed the database and settled
// values_ beforehand: loaded says whether they came from the file.
void SqliteStore::RunInMemory(bool loaded, const std::string& notice, const std::string& why) {
    opening_.loaded = loaded;
    opening_.saving = false;
    opening_.notice = notice;
    log_ << "Profile store \"" << path_ << "\" cannot be used (" << why << "); the file is left"
         << (loaded ? " untouched, its values are loaded" : " untouched")
         << ", and this session's progress will not be saved." << std::endl;
}

// Judges the first bytes before SQLite sees the path. An empty file counts as damage, not as a new
// profile, so that a journal beside it is moved aside with it.
SqliteStore::OpenResult SqliteStore::ReadInPlace(bool& needsSchema, std::string& reason) {
    switch (ReadHead(path_, reason)) {
        case Head::Unreadable:
            return OpenResult::Unavailable;
        case Head::Empty:
        case Head::NotSqlite:
            return OpenResult::Damaged;
        case Head::Readable:
            break;
    }
    // A sound SQLite file without anything in it has no profile to lose: it becomes ours.
    return OpenAndRead(path_, SQLITE_OPEN_READWRITE, needsSchema, reason);
}

// Loads values_ from a temporary copy and closes it again, so db_ is null on return whatever the
// result. The caller then runs in memory with what was read.
SqliteStore::OpenResult SqliteStore::ReadCopy(std::string& reason) {
    static std::atomic<int> copies{0};
    std::error_code ec;
    const fs::path folder =
        fs::temp_directory_path(ec) /
        ("bloomchain-read-" + std::to_string(::getpid()) + "-" + std::to_string(++copies));
    // create_directory also returns false when the folder already exists, so a folder made by
    // something else is neither used nor removed below. The process id and the counter keep names
    // apart: the second copy in process 4711 ends in "-4711-2".
    if (ec || !fs::create_directory(folder, ec)) {
        reason = "no temporary folder";
        return OpenResult::Unavailable;
    }
    const fs::path copy = folder / "profile.db";
    OpenResult result = OpenResult::Unavailable;
    reason = "the file cannot be copied";
    if (fs::copy_file(path_, copy, ec)) {
        // The log holds the last flushes of a game that was stopped before it could fold
        // them into the file; the copy replays it.
        const std::string wal = path_ + "-wal";
        if (fs::exists(fs::symlink_status(wal, ec))) fs::copy_file(wal, copy.string() + "-wal", ec);
        if (!ec) {
            bool needsSchema = false;
            result = OpenAndRead(copy.string(), SQLITE_OPEN_READWRITE, needsSchema, reason);
            // A verdict on a copy never moves the real file.
            if (result != OpenResult::Ok) result = OpenResult::Unavailable;
        }
    }
    // The handle is closed before its files are deleted; the values read stay in memory.
    CloseDb();
    fs::remove_all(folder, ec);
    return result;
}

SqliteStore::OpenResult SqliteStore::OpenAndRead(const std::string& file, int flags,
                                                 bool& needsSchema, std::string& reason) {
    // SQLite usually hands out a handle even when opening fails, and it carries the error message.
    // db_ may thus be set after a failure, and callers have to run CloseDb.
    int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        reason = Describe(db_, rc);
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another copy of the game may hold the file for a moment.
    sqlite3_busy_timeout(db_, 1000);
    return ReadProfile(needsSchema, reason);
}

// Checks from the outside in: schema, the two stamps, integrity, then rows. Ownership is settled
// before quick_check, so a database of another program is reported as foreign and not moved aside
// for a fault that check would find.
SqliteStore::OpenResult SqliteStore::ReadProfile(bool& needsSchema, std::string& reason) {
    auto fail = [&](int rc) {
        reason = Describe(db_, rc);
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
    };
    auto damaged = [&](std::string why) {
        reason = std::move(why);
        return OpenResult::Damaged;
    };
    // A sound database that this game did not write (another program's, a newer version's)
    // is not damage: it is left for whoever owns it.
    auto foreign = [&](std::string why) {
        reason = std::move(why);
        return OpenResult::Foreign;
    };

    int objects = 0;
    bool hasTable = false;
    {
        Query q(db_, "SELECT type, name FROM sqlite_master");
        if (!q.Ok()) return fail(q.rc);
        while (q.Step() == SQLITE_ROW) {
            ++objects;
            std::string type = Text(q.stmt, 0);
            std::string name = Text(q.stmt, 1);
            if (type == "table" && name == "entries") hasTable = true;
        }
        if (q.rc != SQLITE_DONE) return fail(q.rc);
    }
    auto pragmaInt = [&](const char* sql, sqlite3_int64& out) {
        // Returns SQLITE_OK only when a row was read; otherwise out keeps its value and the code
        // goes to fail.
        Query q(db_, sql);
        if (!q.Ok()) return q.rc;
        if (q.Step() != SQLITE_ROW) return q.rc;
        out = sqlite3_column_int64(q.stmt, 0);
        return SQLITE_OK;
    };
    sqlite3_int64 appId = 0;
    sqlite3_int64 version = 0;
    if (int rc = pragmaInt("PRAGMA application_id", appId); rc != SQLITE_OK) return fail(rc);
    if (int rc = pragmaInt("PRAGMA user_version", version); rc != SQLITE_OK) return fail(rc);

    // All three must be zero. A database without tables but with an application id of 7 was
    // stamped by someone else, and goes on to be refused as foreign.
    if (objects == 0 && appId == 0 && version == 0) {
        needsSchema = true;  // a new or empty file
        return OpenResult::Ok;
    }
    if (appId != kApplicationId) return foreign("not a Bloomchain profile");
    if (version != kFormatVersion)
        return foreign("unknown profile format " + std::to_string(version));
    if (!hasTable) return foreign("the profile table is missing");

    {
        Query q(db_, "PRAGMA quick_check");
        if (!q.Ok()) return fail(q.rc);
        if (q.Step() != SQLITE_ROW) return fail(q.rc);
        std::string verdict = Text(q.stmt, 0);
        if (verdict != "ok") {
            // The first problem is enough for the message.
            for (auto cut : {verdict.find('\n'), size_t{160}}) {
                // Both limits apply in turn, and find's "not found" is too large to cut. With the
                // first newline at 180, the text becomes 180 characters plus " ...", and the
                // second pass trims it to 160 plus " ...".
                if (cut < verdict.size()) verdict = verdict.substr(0, cut) + " ...";
            }
            return damaged("integrity check failed: " + verdict);
        }
    }

    Query q(db_, "SELECT key, type, value FROM entries");
    if (!q.Ok()) {
        if (IsDamage(q.rc)) return fail(q.rc);
        return foreign("the profile table has the wrong columns");
    }
    // Rows gather here and reach values_ only after SQLITE_DONE, so a read that breaks off halfway
    // leaves no partial profile. Skipped rows are not marked dirty: they stay in the file until
    // their key is set or deleted, or everything is.
    decltype(values_) loaded;
    int skipped = 0;
    while (q.Step() == SQLITE_ROW) {
        std::string key;
        StoreValue value;
        if (ReadRow(q.stmt, key, value))
            loaded[std::move(key)] = std::move(value);
        else
            ++skipped;
    }
    if (q.rc != SQLITE_DONE) return fail(q.rc);
    values_.swap(loaded);
    // values_ was replaced without the setters, so the generation has to be moved on by hand.
    Changed();
    if (skipped > 0) {
        log_ << "Profile store \"" << path_ << "\": skipped " << skipped << " unreadable entr"
             << (skipped == 1 ? "y" : "ies") << "; the rest is kept." << std::endl;
    }
    return OpenResult::Ok;
}

// The last step before saving is possible. The table must exist before the two statements are
// prepared, so the schema or the probe runs first. After a failure the caller closes the database,
// which also frees a statement that did get prepared.
SqliteStore::OpenResult SqliteStore::PrepareForWriting(bool needsSchema, std::string& reason) {
    // Asked to open a write-protected file for writing, SQLite may open it read-only and still
    // report success, so this has to be asked separately.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        reason = "the file is read-only";
        return OpenResult::Unavailable;
    }
    auto fail = [&](int rc) {
        reason = Describe(db_, rc);
        return IsDamage(rc) ? OpenResult::Damaged : OpenResult::Unavailable;
    };
    {
        // Where WAL is not available SQLite keeps its rollback journal; with full sync a
        // committed flush is durable either way.
        Query q(db_, "PRAGMA journal_mode = WAL");
        if (!q.Ok()) return fail(q.rc);
        if (q.Step() != SQLITE_ROW && q.rc != SQLITE_DONE) return fail(q.rc);
    }
    if (int rc = sqlite3_exec(db_,
                              "PRAGMA synchronous = FULL; PRAGMA fullfsync = ON;"
                              "PRAGMA checkpoint_fullfsync = ON;",
                              nullptr, nullptr, nullptr);
        rc != SQLITE_OK)
        return fail(rc);
    {
        // A file SQLite opened for writing may still refuse writes (a folder where no journal
        // can be made, a full disk): find out now rather than at the first flush.
        int rc =
            sqlite3_exec(db_, needsSchema ? kCreateSchema : kWriteProbe, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            // The message is taken before ROLLBACK replaces it. sqlite3_exec stops at the first
            // failing statement, so the transaction may still be open; autocommit is off exactly
            // while it is.
            OpenResult r = fail(rc);
            if (!sqlite3_get_autocommit(db_))
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return r;
        }
    }
    put_ = std::make_unique<Statement>();
    erase_ = std::make_unique<Statement>();
    int rc = sqlite3_prepare_v2(
        db_, "INSERT OR REPLACE INTO entries(key, type, value) VALUES(?1, ?2, ?3)", -1, &put_->stmt,
        nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db_, "DELETE FROM entries WHERE key = ?1", -1, &erase_->stmt,
                                nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    return OpenResult::Ok;
}

// Renames the file and whatever SQLite kept beside it to one new name in the same folder.
bool SqliteStore::MoveAside(std::string& aside, std::string& reason) {
    std::error_code ec;
    std::string base = path_ + ".damaged-" + UtcStamp();
    aside = base;
    // rename would replace an existing file, so a free name is searched first: the stamp alone,
    // then with "-2", "-3" and so on.
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n)
        aside = base + "-" + std::to_string(n);
    bool mainExists = fs::exists(fs::symlink_status(path_, ec));
    if (mainExists) {
        fs::rename(path_, aside, ec);
        if (ec) {
            reason = ec.message();
            return false;
        }
    }
    for (const char* suffix : kSideFiles) {
        std::string side = path_ + suffix;
        if (!fs::exists(fs::symlink_status(side, ec))) continue;
        // SQLite finds a side file by the main file's name plus the suffix. Appending the suffix
        // to the new name keeps the damaged file and its log a pair.
        fs::rename(side, aside + suffix, ec);
        // A side file left behind would be replayed into the fresh profile: remove it.
        if (ec) fs::remove(side, ec);
        if (ec) {
            reason = "cannot move " + side + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// Statements go first, as they belong to the connection. Clearing db_ makes a second call do
// nothing.
void SqliteStore::CloseDb() {
    put_.reset();
    erase_.reset();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqliteStore::SetInt(const std::string& key, int value) {
    MemoryStore::SetInt(key, value);
    // Only the key is noted; WriteChanges looks the value up when it runs. Ten changes to one key
    // between flushes therefore write one row.
    dirty_.insert(key);
}

void SqliteStore::SetFloat(const std::string& key, float value) {
    MemoryStore::SetFloat(key, value);
    dirty_.insert(key);
}

void SqliteStore::SetString(const std::string& key, const std::string& value) {
    MemoryStore::SetString(key, value);
    dirty_.insert(key);
}

void SqliteStore::DeleteKey(const std::string& key) {
    MemoryStore::DeleteKey(key);
    // A key in dirty_ with no entry in values_ is how WriteChanges recognises a deletion.
    dirty_.insert(key);
}

void SqliteStore::DeleteAll() {
    MemoryStore::DeleteAll();
    // Earlier changes are covered by the wipe. Keys set afterwards enter dirty_ again and are
    // written after it: set a, DeleteAll, set b leaves only b in the file.
    dirty_.clear();
    clearAll_ = true;
}

void SqliteStore::HoldWrites(bool hold) {
    held_ = hold;
    // Letting go writes only if a Flush was asked for while held; otherwise the changes wait for
    // the next one.
    if (!held_ && flushWanted_) Flush();
}

void SqliteStore::Flush() {
    if (held_) {
        flushWanted_ = true;
        return;
    }
    flushWanted_ = false;
    if (!HasPendingChanges()) return;
    if (!db_) {
        // Memory only: there is nowhere to write.
        dirty_.clear();
        clearAll_ = false;
        return;
    }
    std::string reason;
    // Pending marks are cleared only once the commit has succeeded, so a failed flush loses none
    // of them.
    if (WriteChanges(reason)) {
        dirty_.clear();
        clearAll_ = false;
        if (flushFailing_) log_ << "Profile store \"" << path_ << "\" saved again." << std::endl;
        flushFailing_ = false;
        return;
    }
    // Only the first failure in a row is logged. Three failed flushes and then a good one give two
    // lines: one for the failure and one for "saved again".
    if (!flushFailing_) {
        log_ << "Profile store \"" << path_ << "\" could not be saved (" << reason
             << "); the changes are kept and saving will be tried again." << std::endl;
    }
    flushFailing_ = true;
}

bool SqliteStore::WriteChanges(std::string& reason) {
    // IMMEDIATE takes the write lock at once, so a busy file is met here, after the busy timeout,
    // and not halfway through the changes.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // The statements are reused for each key, so they are reset after every step. Clearing the
    // bindings drops the pointers to texts that may later change or go away. rc keeps the step's
    // own result for the message.
    auto step = [&](sqlite3_stmt* stmt) {
        rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE;
    };
    bool ok = rc == SQLITE_OK;
    if (ok && clearAll_)
        ok =
            (rc = sqlite3_exec(db_, "DELETE FROM entries", nullptr, nullptr, nullptr)) == SQLITE_OK;
    for (auto key = dirty_.begin(); ok && key != dirty_.end(); ++key) {
        auto it = values_.find(*key);
        // With a and b dirty and only a = 5 in values_, a is put with the integer tag and 5, and b
        // is erased. Erasing a key that has no row succeeds too.
        sqlite3_stmt* stmt = it == values_.end() ? erase_->stmt : put_->stmt;
        if (!BindText(stmt, 1, *key) || (it != values_.end() && !BindValue(stmt, it->second))) {
            // The bind helpers return only true or false, so the code is fetched from the
            // connection before another call changes it.
            rc = sqlite3_errcode(db_);
            sqlite3_clear_bindings(stmt);
            ok = false;
            break;
        }
        ok = step(stmt);
    }
    if (ok) ok = (rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr)) == SQLITE_OK;
    if (!ok) {
        reason = Describe(db_, rc);
        // A failed BEGIN leaves nothing to undo, and SQLite rolls back by itself on some errors. A
        // COMMIT that finds the file busy leaves the transaction open, and it would block the next
        // BEGIN.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return ok;
}

}  // namespace engine
