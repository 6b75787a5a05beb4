#include "online/scripted_online_service.h"

#include "online/social_controller.h"
#include "online/sync_values.h"
#include "online/ui_settings_map.h"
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

void ScriptedOnlineService::Update() {
    if (!failNextFrame_) return;
    failNextFrame_ = false;
    if (SocialController::Instance) SocialController::Instance->isSomthingWrong = true;
}

}  // namespace bloom
