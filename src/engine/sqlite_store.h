#pragma once
// The store kept on disk: one SQLite file (WAL, full sync). Reads come from memory; changes
// are written by Flush in one transaction, so a flushed profile survives the process being
// killed at any moment. A damaged file never stops the game: it is moved aside, kept, and a
// fresh profile starts; if no file can be written at all the store lives in memory.

#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "engine/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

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

    /// False when the store fell back to memory: nothing is written to disk.
    bool IsPersistent() const { return db_ != nullptr; }
    /// True when changes are waiting for a flush.
    bool HasPendingChanges() const { return clearAll_ || !dirty_.empty(); }
    const std::string& Path() const { return path_; }

  private:
    struct Statement;
    enum class OpenResult { Ok, Damaged, Unavailable };

    SqliteStore(std::string path, std::ostream& log);
    void Start();
    OpenResult TryOpen(std::string& reason);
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
};

}  // namespace engine
