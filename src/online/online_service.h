#pragma once
// The online service as the facade sees it. Calls come from the main thread and never
// wait; results come back through Update(), also on the main thread.

#include <string>
#include <vector>

namespace bloom {

class OnlineService {
  public:
    virtual ~OnlineService() = default;

    /// A profile value ("Gems_" -> "18").
    virtual void SendValue(const std::string& key, const std::string& value) = 0;
    /// One level's result; uploadBatch marks the login upload, whose batches the service
    /// answers with the next one (`SendSplitData`).
    virtual void SendLevel(int level, int score, int stars, bool uploadBatch) = 0;
    /// Friend requests to these players.
    virtual void SendInvites(const std::vector<std::string>& names) = 0;
    /// The login buttons: start signing in.
    virtual void Login() = 0;
    /// Forget the session.
    virtual void Logout() = 0;
    /// Runs a named step: "GetUserData", "GetUserLevelStars", "GetMapData".
    virtual void RunStep(const std::string& name) = 0;
    /// Stops a named step that has not delivered yet: its result is dropped.
    virtual void StopStep(const std::string& name) = 0;
    virtual bool StepRunning(const std::string& name) const = 0;
    /// The leaderboard of a level: the player and their friends.
    virtual void LoadLeaderboard(int level) = 0;
    /// The players one may invite, for the invite panel.
    virtual void LoadInvitable() = 0;
    virtual bool loggedIn() const = 0;
    /// A joined profile whose session is gone (the game restarted, or the service let it
    /// expire): its changes reach the service only after the player signs in again.
    virtual bool NeedsSignIn() const { return false; }
    /// The signed-in player's picture, one of the avatar set.
    virtual void SetAvatar(int avatar) = 0;

    /// Once a frame on the main thread: hands queued calls on and delivers results.
    virtual void Update() = 0;
    /// Nothing queued, under way or waiting to be delivered.
    virtual bool Idle() const = 0;
};

}  // namespace bloom
