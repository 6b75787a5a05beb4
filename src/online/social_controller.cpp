/*
 * Connects the game to the online service and runs login, logout and the friends on the map. The
 * static Send methods go through Report, which logs the call and finds the service. A login starts
 * the StopLoginWhenError watchdog, then OnLoginAccepted loads the user's data, and OnLoginFinished
 * marks the profile as joined and stops the watchdog. A logout runs through FBLogout and
 * LoadAgain, which wipes the profile. The flag loginInProgress_ and the stored kOnfirstLogin value
 * decide which path these routines take.
 */
#include "online/social_controller.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "online/friends_on_map.h"
#include "online/online_service.h"
#include "online/sync_values.h"
#include "online/ui_settings_map.h"
#include "online/user_updated_data.h"
#include "profile/boost_type.h"
#include "profile/game_total_levels.h"
#include "profile/init_script.h"
#include "profile/levels_map.h"
#include "profile/map_level.h"
#include "profile/store_keys.h"

namespace bloom {

thread_local SocialController* SocialController::Instance = nullptr;

namespace {
// Records the call and returns the service to hand it to, if any.
OnlineService* Report(const char* op, std::vector<std::string> args) {
    SocialController* c = SocialController::Instance;
    if (!c) return nullptr;
    // Logged before the service is looked up, so offline calls appear in sent too. Without a
    // controller the call leaves no trace.
    c->sent.emplace_back(op, std::move(args));
    return c->service();
}
}  // namespace

void SocialController::Awake() {
    Instance = this;
    // What the login and logout buttons are bound to.
    Bind("LoginToFacebook", [this] { LoginToFacebook(); });
    Bind("FBLogout", [this] { FBLogout(); });
    Bind("InitUserData", [this] { InitUserData(); });
    Bind("LoadLeaderboard", [this](const Args& args) {
        if (service_ && !args.empty()) service_->LoadLeaderboard(std::atoi(args[0].c_str()));
    });
}

void SocialController::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SocialController::Update() {
    if (service_) service_->Update();
}

void SocialController::SendUserBoostDataInGame(const std::string& key, const std::string& value) {
    if (auto* s = Report("SendUserBoostDataInGame", {key, value})) s->SendValue(key, value);
}
void SocialController::SendUserBoostData(const std::string& key, const std::string& value) {
    if (auto* s = Report("SendUserBoostData", {key, value})) s->SendValue(key, value);
}
void SocialController::SendLevelsRewardData(const std::string& key, const std::string& value) {
    if (auto* s = Report("SendLevelsRewardData", {key, value})) s->SendValue(key, value);
}
void SocialController::SendUserLevelData(int level, int score, int stars) {
    auto* s = Report("SendUserLevelData",
                     {std::to_string(level), std::to_string(score), std::to_string(stars)});
    if (s) s->SendLevel(level, score, stars, true);
}
// Differs from SendUserLevelData in the operation name and in the last argument, false instead of
// true.
void SocialController::SendUserLevelDatanWin(int level, int score, int stars) {
    auto* s = Report("SendUserLevelDatanWin",
                     {std::to_string(level), std::to_string(score), std::to_string(stars)});
    if (s) s->SendLevel(level, score, stars, false);
}
void SocialController::CallInvites(const std::vector<std::string>& ids, int) {
    if (auto* s = Report("CallInvites", ids)) s->SendInvites(ids);
}
void SocialController::ChangeAvatar(int avatar) {
    if (auto* s = Report("ChangeAvatar", {std::to_string(avatar)})) s->SetAvatar(avatar);
}

void SocialController::LoginToFacebook() {
    Report("LoginToFacebook", {});
    if (!service_) return;
    // The watchdog clears isSomthingWrong as it begins. Started after Login, it could erase a
    // failure that Login had already flagged.
    StartCoroutine(StopLoginWhenError(), "StopLoginWhenError");
    service_->Login();
}

std::string SocialController::getDataValueForKey(
    const std::map<std::string, std::string>& dictionary, const std::string& key) {
    auto it = dictionary.find(key);
    // A missing key and an empty value look the same to the caller.
    return it == dictionary.end() ? std::string() : it->second;
}

void SocialController::getDataFromUser() {
    engine::Store& store = world().store();
    // The order must follow the BoostType numbers, since the index is cast to the type: entry 0
    // takes ExtraMoves and entry 6 takes Energy.
    std::string* texts[sync::kBoostKinds] = {&extraMovesValue, &stripesValue,       &extraTimeValue,
                                             &bombValue,       &colorful_bombValue, &shovelValue,
                                             &energyValue};
    for (int i = 0; i < sync::kBoostKinds; ++i)
        *texts[i] = std::to_string(store.GetInt(ToString(static_cast<BoostType>(i))));
}

void SocialController::RemoveMapAvatars() {
    for (auto& a : mapAvatars)
        if (a.avatar) world().Destroy(a.avatar.get());
    mapAvatars.clear();
}

void SocialController::PlaceFriendsOnMap() {
    RemoveMapAvatars();
    if (!mapFriendsParent) return;
    // Side by side when several friends stand at one level.
    std::map<int, int> standing;
    for (const FriendRecord& f : Friends) {
        // With 100 levels, a friend at 101 has won them all and stands at 100; a level of 0
        // becomes 1. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp does not allow, when the level count is 0.
        const int level = std::clamp(f.level, 1, std::max(1, GameTotalLevels::totalLevelsNum));
        MapLevel* button = LevelsMap::GetLevel(level);
        if (!button) continue;
        engine::GameObject* avatar = world().Instantiate(friendAvatar_, {}, mapFriendsParent.get());
        // All friends share one template, so a failure to create it ends the loop instead of
        // skipping one friend.
        if (!avatar) return;
        // Counts from 0 for each level: the first friend stands 1.6 to the right of the button,
        // the second 2.8, the third 4.0.
        const int beside = standing[level]++;
        const engine::Vec3 at = button->transform().position();
        avatar->transform().SetPosition(
            {at.x + 1.6f + 1.2f * static_cast<float>(beside), at.y + 0.5f, at.z - 0.1f});
        if (auto* view = avatar->GetComponent<AvatarManager>()) {
            if (view->icon) view->icon->sprite = AvatarSprite(f.avatar);
            if (view->playerLevel) view->playerLevel->text = std::to_string(level);
        }
        if (auto* who = avatar->GetComponent<FriendAvatar>())
            who->AssignValues(f.name, AvatarSprite(f.avatar), f.name);
        mapAvatars.push_back({avatar, level, f.name});
    }
}

void SocialController::ShowLoading(bool shown) {
    if (loadingImage) loadingImage->SetActive(shown);
    // Set even when the scene has no overlay, because InitUserDataSteps depends on it.
    loginInProgress_ = shown;
}

void SocialController::InitUserData() {
    StartCoroutine(InitUserDataSteps(), "InitUserData");
}

engine::Routine SocialController::InitUserDataSteps() {
    if (!service_) co_return;
    OnlineService* s = service_;
    // During a login the user data must have finished before the level stars are requested.
    // Outside a login the map data is requested without waiting for it.
    if (loginInProgress_) {
        s->RunStep("GetUserData");
        co_await engine::Until([s] { return !s->StepRunning("GetUserData"); });
        s->RunStep("GetUserLevelStars");
        co_await engine::Until([s] { return !s->StepRunning("GetUserLevelStars"); });
    } else {
        s->RunStep("GetMapData");
    }
}

void SocialController::OnLoginAccepted() {
    // Must come before InitUserData, which loads the user's data only while a login is in
    // progress.
    ShowLoading(true);
    InitUserData();
}

void SocialController::OnLoginFinished() {
    engine::Store& store = world().store();
    // Stored before FacebookInteractions below, which reads it to choose between the login and
    // logout buttons.
    store.SetInt(keys::kOnfirstLogin, 1);
    store.Flush();
    StopCoroutine("StopLoginWhenError");
    if (UISettingsMap::instance) UISettingsMap::instance->FacebookInteractions(true);
    if (UserUpdatedData::Instance) UserUpdatedData::Instance->UpdateDataOnFbLogin();
    ShowLoading(false);
    // The friends on the map.
    if (service_) service_->RunStep("GetMapData");
}

engine::Routine SocialController::StopLoginWhenError() {
    isSomthingWrong = false;
    co_await engine::Until([this] { return isSomthingWrong; });
    if (world().store().GetInt(keys::kOnfirstLogin) == 0) {
        showNoNetwork = true;
        // Until the end of the frame, clearing showNoNetwork still suppresses the message.
        co_await engine::EndOfFrame();
        if (showNoNetwork) world().device().ShowMessage("Facebook Connection", "Failed to Connect");
        showNoNetwork = false;
        RemoveMapAvatars();
        if (LoadFriendAvatar::Instance) LoadFriendAvatar::Instance->ShowUserImage("");
        ShowLoading(false);
    }
    if (service_)
        for (const char* step : {"GetMapData", "GetUserLevelStars", "GetUserData"})
            service_->StopStep(step);
    // InitUserData waits for a step to stop running, so with the steps stopped but the routine
    // alive it would go on to request the next one.
    StopCoroutine("InitUserData");
    StopCoroutine("LoadAgain");
    isSomthingWrong = false;
}

void SocialController::FBLogout() {
    if (clicking) return;
    clicking = true;
    // The controller is passed as a parameter, not captured: a coroutine keeps its parameters,
    // while the captures would vanish with the temporary lambda at the first wait.
    StartCoroutine(
        [](SocialController* self) -> engine::Routine {
            co_await engine::Seconds(1);
            self->clicking = false;
        }(this),
        "LogoutClick");
    // Shown directly and not through ShowLoading, which would mark a login as in progress.
    if (loadingImage) loadingImage->SetActive(true);
    StopCoroutine("LoadAgain");
    StartCoroutine(LoadAgain(), "LoadAgain");
}

void SocialController::WipeProfile() {
    engine::Store& store = world().store();
    // Read before DeleteAll removes them; a sound setting never stored counts as 1.
    int music = store.GetInt(keys::kMusic, 1);
    int sound = store.GetInt(keys::kSound, 1);
    Friends.clear();
    RemoveMapAvatars();
    if (LoadFriendAvatar::Instance) LoadFriendAvatar::Instance->ShowUserImage("");
    leaderboard.clear();
    store.DeleteAll();
    store.SetInt(keys::kOnfirstLogin, 0);
    if (InitScript::Instance) InitScript::Instance->DataReset();
    // Written back after both DeleteAll and DataReset, so that neither can override the player's
    // choice.
    store.SetInt(keys::kMusic, music);
    store.SetInt(keys::kSound, sound);
    store.Flush();
    if (UserUpdatedData::Instance) UserUpdatedData::Instance->UserMaxLevel = 1;
}

engine::Routine SocialController::LoadAgain() {
    co_await engine::Seconds(0.2f);
    if (service_) service_->Logout();
    WipeProfile();
    // Follows the wipe, which has set kOnfirstLogin to 0, so the login buttons appear.
    if (UISettingsMap::instance) UISettingsMap::instance->FacebookInteractions(false);
    if (loadingImage) loadingImage->SetActive(false);
    // Comes last because the host reloads the scene here, and this component may not survive that.
    if (onLoggedOut) onLoggedOut();
}

}  // namespace bloom
