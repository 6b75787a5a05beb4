#pragma once
// Versioned schema migrations, the files of src/server/migrations/ built into the program.
// Each is applied once, in version order, in its own transaction; copies of the service
// starting together serialise on the row that records a version.

#include <string>
#include <vector>

namespace bloom::server {

class Database;

struct Migration {
    int version;
    const char* name;
    const char* sql;
};

/// The migrations built into the program, in version order.
const std::vector<Migration>& BuiltInMigrations();

/// Applies the migrations not applied yet; returns the names of those it applied.
std::vector<std::string> ApplyMigrations(Database& db, const std::vector<Migration>& migrations);

}  // namespace bloom::server
