/*
 * Shows the login or logout buttons to suit the profile and passes their clicks on to
 * SocialController. A login click goes there directly, while FBLogOut first asks for confirmation
 * and then calls NativeFBLogOut. Two flags, each released after a second, swallow repeated clicks.
 */
#include "online/ui_settings_map.h"

#include "online/online_service.h"
#include "online/social_controller.h"
#include "profile/store_keys.h"

namespace bloom {

thread_local UISettingsMap* UISettingsMap::instance = nullptr;

void UISettingsMap::Awake() {
    instance = this;
    Bind("FB_LoginClick", [this] { FB_LoginClick(); });
    Bind("FBLogOut", [this] { FBLogOut(); });
    Bind("NativeFBLogOut", [this] { NativeFBLogOut(); });
    Bind("FacebookInteractions", [this] { FacebookInteractions(true); });
}

void UISettingsMap::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// The state comes from the store and the service, not from the argument, so callers must update
// kOnfirstLogin first.
void UISettingsMap::FacebookInteractions(bool) {
    // A joined profile without a live session offers a sign-in, not a sign-out.
    const SocialController* social = SocialController::Instance;
    const bool joined = world().store().GetInt(keys::kOnfirstLogin) == 1 &&
                        !(social && social->service() && social->service()->NeedsSignIn());
    for (auto* button : {&facebookButton, &facebookButtonSettings})
        if (*button) (*button)->SetActive(!joined);
    for (auto* button : {&facebookLogoutButton, &facebookLogoutButtonSettings})
        if (*button) (*button)->SetActive(joined);
}

void UISettingsMap::ReleaseAfterASecond(bool& flag, const char* name) {
    flag = true;
    // The pointer is a parameter because a coroutine keeps those, while a capture would die with
    // the temporary lambda. The flag itself must outlive the wait.
    StartCoroutine(
        [](bool* f) -> engine::Routine {
            co_await engine::Seconds(1);
            *f = false;
        }(&flag),
        name);
}

bool UISettingsMap::Offline() {
    if (world().device().IsOnline()) return false;
    world().device().ShowMessage("Network", "No Internet Access");
    return true;
}

void UISettingsMap::FB_LoginClick() {
    if (clicking) return;
    // Locked before the network check, so quick clicks while offline bring up one message, not
    // several.
    ReleaseAfterASecond(clicking, "LoginClick");
    if (Offline()) return;
    if (SocialController::Instance) SocialController::Instance->LoginToFacebook();
}

void UISettingsMap::FBLogOut() {
    if (Offline()) return;
    world().device().ShowDialog("Facebook Logout", "Are you sure!..Want to logout from Facebook?",
                                "Log Out", "Cancel",
                                [ref = engine::Ref<UISettingsMap>(this)](bool logOut) {
                                    // The answer may come after this component is gone, so the Ref
                                    // is checked first.
                                    if (logOut && ref) ref->NativeFBLogOut();
                                });
}

void UISettingsMap::NativeFBLogOut() {
    if (clicking2) return;
    ReleaseAfterASecond(clicking2, "LogoutClick");
    if (SocialController::Instance) SocialController::Instance->FBLogout();
}

}  // namespace bloom
