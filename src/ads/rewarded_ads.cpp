// The profile's side of rewarded videos: asking for one and paying what it earned.

#include "ads/rewarded_ads.h"

#include "ads/ads_manager.h"
#include "level/level_manager.h"
#include "profile/init_script.h"

namespace bloom {

namespace {

// Without a level manager the wheel counts as still.
bool WheelSpinning() {
    return LevelManager::THIS && LevelManager::THIS->spinning;
}

// Searches inactive objects too, as the canvas may be switched off. Returns null when the canvas
// or the child is missing.
engine::GameObject* GlobalChild(engine::World& world, const char* name) {
    engine::GameObject* global = world.FindIncludingInactive("CanvasGlobal");
    if (!global) return nullptr;
    engine::Transform* t = global->transform().Find(name);
    return t ? &t->gameObject() : nullptr;
}

// `image` indexes kRewardImages, so it must be 0 or 1. A missing icon or label is skipped and the
// popup still opens.
void ShowRewardPopup(engine::World& world, int image, const std::string& text) {
    engine::GameObject* popup = GlobalChild(world, "Reward");
    if (!popup) return;
    if (engine::Transform* icon = popup->transform().Find("Image/Icon"))
        if (auto* picture = icon->gameObject().GetComponent<engine::Image>())
            picture->sprite = kRewardImages[image];
    if (engine::Transform* info = popup->transform().Find("Image/Info"))
        if (auto* label = info->gameObject().GetComponent<engine::Text>()) label->text = text;
    popup->SetActive(true);
}

void ClosePanel(engine::World& world, const char* name) {
    engine::GameObject* panel = GlobalChild(world, name);
    // A panel that is not showing gets no message, so callers may name panels that are not open.
    if (panel && panel->activeInHierarchy()) panel->SendMessage("CloseMenu");
}

}  // namespace

bool RequestPanelVideo(const std::string& panelName) {
    if (WheelSpinning() || !InitScript::Instance) return false;
    // Any panel not named below, "LiveShop" among them, asks for a life.
    RewardedAdsType reward = RewardedAdsType::GetLifes;
    if (panelName == "GemsShop" || panelName == "BoostShop") reward = RewardedAdsType::GetGems;
    if (panelName == "MenuFailed") reward = RewardedAdsType::GetGoOn;
    // Must be set before the video is asked for: CheckRewardedAds gets only an amount and reads
    // from this field what to pay.
    InitScript::Instance->currentReward = reward;
    return ShowRewardedVideoScript1::ShowPanelVideoButtonClicked();
}

// Differs from a panel's request in the fixed reward and in the message shown when there is no
// video.
bool RequestFreeGems() {
    if (WheelSpinning() || !InitScript::Instance) return false;
    InitScript::Instance->currentReward = RewardedAdsType::GetGems;
    return InitScript::Instance->ShowRewardedAds();
}

bool InitScript::ShowRewardedAds() {
    return ShowRewardedVideoScript1::ShowRewardedVideoButtonClicked();
}

// Pays by the reward last stored in currentReward. The amount counts for gems only: a life is a
// single one whatever the amount, and going on uses no number.
void InitScript::CheckRewardedAds(int amount) {
    engine::World& w = world();
    switch (currentReward) {
        case RewardedAdsType::GetLifes:
            ShowRewardPopup(w, 1, "+1 life");
            RestoreLifesOnAds();
            ClosePanel(w, "LiveShop");
            break;
        case RewardedAdsType::GetGems: {
            std::string label = "+";
            label += std::to_string(amount);
            label += " gems";
            ShowRewardPopup(w, 0, label);
            AddGems(amount);
            // Either shop may have asked for the gems, so both are told to close.
            ClosePanel(w, "GemsShop");
            ClosePanel(w, "BoostShop");
            LevelManager* level = LevelManager::THIS;
            // Away from the map the status is set to Playing, so a level resumes after the shop;
            // on the map it is left as it is.
            if (level && level->GameStatus != GameState::Map)
                level->SetGameStatus(GameState::Playing);
            break;
        }
        case RewardedAdsType::GetGoOn:
            if (LevelManager::THIS) LevelManager::THIS->GoOnFailed();
            break;
    }
}

}  // namespace bloom
