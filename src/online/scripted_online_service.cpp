/*
 * Plays the online service from memory. Login merges the held profile into the game within the
 * call, while queries and a refused login only set flags that Update acts on later. Until
 * loggedIn_ is set, queries, invites and avatar changes return without effect.
 */
#include "online/scripted_online_service.h"

#include <algorithm>

#include "online/friends_on_map.h"
#include "online/invite_panel.h"
#include "online/leaderboard.h"
#include "online/social_controller.h"
#include "online/sync_values.h"
#include "online/ui_settings_map.h"
#include "online/user_data.h"
#include "online/user_updated_data.h"
#include "profile/store_keys.h"

namespace bloom {

void ScriptedOnlineService::SetLevel(int level, int stars, int score) {
    stars_[level] = stars;
    scores_[level] = score;
}

void ScriptedOnlineService::Login() {
    SocialController* social = SocialController::Instance;
    if (!social || !social->world().device().IsOnline()) return;
    if (refuse_) {
        failNextFrame_ = true;
        return;
    }
    // As the real service: the online profile first, then the upload of the merged one, so
    // a first login never overwrites the online profile with this computer's values.
    if (UserUpdatedData* sync = UserUpdatedData::Instance) {
        // Works on copies, so values_ still has the level reward at a later login. The reward
        // travels in its own map and must leave boosters, or it would be handed over there as
        // well.
        std::map<std::string, std::string> boosters = values_, rewards;
        if (auto it = boosters.find(sync::kLevelRewardKey); it != boosters.end()) {
            rewards[it->first] = it->second;
            boosters.erase(it);
        }
        sync->GetBoosterdataFromServer(boosters, rewards, {});
        sync->GetLeveldataFromServer(stars_, scores_);
        sync->UpdateDataOnFbLogin();
    }
    engine::Store& store = social->world().store();
    store.SetInt(keys::kOnfirstLogin, 1);
    store.Flush();
    social->StopCoroutine("StopLoginWhenError");
    if (UISettingsMap::instance) UISettingsMap::instance->FacebookInteractions(true);
    loggedIn_ = true;
}

void ScriptedOnlineService::AddInvitable(const std::string& name, int avatar) {
    invitable_.push_back({name, avatar});
}

// Equal scores keep the order they were added in and still get different positions: adding 300,
// 500 and another 300 gives 500 first, the older 300 second and the newer one third.
void ScriptedOnlineService::AddBoardRow(int level, const std::string& name, int score, int avatar) {
    std::vector<LeaderboardRow>& rows = boards_[level];
    rows.push_back({0, name, avatar, score, false});
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.score > b.score; });
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].position = static_cast<int>(i) + 1;
}

void ScriptedOnlineService::SendInvites(const std::vector<std::string>& names) {
    if (!loggedIn_) return;
    for (const std::string& name : names) {
        invited_.push_back(name);
        std::erase_if(invitable_, [&](const Player& p) { return p.name == name; });
    }
    // The panel lists who is left.
    if (FBManager* panel = FBManager::Instance; panel && panel->isActiveAndEnabled())
        panel->LoadInvitableFriends();
}

void ScriptedOnlineService::LoadLeaderboard(int level) {
    if (!loggedIn_) return;
    // One query is held at a time: a second call before Update replaces the level, and only that
    // one is answered.
    boardLevel_ = level;
    boardAsked_ = true;
}

void ScriptedOnlineService::LoadInvitable() {
    if (loggedIn_) invitableAsked_ = true;
}

void ScriptedOnlineService::SetAvatar(int avatar) {
    if (!loggedIn_ || avatar < 0 || avatar >= sync::kAvatarCount) return;
    avatar_ = avatar;
    // The invite panel reads its own picture from this entry.
    UserData::otherdata_Server["avatar"] = std::to_string(avatar);
    if (LoadFriendAvatar::Instance) LoadFriendAvatar::Instance->ShowUserImage(AvatarSprite(avatar));
}

void ScriptedOnlineService::Update() {
    if (invitableAsked_) {
        // Cleared before delivering, so a query made during the delivery stays pending for the
        // next Update.
        invitableAsked_ = false;
        std::vector<InvitablePlayer> players;
        for (const Player& p : invitable_) players.push_back({p.name, p.avatar});
        DeliverInvitable(players, true);
    }
    if (boardAsked_) {
        boardAsked_ = false;
        auto it = boards_.find(boardLevel_);
        // A level without rows is answered with an empty list, which makes a visible board show
        // the player's own row.
        DeliverLeaderboard(boardLevel_,
                           it == boards_.end() ? std::vector<LeaderboardRow>() : it->second);
    }
    if (!failNextFrame_) return;
    failNextFrame_ = false;
    if (SocialController::Instance) SocialController::Instance->isSomthingWrong = true;
}

}  // namespace bloom
