#pragma once
// The online service's scripted stand-in for headless runs: it holds the online profile a
// scenario gives it and answers a login at once with it, or refuses logins when told to.
// Reports are only recorded (by the facade).

#include <map>
#include <string>
#include <vector>

#include "online/online_service.h"

namespace bloom {

class ScriptedOnlineService : public OnlineService {
  public:
    /// A value the online profile holds ("Gems_", "Boost_3", "UserLevels_", "level_Reward").
    void SetValue(const std::string& key, const std::string& value) { values_[key] = value; }
    void SetLevel(int level, int stars, int score);
    void RefuseLogins() { refuse_ = true; }

    void SendValue(const std::string&, const std::string&) override {}
    void SendLevel(int, int, int, bool) override {}
    void SendInvites(const std::vector<std::string>&) override {}
    /// Answers at once: the online currencies and stock and the level results merged, the
    /// upload of the merged profile, then "OnfirstLogin" = 1. Refused: the login fails on
    /// the next frame.
    void Login() override;
    void Logout() override { loggedIn_ = false; }
    void RunStep(const std::string&) override {}
    void StopStep(const std::string&) override {}
    bool StepRunning(const std::string&) const override { return false; }
    void LoadLeaderboard(int) override {}
    void LoadInvitable() override {}
    bool loggedIn() const override { return loggedIn_; }
    void Update() override;
    bool Idle() const override { return !failNextFrame_; }

  private:
    std::map<std::string, std::string> values_;
    std::map<int, int> stars_, scores_;
    bool refuse_ = false;
    bool failNextFrame_ = false;
    bool loggedIn_ = false;
};

}  // namespace bloom
