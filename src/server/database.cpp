/*
 * A bounded pool: Acquire hands out an idle connection, opens a new one or waits, and the lease's
 * destructor gives it back.
 */
#include "server/database.h"

namespace bloom::server {

Database::Database(std::string url, std::size_t poolSize)
    : url_(std::move(url)), poolSize_(poolSize ? poolSize : 1) {}

Database::Lease::Lease(Database& db, std::unique_ptr<pqxx::connection> conn)
    : db_(db), conn_(std::move(conn)) {}

Database::Lease::~Lease() {
    // Empty after a move, so only the last holder returns it.
    if (conn_) db_.Return(std::move(conn_));
}

Database::Lease Database::Acquire() {
    {
        std::unique_lock lock(mutex_);
        returned_.wait(lock, [&] { return !idle_.empty() || open_ < poolSize_; });
        if (!idle_.empty()) {
            auto conn = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(conn));
        }
        // The slot is claimed under the lock but connecting happens outside it, so a slow connect
        // holds nobody up; a failure gives the slot back.
        ++open_;
    }
    try {
        return Lease(*this, std::make_unique<pqxx::connection>(url_));
    } catch (...) {
        std::lock_guard lock(mutex_);
        --open_;
        returned_.notify_one();
        throw;
    }
}

void Database::Return(std::unique_ptr<pqxx::connection> conn) {
    std::lock_guard lock(mutex_);
    if (conn->is_open()) {
        idle_.push_back(std::move(conn));
    } else {
        --open_;
    }
    returned_.notify_one();
}

}  // namespace bloom::server
