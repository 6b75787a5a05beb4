#include "frontend/gui_events.h"

#include "ads/analytics.h"
#include "frontend/sound_base.h"
#include "level/level_manager.h"
#include "profile/init_script.h"
#include "rules/global_canvas.h"
#include "rules/object_names.h"

namespace bloom {

void GUIEvents::Awake() {
    Bind("GoMainMenu", [this] { GoMainMenu(); });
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
    if (!isAlldisable) return;
    if (engine::Transform* menu = global->transform().Find(names::kMainMenu))
        menu->gameObject().SetActive(true);
}

void GUIEvents::GoMainMenu() {
    SoundBase::Play(world(), "click");
    if (engine::GameObject* menu = GlobalChild(world(), names::kMainMenu)) menu->SetActive(true);
    AnalyticsU::changeScreen("Main Menu");
    InitScript::mapScrolling = false;
}

}  // namespace bloom
