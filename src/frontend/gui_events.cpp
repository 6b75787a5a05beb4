/*
 * Turns named button operations and the back key into panel openings, screen changes and calls on
 * the menu, level, reward and sign-in code. The constructor binds the names to the methods, which
 * look their panels up under the global canvas and skip a panel that is not found. Opening a panel
 * here often clears the shared `InitScript::mapScrolling`, and nothing in this code sets it again:
 * that is left to whatever closes the panel or starts play.
 */
#include "frontend/gui_events.h"

#include <cstdlib>
#include <string>

#include "ads/ads_manager.h"
#include "ads/analytics.h"
#include "ads/rewarded_ads.h"
#include "frontend/main_menu.h"
#include "frontend/sound_base.h"
#include "level/level_manager.h"
#include "online/social_controller.h"
#include "profile/game_log.h"
#include "profile/init_script.h"
#include "profile/reward_panels.h"
#include "rules/global_canvas.h"
#include "rules/object_names.h"

namespace bloom {

namespace {
constexpr const char* kClick = "click";
}  // namespace

void TogglePanel(engine::World& world, engine::GameObject& panel) {
    SoundBase::Play(world, kClick);
    if (panel.activeSelf()) {
        // Its close decides whether the map may scroll again (nothing else left open).
        panel.SendMessage("CloseMenu");
        return;
    }
    panel.SetActive(true);
    InitScript::mapScrolling = false;
}

// Bound at construction so that the operations answer even while the map is hidden.
GUIEvents::GUIEvents() {
    // An optional first argument names another panel of the global canvas to toggle in place of
    // the settings.
    Bind("Settings", [this](const std::vector<std::string>& args) {
        const char* name = args.empty() ? names::kSettings : args[0].c_str();
        if (engine::GameObject* panel = GlobalChild(world(), name)) Settings(*panel);
    });
    Bind("Play", [this] { Play(); });
    Bind("Pause", [this] { Pause(world()); });
    Bind("GoMainMenu", [this] { GoMainMenu(); });
    Bind("SpinWheel", [this] { SpinWheel(); });
    Bind("FreeReward", [this] { FreeReward(); });
    // Without an argument nothing opens. Text that is not a number is read by atoi as level 0.
    Bind("OpenChestBox", [this](const std::vector<std::string>& args) {
        if (!args.empty()) OpenChestBox(std::atoi(args[0].c_str()));
    });
    Bind("FaceBookLogin", [this] { FaceBookLogin(); });
    Bind("Share", [this] { Share(); });
    Bind("FaceBookInvite", [this] { FaceBookInvite(); });
    // Bound to empty functions, so a button carrying one of these names has an operation that does
    // nothing.
    for (const char* nothing :
         {"MoreGames", "FaceBookLoginWithPublishPerm", "ApiRequest", "ApiPost"})
        Bind(nothing, [] {});
}

void GUIEvents::Update() {
    if (!world().input().GetKeyUp(engine::Key::Back)) return;
    const LevelManager* lm = LevelManager::THIS;
    if (lm == nullptr || lm->gameStatus() != GameState::Map) return;
    engine::GameObject* global = world().FindIncludingInactive(names::kCanvasGlobal);
    if (global == nullptr) return;
    // A popup over the map takes the key by its own rule (it closes at the end of this
    // frame); only the bare map goes back to the menu.
    isAlldisable = true;
    for (const auto& child : global->children())
        if (child->activeSelf()) isAlldisable = false;
    // One active child is enough to stop here. That includes the main menu itself, whose own
    // Update handles the same key by toggling the quit dialog.
    if (!isAlldisable) return;
    if (engine::Transform* menu = global->transform().Find(names::kMainMenu))
        menu->gameObject().SetActive(true);
}

void GUIEvents::Settings(engine::GameObject& panel) {
    TogglePanel(world(), panel);
}

void GUIEvents::Play() {
    if (MainMenuScript* menu = MainMenuScript::Instance) {
        menu->PlayButton();  // with its click
        return;
    }
    SoundBase::Play(world(), kClick);
}

bool GUIEvents::Pause(engine::World& world) {
    LevelManager* lm = LevelManager::THIS;
    // The dialog is tried before the sound, so a refused pause stays silent.
    if (lm == nullptr || !lm->OpenPause()) return false;
    SoundBase::Play(world, kClick);
    return true;
}

void GUIEvents::GoMainMenu() {
    SoundBase::Play(world(), kClick);
    if (engine::GameObject* menu = GlobalChild(world(), names::kMainMenu)) menu->SetActive(true);
    AnalyticsU::changeScreen("Main Menu");
    InitScript::mapScrolling = false;
}

void GUIEvents::SpinWheel() {
    // The wheel's opening reports the screen "Spin Wheel": once, however it was opened.
    if (engine::GameObject* wheel = GlobalChild(world(), "PrizeWheel")) wheel->SetActive(true);
    InitScript::mapScrolling = false;
}

bool GUIEvents::FreeReward() {
    return RequestFreeGems();
}

void GUIEvents::OpenChestBox(int level) {
    engine::GameObject* panel = GlobalChild(world(), "LevelReward");
    auto* reward = panel ? panel->GetComponent<LevelReward>() : nullptr;
    if (!reward) return;
    // The level must be set before the panel is activated, because activation can run the panel's
    // own start-up code, which would otherwise see the previous level.
    reward->rewardLevel = level;
    panel->SetActive(true);
}

bool GUIEvents::Offline() {
    // True means offline and already reported, so callers can use the result as an early exit.
    if (world().device().IsOnline()) return false;
    world().device().ShowMessage(ad_messages::kNetworkTitle, ad_messages::kNoInternet);
    return true;
}

void GUIEvents::FaceBookLogin() {
    if (Offline()) return;
    if (SocialController::Instance) SocialController::Instance->LoginToFacebook();
}

void GUIEvents::Share() {
    Offline();
}

void GUIEvents::FaceBookInvite() {
    GameLog::Write("OPEN INVITE PANNEL");
}

}  // namespace bloom
