/*
 * Turns HTTP requests into calls on the service's handlers and their results or exceptions into
 * JSON replies. Each route is registered through Wrap, which parses the body, checks the session
 * where required, runs the handler and sends one reply. Handlers report a refusal by throwing
 * HttpError, as the field helpers here do, and need not build error replies themselves.
 * InstallRoutes adds two open routes of its own, lets the other groups add theirs, and then sets
 * the body limit and the fallback for errors without a body.
 */
#include "server/routes.h"

#include <chrono>
#include <cstdio>

#include "server/credentials.h"

namespace bloom::server {

namespace {

void Send(httplib::Response& res, const Reply& reply) {
    res.status = reply.status;
    // Status 204 means no content, so it goes out without a body.
    if (reply.status != 204) res.set_content(reply.body.dump(), "application/json");
}

Reply Failure(int status, const std::string& message) {
    return Reply{status, json{{"error", message}}};
}

std::string BearerToken(const httplib::Request& req) {
    const std::string prefix = "Bearer ";
    std::string header = req.get_header_value("Authorization");
    // The match is exact, case and single space included: "Bearer abc" gives "abc", while "bearer
    // abc" gives an empty token, which Authenticate answers with 401.
    if (header.compare(0, prefix.size(), prefix) != 0) return {};
    return header.substr(prefix.size());
}

std::int64_t Authenticate(Database& db, const httplib::Request& req) {
    std::string token = BearerToken(req);
    if (token.empty()) throw HttpError{401, "sign in first: no session token"};
    // The sessions table holds only hashes, so the token is hashed before the lookup. Expiry is
    // judged by the database's clock, which copies of the service share.
    std::string hash = TokenHash(token);
    auto account = db.Transact([&](pqxx::work& w) -> std::optional<std::int64_t> {
        pqxx::result r = w.exec_params(
            "SELECT account_id FROM sessions WHERE token_hash = $1 AND expires_at > now()", hash);
        if (r.empty()) return std::nullopt;
        return r[0][0].as<std::int64_t>();
    });
    if (!account) throw HttpError{401, "the session has expired or was signed out"};
    return *account;
}

}  // namespace

httplib::Server::Handler Routes::Wrap(Auth auth, bool hasBody, Handler handler) {
    // The handler outlives this object: it keeps the database and its own options.
    Database* db = &db_;
    // Shared ownership keeps the options alive once the Routes object, a local of InstallRoutes,
    // is gone. The database is held by plain pointer and must outlive the server's handlers.
    std::shared_ptr<const ServiceOptions> options = options_;
    return
        [db, options, auth, hasBody, handler](const httplib::Request& req, httplib::Response& res) {
            auto started = std::chrono::steady_clock::now();
            Reply reply;
            try {
                Call call{req, *db, *options};
                if (hasBody) {
                    // With exceptions turned off, a parse error comes back as a discarded value,
                    // which is answered with 400 here instead of reaching the general catch as a
                    // 500.
                    call.body = json::parse(req.body, nullptr, false);
                    if (call.body.is_discarded()) throw HttpError{400, "the body is no valid JSON"};
                    if (!call.body.is_object())
                        throw HttpError{400, "the body must be a JSON object"};
                }
                // Runs after the body checks, so a malformed body gets 400 even without a session.
                // The handler can rely on `account` being set when the route requires sign-in.
                if (auth == Auth::Required) call.account = Authenticate(*db, req);
                reply = handler(call);
            } catch (const HttpError& e) {
                reply = Failure(e.status, e.message);
            } catch (const pqxx::broken_connection&) {
                // This catch has to stay above the one for std::exception, which would also take a
                // broken connection and answer 500 instead of 503.
                reply = Failure(503, "the database is unreachable; try again");
            } catch (const std::exception& e) {
                // Statements are parameterised, so the message names no value of the request.
                std::fprintf(stderr, "bloomchain-server: %s %s failed: %s\n", req.method.c_str(),
                             req.path.c_str(), e.what());
                reply = Failure(500, "internal error");
            }
            Send(res, reply);
            if (options->accessLog) {
                double ms = std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - started)
                                .count();
                std::fprintf(stderr, "%s %s %d %.1f ms\n", req.method.c_str(), req.path.c_str(),
                             reply.status, ms);
            }
        };
}

void Routes::Get(const std::string& path, Auth auth, Handler handler) {
    http_.Get(path, Wrap(auth, false, std::move(handler)));
}
void Routes::Post(const std::string& path, Auth auth, Handler handler) {
    http_.Post(path, Wrap(auth, true, std::move(handler)));
}
void Routes::Put(const std::string& path, Auth auth, Handler handler) {
    http_.Put(path, Wrap(auth, true, std::move(handler)));
}
void Routes::Delete(const std::string& path, Auth auth, Handler handler) {
    http_.Delete(path, Wrap(auth, false, std::move(handler)));
}

// Checks the names only; whether a key is present and of the right type is left to the field
// helpers.
void AllowOnly(const json& body, std::initializer_list<const char*> allowed) {
    for (const auto& [key, value] : body.items()) {
        bool known = false;
        for (const char* a : allowed) known = known || key == a;
        if (!known) throw HttpError{400, "unknown key: " + key};
    }
}

std::string TextField(const json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end()) throw HttpError{400, std::string("missing ") + key};
    if (!it->is_string()) throw HttpError{400, std::string(key) + " must be text"};
    return it->get<std::string>();
}

std::optional<std::int64_t> OptionalIntField(const json& body, const char* key) {
    auto it = body.find(key);
    if (it == body.end()) return std::nullopt;
    // A key that is present must hold an integer: null and 3.0 are refused, not treated as absent.
    if (!it->is_number_integer())
        throw HttpError{400, std::string(key) + " must be a whole number"};
    return it->get<std::int64_t>();
}

std::int64_t IntField(const json& body, const char* key) {
    auto value = OptionalIntField(body, key);
    if (!value) throw HttpError{400, std::string("missing ") + key};
    return *value;
}

std::string NameKey(const std::string& name) {
    std::string key = name;
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return key;
}

std::int64_t AccountByName(pqxx::work& w, const std::string& name) {
    // The lookup goes by the folded key, so "ANN" finds the account of "Ann"; the error below
    // repeats the name as it was given.
    pqxx::result r = w.exec_params("SELECT id FROM accounts WHERE name_key = $1", NameKey(name));
    if (r.empty()) throw HttpError{404, "no player is called " + name};
    return r[0][0].as<std::int64_t>();
}

void InstallRoutes(httplib::Server& http, Database& db, const ServiceOptions& options) {
    Routes routes(http, db, options);
    routes.Get("/health", Routes::Auth::None, [](Call&) { return Reply{200, {{"ok", true}}}; });
    routes.Get("/settings", Routes::Auth::None, [](Call& call) {
        json settings = json::object();
        call.db.Transact([&](pqxx::work& w) {
            // A value is JSON text ("true", "3"); one that is not is served as text.
            for (const auto& row : w.exec("SELECT key, value FROM remote_settings ORDER BY key")) {
                std::string text = row[1].as<std::string>();
                json value = json::parse(text, nullptr, false);
                // A stored 3 is served as a number, while a stored hello is no JSON and is served
                // as the string "hello".
                settings[row[0].as<std::string>()] = value.is_discarded() ? json(text) : value;
            }
        });
        return Reply{200, settings};
    });
    InstallAccountRoutes(routes);
    InstallProfileRoutes(routes);
    InstallSocialRoutes(routes);
    http.set_payload_max_length(options.maxBodyBytes);
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The server also calls this for error replies that Wrap has sent. Those already carry
        // their own message, such as a 404 for an unknown player, and must not be overwritten.
        if (!res.body.empty()) return;
        std::string message = res.status == 413   ? "the body is too large"
                              : res.status == 404 ? "no such route"
                                                  : "the request was refused";
        res.set_content(json{{"error", message}}.dump(), "application/json");
    });
}

}  // namespace bloom::server
