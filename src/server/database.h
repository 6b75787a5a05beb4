#pragma once
// Connections to the service's PostgreSQL database, lent to one request at a time. The
// service keeps nothing else between requests: any number of copies can share a database.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pqxx/pqxx>

namespace bloom::server {

class Database {
  public:
    /// Connects lazily, up to poolSize connections at once.
    Database(std::string url, std::size_t poolSize);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// A connection lent for the lifetime of the lease.
    class Lease {
      public:
        Lease(Database& db, std::unique_ptr<pqxx::connection> conn);
        Lease(Lease&&) = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        pqxx::connection& operator*() { return *conn_; }
        pqxx::connection* operator->() { return conn_.get(); }

      private:
        Database& db_;
        std::unique_ptr<pqxx::connection> conn_;
    };

    Lease Acquire();

    /// Runs body(work) in a transaction and commits it. A connection that broke since it was
    /// last used is replaced once before the failure is passed on.
    template <class Body>
    auto Transact(Body&& body) {
        for (int attempt = 0;; ++attempt) {
            Lease lease = Acquire();
            try {
                pqxx::work work(*lease);
                if constexpr (std::is_void_v<decltype(body(work))>) {
                    body(work);
                    work.commit();
                    return;
                } else {
                    auto result = body(work);
                    work.commit();
                    return result;
                }
            } catch (const pqxx::broken_connection&) {
                if (attempt > 0) throw;
            }
        }
    }

  private:
    void Return(std::unique_ptr<pqxx::connection> conn);

    std::string url_;
    std::size_t poolSize_;
    std::size_t open_ = 0;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
    std::mutex mutex_;
    std::condition_variable returned_;
};

}  // namespace bloom::server
