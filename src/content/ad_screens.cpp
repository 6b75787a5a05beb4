#include "content/ad_screens.h"

#include "ads/ads_manager.h"
#include "ads/rewarded_ads.h"
#include "content/ui_kit.h"

namespace bloom {

using engine::GameObject;

namespace {

// A round video button on a panel's card: it asks for the panel's video ("ShowAds"); its
// picture shows while a video can be had.
void AddVideoButton(engine::World& w, GameObject& popup, engine::Vec2 at) {
    GameObject& card = CardOf(popup);
    GameObject& button = w.CreateObject("Video", &card);
    AddRect(button, {130, 130}, at);
    button.AddComponent<engine::Image>().sprite = "button_round";
    auto& b = button.AddComponent<engine::Button>();
    b.onClickOperation = "ShowAds";
    b.onClickTarget = &popup;
    GameObject& icon = w.CreateObject("Icon", &button);
    AddRect(icon, {96, 96});
    auto& picture = icon.AddComponent<engine::Image>();
    picture.sprite = "icon_video";
    picture.raycastTarget = false;
    button.AddComponent<ShowRewardedVideoScript1>().videoIcon = &icon;
}

GameObject* Popup(GameObject& global, const char* name) {
    engine::Transform* t = global.transform().Find(name);
    return t ? &t->gameObject() : nullptr;
}

}  // namespace

void BuildAdScreens(engine::World& w, GameObject& global) {
    GameObject& reward = MakePopup(w, global, "Reward", 700, "Reward");
    GameObject& icon = w.CreateObject("Icon", &CardOf(reward));
    AddRect(icon, {200, 200}, {0, 90});
    icon.AddComponent<engine::Image>().sprite = kRewardImages[0];
    MakeBody(w, CardOf(reward), "Info", "", {600, 90}, {0, -60}, 56);
    MakeButton(w, CardOf(reward), "Claim", reward, "CloseMenu", {0, -230}, "Claim");

    // Beside the keep-playing offer, and on the life shop's card.
    if (GameObject* failed = Popup(global, "MenuFailed")) AddVideoButton(w, *failed, {310, 70});
    if (GameObject* shop = Popup(global, "LiveShop")) AddVideoButton(w, *shop, {-300, -260});
}

}  // namespace bloom
