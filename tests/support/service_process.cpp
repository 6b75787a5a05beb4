#include "support/service_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include <pqxx/pqxx>

namespace bloom::test {

namespace {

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
    return url.substr(0, url.rfind('/') + 1) + name;
}

}  // namespace

TestDatabase::TestDatabase() : clusterUrl_(ClusterUrl()) {
    static std::atomic<int> counter{0};
    std::random_device seed;
    name_ = "t" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
            std::to_string(seed() % 100000);
    pqxx::connection admin(clusterUrl_);
    pqxx::nontransaction(admin).exec("CREATE DATABASE " + admin.quote_name(name_));
    url_ = WithDatabase(clusterUrl_, name_);
}

TestDatabase::~TestDatabase() {
    try {
        pqxx::connection admin(clusterUrl_);
        pqxx::nontransaction(admin).exec("DROP DATABASE IF EXISTS " + admin.quote_name(name_) +
                                         " WITH (FORCE)");
    } catch (const std::exception&) {
        // The cluster is thrown away after the run anyway.
    }
}

std::vector<std::vector<std::string>> TestDatabase::Query(const std::string& sql,
                                                          const std::vector<std::string>& params) {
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
        for (const auto& field : row) rows.back().push_back(field.is_null() ? "" : field.c_str());
    }
    return rows;
}

int FreeLoopbackPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

ServiceProcess::ServiceProcess(std::string dbUrl, std::vector<std::string> extraArgs)
    : dbUrl_(std::move(dbUrl)), extraArgs_(std::move(extraArgs)) {}

ServiceProcess::~ServiceProcess() {
    Stop();
}

bool ServiceProcess::Start() {
    Stop();
    port_ = FreeLoopbackPort();
    std::vector<std::string> args = {std::string(BLOOM_BIN_DIR) + "/bloomchain-server", "--db",
                                     dbUrl_, "--listen", "127.0.0.1:" + std::to_string(port_)};
    args.insert(args.end(), extraArgs_.begin(), extraArgs_.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    pid_ = pid;
    httplib::Client probe("127.0.0.1", port_);
    probe.set_connection_timeout(0, 200000);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto res = probe.Get("/health"); res && res->status == 200) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Stop();
    return false;
}

void ServiceProcess::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 250; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

ServiceClient::ServiceClient(int port) : http_("127.0.0.1", port) {
    http_.set_read_timeout(10, 0);
    http_.set_keep_alive(true);
    http_.set_tcp_nodelay(true);
}

httplib::Headers ServiceClient::Headers() const {
    if (token.empty()) return {};
    return {{"Authorization", "Bearer " + token}};
}

namespace {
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
    if (a.status == 201) token = a.body["token"];
    return a;
}
Answer ServiceClient::SignIn(const std::string& name, const std::string& password) {
    Answer a = Post("/sessions", {{"name", name}, {"password", password}});
    if (a.status == 200) token = a.body["token"];
    return a;
}

}  // namespace bloom::test
