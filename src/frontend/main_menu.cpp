#include "frontend/main_menu.h"

#include "ads/analytics.h"
#include "engine/ui.h"
#include "level/level_manager.h"
#include "profile/init_script.h"
#include "profile/levels_map.h"
#include "rules/object_names.h"

namespace bloom {

thread_local MainMenuScript* MainMenuScript::Instance = nullptr;

namespace {
constexpr const char* kRateButton = "Image/rateButton";
constexpr const char* kClick = "click";
}  // namespace

void MainMenuScript::Awake() {
    Instance = this;
    if (!QuitMenu)
        if (engine::GameObject* global = world().FindIncludingInactive(names::kCanvasGlobal))
            if (engine::Transform* quit = global->transform().Find(names::kQuitGame))
                QuitMenu = &quit->gameObject();
    Bind("PlayButton", [this] { PlayButton(); });
    Bind("QuitYes", [this] { QuitYes(); });
    Bind("QuitYesandRate", [this] { QuitYesandRate(); });
    Bind("QuitNo", [this] { QuitNo(); });
}

void MainMenuScript::OnDestroy() {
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
    if (!QuitMenu->activeSelf()) {
        QuitMenu->SetActive(true);
        if (engine::Transform* rate = QuitMenu->transform().Find(kRateButton))
            rate->gameObject().SetActive(world().device().IsOnline());
    } else {
        QuitMenu->SetActive(false);
    }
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
    world().audio().PlayOneShot(kClick);
}

void MainMenuScript::PlayButton() {
    gameObject().SetActive(false);
    world().audio().PlayOneShot(kClick);
    AnalyticsU::changeScreen("Garden Map");
    if (LevelManager* lm = LevelManager::THIS) lm->EnableMap(true);
    LevelsMap::SetCameraToCharacterOnPlay();
    InitScript::mapScrolling = true;
}

void SettingsMenu::OnEnable() {
    if (!resolution) return;
    if (auto* text = resolution->GetComponent<engine::Text>())
        text->text =
            std::to_string(world().screenWidth()) + " x " + std::to_string(world().screenHeight());
}

}  // namespace bloom
