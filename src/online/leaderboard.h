#pragma once
// The leaderboard panel of a level (the player and their friends by best score, rows left
// to right), its rows, and the offline best-score label.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "online/social_controller.h"

namespace bloom {

/// One leaderboard record.
struct Score {
    std::string userid, fbID;
    int score = 0;
    std::string playername;
    int position = 0;
    std::string userImage;
};

class LeadboardObject : public engine::Component {
  public:
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> place, playerName, score;

    const Score& PlayerData() const { return data_; }
    /// Setting the record refreshes the row.
    void SetPlayerData(const Score& data);
    void SetupIcon();

  private:
    Score data_;
};

class LeadboardManager : public engine::Component {
  public:
    static thread_local LeadboardManager* Instance;

    engine::Ref<engine::GameObject> container;
    std::vector<engine::Ref<LeadboardObject>> playerIconsList;
    engine::Vec2 leftPosition{-250, 17};
    float width = 160;
    int pValue = 0;

    /// One row from the service.
    void BoardData(const std::string& uname, int uscore, const std::string& fbUserId);
    /// The player's own row: their stored best score of the open level, "You", place 1.
    void CreateUserOnBoard();
    /// The service's rows in place of those shown: at most kShownRows, the player's own
    /// among them; with no rows at all, the player's own (CreateUserOnBoard).
    void ShowRows(const std::vector<LeaderboardRow>& rows);
    static constexpr std::size_t kShownRows = 5;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    LeadboardObject& MakeRow();
    void ClearRows();
};

/// The service's answer to a leaderboard query: kept by the facade, and shown by the
/// visible leaderboard when it is of the open level.
void DeliverLeaderboard(int level, const std::vector<LeaderboardRow>& rows);

/// The leaderboard spot of the level-start dialog: the friends' leaderboard (`online`)
/// while signed in, the offline best score (`offline`) otherwise; both hidden with it.
class LevelLeaderboard : public engine::Component {
  public:
    engine::Ref<engine::GameObject> online, offline;

  protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// Shows the stored best score of the open level while visible.
class Offlineleadboard : public engine::Component {
  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Text* Label() const;
};

}  // namespace bloom
