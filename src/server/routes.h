#pragma once
// What the route handlers share: the call context, clear 4xx failures and body checks.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "server/database.h"
#include "server/service.h"

namespace bloom::server {

using nlohmann::json;

/// A request refused with a status and a message the client can show.
struct HttpError {
    int status;
    std::string message;
};

/// One request: its parsed body and, for routes that need it, the signed-in account.
struct Call {
    const httplib::Request& request;
    Database& db;
    const ServiceOptions& options;
    json body = json::object();
    std::int64_t account = 0;
};

struct Reply {
    int status = 200;
    json body = json::object();
};

class Routes {
  public:
    Routes(httplib::Server& http, Database& db, const ServiceOptions& options)
        : http_(http), db_(db), options_(std::make_shared<const ServiceOptions>(options)) {}

    enum class Auth { None, Required };
    using Handler = std::function<Reply(Call&)>;

    void Get(const std::string& path, Auth auth, Handler handler);
    void Post(const std::string& path, Auth auth, Handler handler);
    void Put(const std::string& path, Auth auth, Handler handler);
    void Delete(const std::string& path, Auth auth, Handler handler);

  private:
    httplib::Server::Handler Wrap(Auth auth, bool hasBody, Handler handler);

    httplib::Server& http_;
    Database& db_;
    std::shared_ptr<const ServiceOptions> options_;
};

/// Refuses a body with a key outside allowed.
void AllowOnly(const json& body, std::initializer_list<const char*> allowed);
/// A required text field.
std::string TextField(const json& body, const char* key);
/// A required integer field (a JSON number without fraction).
std::int64_t IntField(const json& body, const char* key);
/// An optional integer field.
std::optional<std::int64_t> OptionalIntField(const json& body, const char* key);

/// A player name's form for lookups: names differ in more than letter case.
std::string NameKey(const std::string& name);
/// The account of a player name; 404 when there is none.
std::int64_t AccountByName(pqxx::work& w, const std::string& name);

void InstallAccountRoutes(Routes& routes);
void InstallProfileRoutes(Routes& routes);
void InstallSocialRoutes(Routes& routes);

}  // namespace bloom::server
