/*
 * Runs the real server as a child process against a database created for the test, and talks to it
 * over HTTP. TestDatabase supplies the URL that ServiceProcess passes on the command line, and
 * ServiceClient connects to the port that the process reports. The log file is the channel between
 * server and test: the port is read from it, and a failed start prints it. Declare the database
 * before the process, so that the server is stopped before its database is dropped.
 */
#include "support/service_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

#include <pqxx/pqxx>

namespace bloom::test {

namespace {

// A non-empty BLOOM_PG_URL wins. Otherwise the first word of the state folder's url file is used.
std::string ClusterUrl() {
    if (const char* env = std::getenv("BLOOM_PG_URL"); env && *env) return env;
    std::ifstream in(std::string(BLOOM_PG_STATE) + "/url");
    std::string url;
    if (!(in >> url))
        throw std::runtime_error(
            "no PostgreSQL for the service tests: run them through ctest (which starts "
            "scripts/pg-throwaway.sh) or set BLOOM_PG_URL");
    return url;
}

/// The cluster URL with another database name.
std::string WithDatabase(const std::string& url, const std::string& name) {
    // Everything after the last slash is replaced, so a URL ending in "/postgres" ends in
    // "/t42_0_7" for that name. Options after the database name would be cut off with it.
    return url.substr(0, url.rfind('/') + 1) + name;
}

}  // namespace

TestDatabase::TestDatabase() : clusterUrl_(ClusterUrl()) {
    static std::atomic<int> counter{0};
    std::random_device seed;
    // The process id separates tests running in parallel, the counter separates databases within
    // one process, and the random part guards against a process id that is used again on the same
    // cluster.
    name_ = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
            std::to_string(seed() % 100000);
    pqxx::connection admin(clusterUrl_);
    // PostgreSQL refuses CREATE DATABASE inside a transaction block, hence nontransaction. A
    // database name can't be passed as a parameter, so it is quoted into the statement.
    pqxx::nontransaction(admin).exec("CREATE DATABASE " + admin.quote_name(name_));
    url_ = WithDatabase(clusterUrl_, name_);
}

TestDatabase::~TestDatabase() {
    try {
        pqxx::connection admin(clusterUrl_);
        // FORCE ends connections that are still open, which would otherwise make the drop fail.
        pqxx::nontransaction(admin).exec("DROP DATABASE IF EXISTS " + admin.quote_name(name_) +
                                         " WITH (FORCE)");
    } catch (const std::exception&) {
        // The cluster is thrown away after the run anyway.
    }
}

std::vector<std::vector<std::string>> TestDatabase::Query(const std::string& sql,
                                                          const std::vector<std::string>& params) {
    // Each call has its own connection and commits before returning, so a running service sees the
    // changes at once.
    pqxx::connection conn(url_);
    pqxx::work w(conn);
    pqxx::result r;
    switch (params.size()) {
        case 0:
            r = w.exec(sql);
            break;
        case 1:
            r = w.exec_params(sql, params[0]);
            break;
        case 2:
            r = w.exec_params(sql, params[0], params[1]);
            break;
        default:
            throw std::invalid_argument("Query takes at most two parameters");
    }
    w.commit();
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : r) {
        rows.emplace_back();
        // A null and an empty text can't be told apart in the result.
        for (const auto& field : row) rows.back().push_back(field.is_null() ? "" : field.c_str());
    }
    return rows;
}

DeadPort::DeadPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port in addr is 0, so bind lets the system pick a free one and getsockname reads back
    // which it was. Without a call to listen, connections to it are refused.
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("no loopback port could be held");
    port_ = ntohs(addr.sin_port);
}

DeadPort::~DeadPort() {
    if (fd_ >= 0) close(fd_);
}

ServiceProcess::ServiceProcess(std::string dbUrl, std::vector<std::string> extraArgs)
    : dbUrl_(std::move(dbUrl)), extraArgs_(std::move(extraArgs)) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "bloom-service.XXXXXX").string();
    // mkstemp creates the file and writes its unique name into pattern. Only the name is kept,
    // since the child opens the file again by path.
    int fd = mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("no log file for the service");
    close(fd);
    logPath_ = pattern;
}

ServiceProcess::~ServiceProcess() {
    Stop();
    std::remove(logPath_.c_str());
}

std::string ServiceProcess::Log() const {
    std::ifstream in(logPath_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int ServiceProcess::ListeningPort(std::size_t offset) const {
    const std::string log = Log();
    const std::string mark = "bloomchain-server: listening on 127.0.0.1:";
    std::size_t at = log.find(mark, offset);
    if (at == std::string::npos) return 0;
    std::size_t end = log.find('\n', at);
    // A line caught half written could end in "4" when the port is 43210, so the number is read
    // only once its newline is there.
    if (end == std::string::npos) return 0;  // the line is not complete yet
    return std::atoi(log.c_str() + at + mark.size());
}

bool ServiceProcess::Start() {
    Stop();
    port_ = 0;
    // The log grows over all starts. Measuring it before the fork keeps the search from finding
    // the port of an earlier run.
    const std::size_t offset = Log().size();
    std::vector<std::string> args = {std::string(BLOOM_BIN_DIR) + "/bloomchain-server", "--db",
                                     dbUrl_, "--listen", "127.0.0.1:0"};
    args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
    // The argument array is built before the fork, so the child has nothing to allocate before
    // execv. It points into args, which must not change from here on.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int log = open(logPath_.c_str(), O_WRONLY | O_APPEND);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        execv(argv[0], argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and the buffered output
        // copied from the test process, and the parent notices the ended child in its wait loop.
        _exit(127);
    }
    pid_ = pid;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        if (port_ == 0) port_ = ListeningPort(offset);
        if (port_ != 0) {
            httplib::Client probe("127.0.0.1", port_);
            // Connecting may take 0.2 s at most, so a single probe can't use up much of the 15 s.
            probe.set_connection_timeout(0, 200000);
            if (auto res = probe.Get("/health"); res && res->status == 200) return true;
        }
        int status = 0;
        // waitpid has reaped the child here, so pid_ is cleared to keep a later Stop from
        // signalling a process that got the same id.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            std::fprintf(stderr, "bloomchain-server ended at start:\n%s\n",
                         Log().substr(offset).c_str());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Stopping first lets the printed log include what the server wrote while shutting down.
    Stop();
    std::fprintf(stderr, "bloomchain-server did not answer within 15 s:\n%s\n",
                 Log().substr(offset).c_str());
    return false;
}

void ServiceProcess::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // 250 rounds of 20 ms give the server about 5 s to end by itself.
    for (int i = 0; i < 250; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    // SIGKILL can't be caught or ignored, so this wait may block. It also reaps the child, leaving
    // no zombie.
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

ServiceClient::ServiceClient(int port) : http_("127.0.0.1", port) {
    http_.set_read_timeout(10, 0);
    http_.set_keep_alive(true);
    // Sends small requests at once instead of letting TCP hold them back to be merged.
    http_.set_tcp_nodelay(true);
}

httplib::Headers ServiceClient::Headers() const {
    if (token.empty()) return {};
    return {{"Authorization", "Bearer " + token}};
}

namespace {
// No answer at all leaves status 0. A body that isn't JSON becomes null instead of throwing, so a
// test can still check the status.
Answer Read(const httplib::Result& res) {
    Answer a;
    if (!res) return a;
    a.status = res->status;
    a.body = nlohmann::json::parse(res->body, nullptr, false);
    if (a.body.is_discarded()) a.body = nullptr;
    return a;
}
}  // namespace

Answer ServiceClient::Get(const std::string& path) {
    return Read(http_.Get(path, Headers()));
}
Answer ServiceClient::Post(const std::string& path, const nlohmann::json& body) {
    return PostRaw(path, body.dump());
}
// Sends the body as it stands, which lets a test post text that isn't valid JSON.
Answer ServiceClient::PostRaw(const std::string& path, const std::string& body) {
    return Read(http_.Post(path, Headers(), body, "application/json"));
}
Answer ServiceClient::Put(const std::string& path, const nlohmann::json& body) {
    return Read(http_.Put(path, Headers(), body.dump(), "application/json"));
}
Answer ServiceClient::Delete(const std::string& path) {
    return Read(http_.Delete(path, Headers()));
}

Answer ServiceClient::SignUp(const std::string& name, const std::string& password) {
    Answer a = Post("/accounts", {{"name", name}, {"password", password}});
    // Only a 201 replaces the token. After a failed sign-up, later requests still carry the one
    // held before.
    if (a.status == 201) token = a.body["token"];
    return a;
}
Answer ServiceClient::SignIn(const std::string& name, const std::string& password) {
    Answer a = Post("/sessions", {{"name", name}, {"password", password}});
    if (a.status == 200) token = a.body["token"];
    return a;
}

}  // namespace bloom::test
