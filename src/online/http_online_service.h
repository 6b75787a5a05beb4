#pragma once
// The online service over HTTP (bloomchain-server). Requests run on a worker thread of
// their own; every result is handed to the main thread and applied there in Update(), so
// the game never waits for the network and plays on when the service cannot be reached.
// The session token lives only in memory.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "online/online_service.h"

namespace bloom {

class SocialController;

class HttpOnlineService : public OnlineService {
  public:
    /// baseUrl: "http://host:port".
    explicit HttpOnlineService(std::string baseUrl);
    ~HttpOnlineService() override;
    HttpOnlineService(const HttpOnlineService&) = delete;
    HttpOnlineService& operator=(const HttpOnlineService&) = delete;

    void SendValue(const std::string& key, const std::string& value) override;
    void SendLevel(int level, int score, int stars, bool uploadBatch) override;
    void SendInvites(const std::vector<std::string>& names) override;
    void Login() override;
    void Logout() override;
    void RunStep(const std::string& name) override;
    void StopStep(const std::string& name) override;
    bool StepRunning(const std::string& name) const override;
    void LoadLeaderboard(int level) override;
    void LoadInvitable() override;
    bool loggedIn() const override { return !token_.empty(); }
    bool NeedsSignIn() const override { return token_.empty(); }
    void SetAvatar(int avatar) override;
    void Update() override;
    bool Idle() const override;

    /// The sign-in dialog's confirmation: sign up (a new account with that avatar picture)
    /// or sign in. The password goes into the request and is kept nowhere.
    void SignIn(const std::string& name, const std::string& password, bool signUp, int avatar = 0);
    /// Called when the login buttons ask for a sign-in: the host opens its dialog.
    std::function<void()> openSignIn;
    /// The last failure the service reported, for the dialog to show.
    const std::string& lastError() const { return lastError_; }
    // Failures go to the game's log, never with a secret.

  private:
    struct Answer {
        int status = 0;  // 0: no answer (the service is unreachable)
        std::string body;
        /// The session the request was sent in (empty: none).
        std::string token;
    };
    struct Request {
        std::string method, path, body;
    };
    /// Runs request on the worker (in the session unless signedIn is false); then, on the
    /// main thread, done(answer).
    void Enqueue(Request request, std::function<void(const Answer&)> done, bool signedIn = true);
    void WorkerLoop();
    void FlushSends();
    /// Logs the failure; a 401 in the current session ends it (the player signs in again).
    void Fail(const std::string& what, const Answer& answer);
    /// Joins the device profile to the account that signed in. The same account again: a
    /// fresh merge that keeps the better of both (rejoin_). Another account than the one the
    /// profile holds: the profile is wiped to a new player's first.
    void BindAccount(SocialController& social, const std::string& name);
    static void KeepHigherUnlockedLevel(std::map<std::string, std::string>& boosters);
    static void KeepBetterResults(std::map<int, int>& stars, std::map<int, int>& scores);

    std::string baseUrl_;
    // Shared with the worker.
    struct Job {
        Request request;
        std::string token;
        std::function<void(const Answer&)> done;
    };
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::deque<std::pair<Answer, std::function<void(const Answer&)>>> answers_;
    int busy_ = 0;
    bool stopping_ = false;
    std::thread worker_;

    // Main thread only.
    std::string token_;
    std::string lastError_;
    bool rejoin_ = false;
    std::map<std::string, std::string> pendingValues_;
    struct LevelResult {
        int level, score, stars;
    };
    std::vector<LevelResult> pendingUpload_, pendingWins_;
    std::vector<std::string> pendingInvites_;
    std::set<std::string> runningSteps_;
    double retryAt_ = 0;
};

}  // namespace bloom
