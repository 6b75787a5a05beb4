#pragma once
// The facade to the online profile service: every profile change is reported through it,
// the login and logout buttons end here, and the service's results come back through it.
// Reports have no result and the game never waits for them. Without a service (the default,
// fully offline) the reports go nowhere.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace bloom {

class OnlineService;

/// A friend as the service lists them.
struct FriendRecord {
    std::string name;
    int avatar = 0;
    /// Their unlocked level.
    int level = 1;
};

/// One row of a level's leaderboard.
struct LeaderboardRow {
    int position = 0;
    std::string name;
    int avatar = 0;
    int score = 0;
    bool you = false;
};

/// A friend's avatar placed on the map.
struct FacebookMapAvatars {
    engine::Ref<engine::GameObject> avatar;
    int positions = 0;
    std::string fbid;
};

class SocialController : public engine::Component {
  public:
    static thread_local SocialController* Instance;

    std::vector<FriendRecord> Friends;
    std::vector<FacebookMapAvatars> mapAvatars;
    /// The rows of the last leaderboard the service delivered, and its level.
    std::vector<LeaderboardRow> leaderboard;
    int leaderboardLevel = 0;
    /// Every call the game made through the facade, oldest first: operation and arguments.
    std::vector<std::pair<std::string, std::vector<std::string>>> sent;
    /// The friends' avatar template and where on the map the avatars go.
    std::string friendAvatar_ = "Prefabs/FriendAvatar";
    engine::Ref<engine::GameObject> mapFriendsParent;
    /// The "connecting" overlay.
    engine::Ref<engine::GameObject> loadingImage;
    bool showNoNetwork = false;
    bool isSomthingWrong = false;
    bool clicking = false;
    std::string bombValue, extraMovesValue, extraTimeValue, shovelValue, colorful_bombValue,
        energyValue, stripesValue;

    /// The service the facade talks to; it outlives the scene. Null: offline.
    void SetService(OnlineService* service) { service_ = service; }
    OnlineService* service() const { return service_; }

    static void SendUserBoostDataInGame(const std::string& key, const std::string& value);
    static void SendUserBoostData(const std::string& key, const std::string& value);
    static void SendUserLevelData(int level, int score, int stars);
    static void SendUserLevelDatanWin(int level, int score, int stars);
    static void SendLevelsRewardData(const std::string& key, const std::string& value);
    /// The invite panel's send button: friend requests to these players.
    static void CallInvites(const std::vector<std::string>& ids, int dialogCount);
    /// The signed-in player picks another picture of the avatar set.
    static void ChangeAvatar(int avatar);

    void LoginToFacebook();
    static std::string getDataValueForKey(const std::map<std::string, std::string>& dictionary,
                                          const std::string& key);
    void getDataFromUser();
    void InitUserData();
    void FBLogout();
    /// Wipes the device profile back to a new player's, keeping the sound settings; the
    /// friends and the player's picture leave the map.
    void WipeProfile();

    /// The service's side of a login: it has signed in and now merges and uploads.
    void OnLoginAccepted();
    /// The service's side of a login: the upload is done.
    void OnLoginFinished();
    /// Puts an avatar of every friend of `Friends` beside the map button of the level they
    /// have unlocked (the last level for a friend who has won them all), replacing those
    /// placed before.
    void PlaceFriendsOnMap();
    /// Shows or hides the "connecting" overlay; while it shows, a login is in progress.
    void ShowLoading(bool shown);
    bool loginInProgress() const { return loginInProgress_; }
    /// Called when a logout has wiped the profile: the host reloads the scene.
    std::function<void()> onLoggedOut;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    engine::Routine StopLoginWhenError();
    engine::Routine InitUserDataSteps();
    engine::Routine LoadAgain();
    /// Takes the friends' avatars off the map.
    void RemoveMapAvatars();

    OnlineService* service_ = nullptr;
    bool loginInProgress_ = false;
};

}  // namespace bloom
