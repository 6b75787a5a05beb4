#pragma once
// The store kept on disk: one SQLite file (WAL, full sync). Reads come from memory; changes
// are written by Flush in one transaction, so a flushed profile survives the process being
// killed at any moment. Opening never throws away a profile by mistake: only a file SQLite
// finds damaged (not a database, corrupt, failing its integrity check, empty) is moved aside
// and a fresh profile started. A file that is locked, read-only, unreadable or not ours is
// left untouched; its values are loaded when it can be read at all, and the session runs
// in memory, telling the player that progress is not being saved.

#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "engine/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// What opening the profile file came to.
struct StoreOpening {
    bool loaded = false;  // values were read from an existing file
    bool saving = false;  // changes are written to the file
    std::string movedTo;  // where a damaged file was kept, else empty
    std::string notice;   // what the player should be told; empty when all is well
};

class SqliteStore : public MemoryStore {
  public:
    /// Opens (or creates) the store at path. Never throws for a bad file; problems are
    /// reported on log, which must outlive the store.
    static std::unique_ptr<SqliteStore> Open(const std::string& path,
                                             std::ostream& log = std::cerr);
    /// The profile file in the user's data folder (folders created):
    /// $XDG_DATA_HOME/bloomchain/profile.db, else $HOME/.local/share/bloomchain/profile.db,
    /// else ./bloomchain-profile.db.
    static std::string DefaultPath();

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    void SetInt(const std::string& key, int value) override;
    void SetFloat(const std::string& key, float value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    /// Writes the changed and deleted keys in one transaction. On a write failure the
    /// changes stay pending (and are tried again by the next flush) and the failure is logged.
    void Flush() override;

    /// While held, Flush keeps the changes pending and nothing reaches the file; letting go
    /// writes what was asked for meanwhile. A store destroyed while held saves nothing: a
    /// start that failed before the game could be shown leaves the profile as it was.
    void HoldWrites(bool hold);

    /// False when the store fell back to memory: nothing is written to disk.
    bool IsPersistent() const { return db_ != nullptr; }
    const StoreOpening& Opening() const { return opening_; }
    /// True when changes are waiting for a flush.
    bool HasPendingChanges() const { return clearAll_ || !dirty_.empty(); }
    const std::string& Path() const { return path_; }

  private:
    struct Statement;
    // Damaged: SQLite finds the file broken. Foreign: a sound database that is not a profile
    // of ours. Unavailable: it cannot be read or written now (permissions, locks, disk).
    enum class OpenResult { Ok, Damaged, Foreign, Unavailable };

    SqliteStore(std::string path, std::ostream& log);
    void Start();
    void StartFresh();
    void StartAfterDamage(const std::string& reason);
    void RunInMemory(bool loaded, const std::string& notice, const std::string& why);
    OpenResult ReadInPlace(bool& needsSchema, std::string& reason);
    OpenResult ReadCopy(std::string& reason);
    OpenResult OpenAndRead(const std::string& file, int flags, bool& needsSchema,
                           std::string& reason);
    OpenResult ReadProfile(bool& needsSchema, std::string& reason);
    OpenResult PrepareForWriting(bool needsSchema, std::string& reason);
    bool MoveAside(std::string& aside, std::string& reason);
    void CloseDb();
    bool WriteChanges(std::string& reason);

    std::string path_;
    std::ostream& log_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statement> put_;
    std::unique_ptr<Statement> erase_;
    std::set<std::string, std::less<>> dirty_;
    bool clearAll_ = false;
    bool flushFailing_ = false;
    bool held_ = false;
    bool flushWanted_ = false;
    StoreOpening opening_;
};

}  // namespace engine
