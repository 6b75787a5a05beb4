/*
 * Fills in the avatars on the map and shows or hides the player's own picture, which other code
 * reaches through LoadFriendAvatar::Instance between Awake and OnDestroy.
 */
#include "online/friends_on_map.h"

#include "online/sync_values.h"

namespace bloom {

thread_local LoadFriendAvatar* LoadFriendAvatar::Instance = nullptr;

std::string AvatarSprite(int n) {
    // Number 3 gives "avatar_3"; -1 or kAvatarCount gives "avatar_0".
    return "avatar_" + std::to_string(n >= 0 && n < sync::kAvatarCount ? n : 0);
}

void FriendAvatar::AssignValues(const std::string& id, const std::string& url,
                                const std::string& name) {
    fId = id;
    picUrl = url;
    spr = url;
    if (image) image->sprite = url;
    if (txtName) txtName->text = name;
}

void LoadFriendAvatar::Awake() {
    Instance = this;
}

void LoadFriendAvatar::OnDestroy() {
    // If another object has taken over Instance since, it stays registered.
    if (Instance == this) Instance = nullptr;
}

void LoadFriendAvatar::ShowUserImage(const std::string& picture) {
    userImage = picture;
    if (!userImageObj) return;
    // An empty name leaves the old sprite in place, as the object is hidden anyway.
    if (auto* sprite = userImageObj->GetComponent<engine::SpriteRenderer>();
        sprite && !picture.empty())
        sprite->sprite = picture;
    userImageObj->SetActive(!picture.empty());
}

}  // namespace bloom
