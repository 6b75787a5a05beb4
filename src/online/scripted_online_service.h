#pragma once
// The online service's scripted stand-in for headless runs: it holds the online profile a
// scenario gives it and answers a login at once with it, or refuses logins when told to.
// It also lists the players a scenario lets one invite and the leaderboard rows it gives,
// each delivered on the frame after the game asks, and keeps the friend requests sent and
// the picture chosen. Reports are only recorded (by the facade).

#include <map>
#include <string>
#include <vector>

#include "online/online_service.h"
#include "online/social_controller.h"

namespace bloom {

class ScriptedOnlineService : public OnlineService {
  public:
    /// A value the online profile holds ("Gems_", "Boost_3", "UserLevels_", "level_Reward").
    void SetValue(const std::string& key, const std::string& value) { values_[key] = value; }
    void SetLevel(int level, int stars, int score);
    void RefuseLogins() { refuse_ = true; }
    /// A player the invite panel lists.
    void AddInvitable(const std::string& name, int avatar);
    /// A row of a level's leaderboard (positions follow the scores).
    void AddBoardRow(int level, const std::string& name, int score, int avatar);

    /// The players friend requests went to, oldest first.
    const std::vector<std::string>& invited() const { return invited_; }
    /// The picture the player chose last (-1: none yet).
    int avatar() const { return avatar_; }

    void SendValue(const std::string&, const std::string&) override {}
    void SendLevel(int, int, int, bool) override {}
    /// Sent players leave the invitable list.
    void SendInvites(const std::vector<std::string>& names) override;
    /// Answers at once: the online currencies and stock and the level results merged, the
    /// upload of the merged profile, then "OnfirstLogin" = 1. Refused: the login fails on
    /// the next frame.
    void Login() override;
    void Logout() override { loggedIn_ = false; }
    void RunStep(const std::string&) override {}
    void StopStep(const std::string&) override {}
    bool StepRunning(const std::string&) const override { return false; }
    void LoadLeaderboard(int level) override;
    void LoadInvitable() override;
    bool loggedIn() const override { return loggedIn_; }
    void SetAvatar(int avatar) override;
    void Update() override;
    bool Idle() const override { return !failNextFrame_ && !boardAsked_ && !invitableAsked_; }

  private:
    struct Player {
        std::string name;
        int avatar = 0;
    };
    std::map<std::string, std::string> values_;
    std::map<int, int> stars_, scores_;
    std::vector<Player> invitable_;
    std::map<int, std::vector<LeaderboardRow>> boards_;
    std::vector<std::string> invited_;
    int avatar_ = -1;
    int boardLevel_ = 0;
    bool boardAsked_ = false;
    bool invitableAsked_ = false;
    bool refuse_ = false;
    bool failNextFrame_ = false;
    bool loggedIn_ = false;
};

}  // namespace bloom
