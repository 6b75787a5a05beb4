/*
 * Turns the game's calls into queued jobs, each a request with a callback. WorkerLoop sends them
 * one at a time in order and queues the answers, whose callbacks Update() runs. Values, level
 * results and invites gather in pending containers first, and FlushSends makes requests of them.
 * SignIn obtains the token the other requests carry, and BindAccount settles whose progress the
 * device holds. When the same account rejoins, the answer to GetUserData must be applied before
 * that of GetUserLevelStars, which clears rejoin_ and ends the login. mutex_ guards the two
 * queues, busy_ and stopping_.
 */
#include "online/http_online_service.h"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "online/friends_on_map.h"
#include "online/http_link.h"
#include "online/invite_panel.h"
#include "online/leaderboard.h"
#include "online/social_controller.h"
#include "online/sync_values.h"
#include "online/ui_settings_map.h"
#include "online/user_data.h"
#include "online/user_updated_data.h"
#include "profile/game_log.h"
#include "profile/store_keys.h"

namespace bloom {

using nlohmann::json;

namespace {

// The wait after a failed upload before FlushSends runs again.
constexpr double kRetrySeconds = 5;

// The steady clock is not moved by changes to the system time, so a retry can't be put off or
// brought forward by them. Its values have meaning only when compared with each other, as with
// retryAt_.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The false turns exceptions off: a body that is not JSON, such as a proxy's error page, becomes
// an empty object, and the callers' value() lookups then give their defaults.
json Parse(const std::string& body) {
    json j = json::parse(body, nullptr, false);
    return j.is_discarded() ? json::object() : j;
}

bool Ok(int status) {
    return status >= 200 && status < 300;
}
/// No answer or the service's own trouble: worth trying again later.
bool Retryable(int status) {
    // A 503 is tried again, while a 404 is not, as the same request would be refused again.
    return status == 0 || status >= 500;
}

std::map<std::string, std::string> TextMap(const json& j) {
    std::map<std::string, std::string> out;
    if (!j.is_object()) return out;
    // Entries of another type are dropped one by one, so {"a": "1", "b": 2} keeps just a.
    for (const auto& [key, value] : j.items())
        if (value.is_string()) out[key] = value.get<std::string>();
    return out;
}

std::map<int, int> LevelMap(const json& j) {
    std::map<int, int> out;
    if (!j.is_object()) return out;
    for (const auto& [key, value] : j.items()) {
        auto level = sync::ParseDecimal(key);
        // The range is checked before the cast to int. A key of "12" with the value 3 becomes
        // level 12; a key of "0", one above kMaxLevels or a value of 2.5 is left out.
        if (level && value.is_number_integer() && *level > 0 && *level <= sync::kMaxLevels)
            out[static_cast<int>(*level)] = value.get<int>();
    }
    return out;
}

}  // namespace

HttpOnlineService::HttpOnlineService(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {
    // Started in the body, when all members exist, because the worker uses the mutex and the
    // queues straight away.
    worker_ = std::thread([this] { WorkerLoop(); });
}

HttpOnlineService::~HttpOnlineService() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that the worker can't check the flag, miss the change and then
        // sleep through the notification.
        stopping_ = true;
    }
    wake_.notify_all();
    // Waits for a request that is being sent to finish or time out. The callbacks capture this,
    // and those not yet run are dropped with the queues.
    worker_.join();
}

void HttpOnlineService::WorkerLoop() {
    HttpOptions options;
    options.keepAlive = true;
    // Opened on the worker, so loading the client module does not hold up the main thread. The one
    // link serves every job, which is what keepAlive is for.
    const std::unique_ptr<HttpLink> http = OpenHttpLink(baseUrl_, options);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Checked before the queue is looked at: jobs still waiting at shutdown are not sent.
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Counts the job while it is in neither queue, so Idle() does not report true in the
        // middle of a request.
        ++busy_;
        // The lock is released while sending; otherwise Enqueue and Update would block the main
        // thread for as long as the network takes.
        lock.unlock();
        HttpHeaders headers;
        if (!job.token.empty()) headers.emplace_back("Authorization", "Bearer " + job.token);
        const Request& r = job.request;
        const HttpReply reply = http->Send(r.method, r.path, headers, r.body, "application/json");
        Answer answer;
        if (reply.status != 0) answer = Answer{reply.status, reply.body};
        // The token goes back with the answer so that Fail can tell which session a 401 belongs
        // to.
        answer.token = std::move(job.token);
        lock.lock();
        --busy_;
        // Done under the same lock as the decrement of busy_, so no other thread sees the job as
        // gone before its answer is queued.
        answers_.emplace_back(std::move(answer), std::move(job.done));
    }
}

void HttpOnlineService::Enqueue(Request request, std::function<void(const Answer&)> done,
                                bool signedIn) {
    {
        std::lock_guard lock(mutex_);
        // The token is copied now, not when the job is sent. A request queued before a logout or a
        // new sign-in therefore still goes out in the session it was made in.
        jobs_.push_back(
            Job{std::move(request), signedIn ? token_ : std::string(), std::move(done)});
    }
    wake_.notify_one();
}

bool HttpOnlineService::Idle() const {
    std::lock_guard lock(mutex_);
    // Reports waiting for a retry and steps still running count as work too. These containers are
    // not guarded by the mutex, so this is called on the main thread.
    return jobs_.empty() && busy_ == 0 && answers_.empty() && pendingValues_.empty() &&
           pendingUpload_.empty() && pendingWins_.empty() && pendingInvites_.empty() &&
           runningSteps_.empty();
}

void HttpOnlineService::Fail(const std::string& what, const Answer& answer) {
    // The service's own "error" text is preferred; without one, a 404 is reported as "status 404".
    std::string reason = answer.status == 0 ? "the service cannot be reached"
                                            : Parse(answer.body).value("error", std::string());
    if (reason.empty()) reason = "status " + std::to_string(answer.status);
    lastError_ = reason;
    GameLog::Write("online service: " + what + ": " + reason);
    // The tokens are compared because a late 401 from an earlier session must not end the one that
    // has begun since.
    if (answer.status == 401 && !token_.empty() && answer.token == token_) {
        // The session has expired or was closed: the player signs in again.
        token_.clear();
        if (UISettingsMap::instance) UISettingsMap::instance->FacebookInteractions(true);
    }
}

void HttpOnlineService::Update() {
    std::deque<std::pair<Answer, std::function<void(const Answer&)>>> ready;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole queue at once keeps the lock short. The callbacks run without it
        // because they may call Enqueue, which locks the same mutex and would deadlock.
        ready.swap(answers_);
    }
    for (auto& [answer, done] : ready) done(answer);
    // Comes after the callbacks, so reports they make can go out in the same call. retryAt_ starts
    // at 0, which lets the first flush through.
    if (Now() >= retryAt_) FlushSends();
}

// --- signing in and out -------------------------------------------------------------------

void HttpOnlineService::Login() {
    if (openSignIn) openSignIn();
}

// Sends the request without a session token and does the rest in the callback, during a later
// Update(). A sign-up differs in its path and in carrying the avatar number.
void HttpOnlineService::SignIn(const std::string& name, const std::string& password, bool signUp,
                               int avatar) {
    json body = {{"name", name}, {"password", password}};
    if (signUp) body["avatar"] = avatar;
    Enqueue(
        {"POST", signUp ? "/accounts" : "/sessions", body.dump()},
        [this](const Answer& a) {
            json answer = Ok(a.status) ? Parse(a.body) : json::object();
            const std::string token = answer.value("token", std::string());
            SocialController* social = SocialController::Instance;
            // A refused request and an accepted one without a token both end here, since no
            // session exists in either case.
            if (token.empty()) {
                Fail("sign-in", a);
                if (!social) return;
                social->isSomthingWrong = true;
                // A joined profile's failures are otherwise silent: signing back in, the
                // player sees the dialog again with the reason.
                if (social->world().store().GetInt(keys::kOnfirstLogin) == 1 && openSignIn)
                    openSignIn();
                return;
            }
            // Set before the login goes on, because RunStep and the Send methods do nothing while
            // the token is empty.
            token_ = token;
            lastError_.clear();
            // Cleared for every sign-in; BindAccount sets it again when the profile already
            // belongs to this account.
            rejoin_ = false;
            if (!social) return;
            BindAccount(*social, answer.value("name", std::string()));
            // Who signed in: no progress values (the picture shows on the map's marker).
            const int picture = answer.value("avatar", 0);
            UserData::otherdata_Server["name"] = answer.value("name", std::string());
            UserData::otherdata_Server["avatar"] = std::to_string(picture);
            if (LoadFriendAvatar::Instance)
                LoadFriendAvatar::Instance->ShowUserImage(AvatarSprite(picture));
            // Comes last, when the token, the account and the player's data are all in place for
            // the steps that follow.
            social->OnLoginAccepted();
        },
        /*signedIn=*/false);
}

void HttpOnlineService::BindAccount(SocialController& social, const std::string& name) {
    engine::Store& store = social.world().store();
    // Three cases follow from the stored name. The same name means a new merge; a different name,
    // or a finished first login without a name, means a wipe. A profile with neither keeps its
    // progress and just takes the name.
    const std::string bound = store.GetString(keys::kOnlineAccount);
    if (bound == name) {
        // The account this profile is joined to, after a restart or an expired session: the
        // online profile is merged again before anything goes up, keeping the better level
        // results and the higher unlocked level of the two.
        rejoin_ = true;
        store.SetInt(keys::kOnfirstLogin, 0);
    } else if (!bound.empty() || store.GetInt(keys::kOnfirstLogin) == 1) {
        // Another player's account: this computer's profile is someone else's progress, so
        // it starts anew (sound settings kept) and takes the new account's as a first login.
        GameLog::Write(
            "online service: signed in as another player than the profile's: "
            "the device profile starts anew");
        social.WipeProfile();
    }
    // Written after the wipe so that the new name is what the profile holds at the end.
    store.SetString(keys::kOnlineAccount, name);
    store.Flush();
}

void HttpOnlineService::Logout() {
    // Queued while the token is still set, as Enqueue copies it into the job. Nothing waits for
    // the answer.
    if (!token_.empty()) Enqueue({"DELETE", "/sessions", ""}, [](const Answer&) {});
    token_.clear();
    // Unsent reports belong to the session that ends. If they stayed, they would go up under
    // whichever account signs in next.
    pendingValues_.clear();
    pendingUpload_.clear();
    pendingWins_.clear();
    pendingInvites_.clear();
    // Answers still on their way find their step gone and are ignored.
    runningSteps_.clear();
}

void HttpOnlineService::KeepHigherUnlockedLevel(std::map<std::string, std::string>& boosters) {
    SocialController* social = SocialController::Instance;
    if (!social) return;
    const int local = social->world().store().GetInt(keys::kCurrentUnlockedLevel, 1);
    auto online = sync::ParseDecimal(boosters[sync::kUserLevelsKey]);
    // With level 12 on the device, an online 9 becomes 12 and an online 15 stays. An online number
    // that can't be parsed is replaced as well.
    if (!online || *online < local) boosters[sync::kUserLevelsKey] = std::to_string(local);
}

void HttpOnlineService::KeepBetterResults(std::map<int, int>& stars, std::map<int, int>& scores) {
    SocialController* social = SocialController::Instance;
    if (!social) return;
    const engine::Store& store = social->world().store();
    // Raises just the levels the online profile lists; a level known only on the device is not
    // added. With 3 stars stored for level 5, an online {5: 2} becomes {5: 3}.
    for (auto& [level, value] : stars)
        value = std::max(value, store.GetInt(keys::LevelStarsKey(level)));
    for (auto& [level, value] : scores)
        value = std::max(value, store.GetInt(keys::LevelScoreKey(level)));
}

// --- the named steps ------------------------------------------------------------------------

void HttpOnlineService::RunStep(const std::string& name) {
    if (token_.empty()) return;
    // The name is captured by value because the callback runs long after this call has returned.
    // During a login a failed step also marks the login as gone wrong.
    auto failed = [this, name](const Answer& a) {
        Fail(name, a);
        SocialController* social = SocialController::Instance;
        if (social && social->loginInProgress()) social->isSomthingWrong = true;
    };
    // A step stopped before its answer came delivers nothing.
    auto deliver = [this, name, failed](std::function<void(const json&)> apply) {
        return [this, name, failed, apply](const Answer& a) {
            // erase returns 0 when StopStep or Logout has removed the name. Otherwise it marks the
            // step as finished before the result is applied, whether it succeeded or failed.
            if (!runningSteps_.erase(name)) return;
            if (!Ok(a.status)) return failed(a);
            apply(Parse(a.body));
        };
    };
    if (name == "GetUserData") {
        runningSteps_.insert(name);
        Enqueue({"GET", "/profile", ""}, deliver([this](const json& j) {
                    UserData::boosters = TextMap(j.value("boosters", json::object()));
                    // The merge comes before the hand-over below, so UserUpdatedData never
                    // receives an unlocked level lower than the device's during a rejoin.
                    if (rejoin_) KeepHigherUnlockedLevel(UserData::boosters);
                    UserData::leveRewards = TextMap(j.value("levelReward", json::object()));
                    if (UserUpdatedData::Instance)
                        UserUpdatedData::Instance->GetBoosterdataFromServer(
                            UserData::boosters, UserData::leveRewards, UserData::otherdata_Server);
                }));
    } else if (name == "GetUserLevelStars") {
        runningSteps_.insert(name);
        Enqueue({"GET", "/levels", ""}, deliver([this](const json& j) {
                    UserData::levelStars = LevelMap(j.value("stars", json::object()));
                    UserData::levelScores = LevelMap(j.value("scores", json::object()));
                    if (rejoin_) KeepBetterResults(UserData::levelStars, UserData::levelScores);
                    // Both merges are done by now. Clearing it earlier, say in GetUserData, would
                    // let lower online stars and scores through.
                    rejoin_ = false;
                    if (UserUpdatedData::Instance)
                        UserUpdatedData::Instance->GetLeveldataFromServer(UserData::levelStars,
                                                                          UserData::levelScores);
                    SocialController* social = SocialController::Instance;
                    // This step is the last of a login. Outside a login, the same step just
                    // refreshes the level data.
                    if (social && social->loginInProgress()) social->OnLoginFinished();
                }));
    } else if (name == "GetMapData") {
        runningSteps_.insert(name);
        Enqueue({"GET", "/map", ""}, deliver([](const json& j) {
                    SocialController* social = SocialController::Instance;
                    if (!social) return;
                    // The list is replaced, so loading the map again does not show friends twice.
                    social->Friends.clear();
                    for (const json& f : j.value("friends", json::array()))
                        social->Friends.push_back({f.value("name", std::string()),
                                                   f.value("avatar", 0), f.value("level", 1)});
                    social->PlaceFriendsOnMap();
                }));
    }
}

void HttpOnlineService::StopStep(const std::string& name) {
    // The request itself is not withdrawn; its answer still arrives and is dropped in deliver.
    runningSteps_.erase(name);
}

bool HttpOnlineService::StepRunning(const std::string& name) const {
    return runningSteps_.count(name) > 0;
}

void HttpOnlineService::LoadLeaderboard(int level) {
    if (token_.empty()) return;
    // The level is captured so that the rows are delivered for the level asked about, even if
    // another one has been requested meanwhile.
    Enqueue({"GET", "/leaderboard/" + std::to_string(level), ""}, [this, level](const Answer& a) {
        if (!Ok(a.status)) return Fail("leaderboard", a);
        std::vector<LeaderboardRow> rows;
        for (const json& row : Parse(a.body).value("rows", json::array()))
            rows.push_back({row.value("position", 0), row.value("name", std::string()),
                            row.value("avatar", 0), row.value("score", 0),
                            row.value("you", false)});
        DeliverLeaderboard(level, rows);
    });
}

void HttpOnlineService::LoadInvitable() {
    if (token_.empty()) return;
    Enqueue({"GET", "/invitable", ""}, [this](const Answer& a) {
        if (!Ok(a.status)) {
            Fail("invitable players", a);
            // The false tells a failed request apart from a successful one that found nobody to
            // invite.
            return DeliverInvitable({}, false);
        }
        std::vector<InvitablePlayer> players;
        for (const json& p : Parse(a.body).value("players", json::array()))
            players.push_back({p.value("name", std::string()), p.value("avatar", 0)});
        DeliverInvitable(players, true);
    });
}

void HttpOnlineService::SetAvatar(int avatar) {
    if (token_.empty()) return;
    Enqueue({"PUT", "/account/avatar", json{{"avatar", avatar}}.dump()}, [this](const Answer& a) {
        if (!Ok(a.status)) return Fail("avatar", a);
        // What is kept and shown is the picture the service confirms, not the one asked for.
        const int picture = Parse(a.body).value("avatar", 0);
        UserData::otherdata_Server["avatar"] = std::to_string(picture);
        // The player may have logged out while the request ran, and the marker shows a picture
        // only during a session.
        if (LoadFriendAvatar::Instance && !token_.empty())
            LoadFriendAvatar::Instance->ShowUserImage(AvatarSprite(picture));
    });
}

// --- reports --------------------------------------------------------------------------------

void HttpOnlineService::SendValue(const std::string& key, const std::string& value) {
    // Keyed by name, so several changes between two flushes go up as one: a key set to 5 and then
    // to 7 is sent as 7.
    if (!token_.empty()) pendingValues_[key] = value;
}

// Keeps two lists because their answers are treated differently: a stored upload batch makes the
// game send its next part, while a win needs no further step.
void HttpOnlineService::SendLevel(int level, int score, int stars, bool uploadBatch) {
    if (token_.empty()) return;
    (uploadBatch ? pendingUpload_ : pendingWins_).push_back({level, score, stars});
}

void HttpOnlineService::SendInvites(const std::vector<std::string>& names) {
    if (token_.empty()) return;
    pendingInvites_.insert(pendingInvites_.end(), names.begin(), names.end());
}

// Turns all that is pending into jobs. Each container is emptied as its job is queued, so the next
// Update() does not send the same reports again.
void HttpOnlineService::FlushSends() {
    if (token_.empty()) return;
    // While a login merges, nothing goes up: the online profile is read first, and the
    // upload that ends the login carries the merged values (a value reported meanwhile is
    // kept and sent after it, unless the upload sent the key anew).
    if (SocialController* social = SocialController::Instance; social && social->loginInProgress())
        return;
    if (!pendingValues_.empty()) {
        auto sent = std::move(pendingValues_);
        // A moved-from map is valid but its contents are unspecified, so it is emptied explicitly
        // before new values go in.
        pendingValues_.clear();
        json values = json::object();
        for (const auto& [key, value] : sent) values[key] = value;
        // The callback holds its own copy of what was sent, to put it back if the upload fails.
        Enqueue({"POST", "/profile", json{{"values", values}}.dump()},
                [this, sent](const Answer& a) {
                    if (Ok(a.status)) return;
                    Fail("profile upload", a);
                    // Values the service refused are dropped, as are those of a player who has
                    // logged out. The rest go back through emplace, which leaves a key alone if it
                    // is already there.
                    if (!Retryable(a.status) || token_.empty()) return;
                    // A value set again meanwhile is newer than the one that failed.
                    for (const auto& [key, value] : sent) pendingValues_.emplace(key, value);
                    retryAt_ = Now() + kRetrySeconds;
                });
    }
    auto sendLevels = [this](std::vector<LevelResult>& pending, bool uploadBatch) {
        while (!pending.empty()) {
            // The last batch takes what is left: with a kLevelBatch of 20, 45 results go up as 20,
            // 20 and 5.
            std::size_t count = std::min<std::size_t>(pending.size(), sync::kLevelBatch);
            std::vector<LevelResult> batch(pending.begin(), pending.begin() + count);
            pending.erase(pending.begin(), pending.begin() + count);
            json results = json::array();
            for (const LevelResult& r : batch)
                results.push_back({{"level", r.level}, {"score", r.score}, {"stars", r.stars}});
            Enqueue({"POST", "/levels", json{{"results", results}}.dump()},
                    [this, batch, uploadBatch](const Answer& a) {
                        if (Ok(a.status)) {
                            // The service has stored the batch: the game sends the next.
                            int upTo = Parse(a.body).value("upTo", 0);
                            // Passes on the highest level the service reports as stored, or 0 if
                            // the answer names none. Wins skip this, as they are not part of a
                            // split upload.
                            if (uploadBatch && UserUpdatedData::Instance)
                                UserUpdatedData::Instance->SendSplitData(upTo);
                            return;
                        }
                        Fail("level upload", a);
                        if (!Retryable(a.status) || token_.empty()) return;
                        auto& again = uploadBatch ? pendingUpload_ : pendingWins_;
                        // Put back at the front, ahead of results reported since the batch was
                        // sent.
                        again.insert(again.begin(), batch.begin(), batch.end());
                        retryAt_ = Now() + kRetrySeconds;
                    });
        }
    };
    // Upload batches are queued before wins, and the worker keeps that order.
    sendLevels(pendingUpload_, true);
    sendLevels(pendingWins_, false);
    if (!pendingInvites_.empty()) {
        json names = pendingInvites_;
        // Invites are not kept for a retry; a failure is logged.
        pendingInvites_.clear();
        Enqueue(
            {"POST", "/friends/requests", json{{"names", names}}.dump()}, [this](const Answer& a) {
                if (!Ok(a.status)) Fail("invites", a);
                // The panel lists who is left to invite.
                if (FBManager* panel = FBManager::Instance; panel && panel->isActiveAndEnabled())
                    panel->LoadInvitableFriends();
            });
    }
}

}  // namespace bloom
