/*
 * Runs the main menu, its quit dialog and two controls of the settings panel. The menu stops map
 * scrolling whenever it becomes active, and its play button hides it, enables the map, places the
 * camera and then allows scrolling again. The motion switch keeps three things in step: the stored
 * value, the world's live flag and the visible tick.
 */
#include "frontend/main_menu.h"

#include "ads/analytics.h"
#include "engine/ui.h"
#include "frontend/gui_events.h"
#include "frontend/sound_base.h"
#include "level/level_manager.h"
#include "profile/init_script.h"
#include "profile/levels_map.h"
#include "profile/store_keys.h"
#include "rules/global_canvas.h"
#include "rules/object_names.h"

namespace bloom {

thread_local MainMenuScript* MainMenuScript::Instance = nullptr;

namespace {
constexpr const char* kRateButton = "Image/rateButton";
constexpr const char* kClick = "click";
constexpr const char* kMotionMarker = "Image/Motion/Tick";
}  // namespace

void MainMenuScript::Awake() {
    Instance = this;
    // A dialog assigned beforehand is kept. If the lookup finds none either, Update ignores the
    // back key.
    if (!QuitMenu) QuitMenu = Global(names::kQuitGame);
    Bind("PlayButton", [this] { PlayButton(); });
    Bind("QuitYes", [this] { QuitYes(); });
    Bind("QuitYesandRate", [this] { QuitYesandRate(); });
    Bind("QuitNo", [this] { QuitNo(); });
    Bind("Settings", [this] { Settings(); });
}

void MainMenuScript::OnDestroy() {
    // Cleared only by the object that is registered, so destroying an older copy does not
    // unregister a newer one.
    if (Instance == this) Instance = nullptr;
}

void MainMenuScript::Start() {
    AnalyticsU::changeScreen("Main Menu");
}

void MainMenuScript::OnEnable() {
    // The map cannot be dragged behind the menu.
    InitScript::mapScrolling = false;
}

void MainMenuScript::Update() {
    if (!world().input().GetKeyUp(engine::Key::Back) || !QuitMenu) return;
    // The back key closes the settings panel over the menu (its own rule), nothing more.
    if (engine::GameObject* settings = Global(names::kSettings); settings && settings->activeSelf())
        return;
    if (!QuitMenu->activeSelf()) {
        QuitMenu->SetActive(true);
        // Decided at each opening of the dialog, so the rate button follows the current
        // connection.
        if (engine::Transform* rate = QuitMenu->transform().Find(kRateButton))
            rate->gameObject().SetActive(world().device().IsOnline());
    } else {
        QuitMenu->SetActive(false);
    }
}

engine::GameObject* MainMenuScript::Global(const char* child) const {
    return GlobalChild(world(), child);
}

void MainMenuScript::Settings() {
    if (engine::GameObject* panel = Global(names::kSettings)) TogglePanel(world(), *panel);
}

void MainMenuScript::QuitYes() {
    world().device().Quit();
}

void MainMenuScript::QuitYesandRate() {
    world().device().OpenLink(storePageLink);
    world().device().Quit();
}

void MainMenuScript::QuitNo() {
    if (QuitMenu) QuitMenu->SetActive(false);
    SoundBase::Play(world(), kClick);
}

void MainMenuScript::PlayButton() {
    gameObject().SetActive(false);
    SoundBase::Play(world(), kClick);
    AnalyticsU::changeScreen(kMapScreen);
    if (LevelManager* lm = LevelManager::THIS) lm->EnableMap(true);
    LevelsMap::SetCameraToCharacterOnPlay();
    // Undoes the false that OnEnable set when the menu appeared.
    InitScript::mapScrolling = true;
}

void MotionSwitch::Awake() {
    Bind("ReducedMotion", [this] { ReducedMotion(); });
}

void MotionSwitch::OnEnable() {
    ShowTick(world().store().GetInt(keys::kReducedMotion) != 0);
}

void MotionSwitch::ShowTick(bool shown) {
    if (engine::Transform* tick = transform().Find(kMotionMarker))
        tick->gameObject().SetActive(shown);
}

void MotionSwitch::ReducedMotion() {
    engine::Store& store = world().store();
    // Any nonzero stored value counts as on, so a press turns 0 into 1 and anything else into 0.
    const bool on = store.GetInt(keys::kReducedMotion) == 0;
    store.SetInt(keys::kReducedMotion, on ? 1 : 0);
    // Animations read this flag when they start, so the choice takes effect without a restart.
    world().reducedMotion = on;
    ShowTick(on);
    SoundBase::Play(world(), kClick);
    store.Flush();
}

void SettingsMenu::OnEnable() {
    // The size is read at each activation, so a changed screen size shows at the next opening.
    if (!resolution) return;
    if (auto* text = resolution->GetComponent<engine::Text>())
        text->text =
            std::to_string(world().screenWidth()) + " x " + std::to_string(world().screenHeight());
}

}  // namespace bloom
