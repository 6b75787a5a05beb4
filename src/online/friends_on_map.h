#pragma once
// Friends on the map: each friend's avatar beside the button of the level they have
// unlocked, and the player's own picture on the map's marker while signed in. The service
// delivers the friends ("GetMapData"); SocialController places them.

#include <string>

#include "engine/engine.h"

namespace bloom {

/// The map's object the friends' avatars go under.
inline constexpr const char* kMapFriendsPath = "LevelsMap/Friends";

/// A friend as the map shows them.
struct FriendsOnMap {
    std::string fbID;
    int level = 1;
    /// The picture's sprite ("avatar_0" ... "avatar_7").
    std::string userImage;
};

/// The avatar's view: its picture and the level it stands at.
class AvatarManager : public engine::Component {
  public:
    engine::Ref<engine::SpriteRenderer> icon;
    engine::Ref<engine::Text> playerLevel;
};

/// Who an avatar is.
class FriendAvatar : public engine::Component {
  public:
    engine::Ref<engine::SpriteRenderer> image;
    std::string spr;
    std::string fId;
    std::string picUrl;
    engine::Ref<engine::Text> txtName;

    /// Keeps the id and the picture, shows the picture and the name.
    void AssignValues(const std::string& id, const std::string& url, const std::string& name);
};

/// The player's own picture on the map (on the marker), shown while signed in.
class LoadFriendAvatar : public engine::Component {
  public:
    static thread_local LoadFriendAvatar* Instance;

    std::string userImage;
    engine::Ref<engine::GameObject> userImageObj;

    /// Shows picture ("avatar_3") on the marker; empty hides it.
    void ShowUserImage(const std::string& picture);

  protected:
    void Awake() override;
    void OnDestroy() override;
};

/// The sprite of avatar picture n of the set (out-of-range numbers take the first).
std::string AvatarSprite(int n);

}  // namespace bloom
