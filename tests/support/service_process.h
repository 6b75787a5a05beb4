#pragma once
// The online service for tests: a fresh database of its own in the throwaway PostgreSQL
// cluster that CTest starts (scripts/pg-throwaway.sh), and bloomchain-server run on it as a
// child process on a free loopback port, stopped when the test ends.

#include <string>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace bloom::test {

/// A database created for one test and dropped after it.
class TestDatabase {
  public:
    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& url() const { return url_; }
    /// Runs one statement with parameters and returns the rows as text (null as "").
    std::vector<std::vector<std::string>> Query(const std::string& sql,
                                                const std::vector<std::string>& params = {});

  private:
    std::string clusterUrl_;
    std::string name_;
    std::string url_;
};

/// bloomchain-server running on a database. It listens on a port the system picks (port 0)
/// and names it on standard error, which goes to a log file of its own, so copies started
/// at once by parallel tests never reach for the same port.
class ServiceProcess {
  public:
    explicit ServiceProcess(std::string dbUrl, std::vector<std::string> extraArgs = {});
    ~ServiceProcess();
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;

    /// Starts the service and waits until /health answers 200; false after 15 s (the log is
    /// then printed on standard error).
    bool Start();
    void Stop();
    bool running() const { return pid_ > 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    /// Everything the service wrote on standard error and output, over all its starts.
    std::string Log() const;

  private:
    /// The port named by the "listening on" line written after offset, or 0.
    int ListeningPort(std::size_t offset) const;

    std::string dbUrl_;
    std::vector<std::string> extraArgs_;
    std::string logPath_;
    int port_ = 0;
    int pid_ = 0;
};

/// A loopback address where nothing answers: a port held bound but not listening, for as
/// long as the object lives, so no other process can take it meanwhile.
class DeadPort {
  public:
    DeadPort();
    ~DeadPort();
    DeadPort(const DeadPort&) = delete;
    DeadPort& operator=(const DeadPort&) = delete;
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    int fd_ = -1;
    int port_ = 0;
};

/// One HTTP answer as the tests read it.
struct Answer {
    int status = 0;
    nlohmann::json body;
};

/// A small client for the service's JSON routes; token, when set, signs the requests.
class ServiceClient {
  public:
    explicit ServiceClient(int port);
    Answer Get(const std::string& path);
    Answer Post(const std::string& path, const nlohmann::json& body);
    Answer PostRaw(const std::string& path, const std::string& body);
    Answer Put(const std::string& path, const nlohmann::json& body);
    Answer Delete(const std::string& path);
    /// Signs up (or, when the name exists, fails) and keeps the token.
    Answer SignUp(const std::string& name, const std::string& password = "password1");
    Answer SignIn(const std::string& name, const std::string& password = "password1");

    std::string token;

  private:
    httplib::Headers Headers() const;
    httplib::Client http_;
};

}  // namespace bloom::test
