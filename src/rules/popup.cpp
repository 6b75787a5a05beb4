#include "rules/popup.h"

#include "level/level_manager.h"
#include "profile/init_script.h"
#include "rules/object_names.h"

namespace bloom {

namespace {

LevelManager* Level() {
    return LevelManager::THIS;
}

GameState State() {
    return Level() ? Level()->gameStatus() : GameState::Map;
}

void SetState(GameState s) {
    if (Level()) Level()->SetGameStatus(s);
}

// Picture cards explaining a board element, shown once per player on these levels.
struct TutorialCard {
    int level;
    const char* key;
};
constexpr TutorialCard kCards[] = {{16, keys::kTutorialSpikes},
                                   {11, keys::kTutorialIngredients},
                                   {19, keys::kTutorialIceblock},
                                   {26, keys::kTutorialPumpkins}};

}  // namespace

// Bound at construction so that the operations answer even before the popup first opens.
Popup::Popup() {
    Bind("OnFinished", [this] { OnOpened(); });
    Bind("CloseMenu", [this] { Close(); });
    Bind("Play", [this] { Play(); });
    Bind("Again", [this] { Again(); });
    Bind("BackToMap", [this] { BackToMap(); });
    Bind("PlayTutorial", [this] { PlayTutorial(); });
    // Keep-playing after a loss: the panel then closes back into the level.
    Bind("GoOnFailed", [this] {
        keepGaming = true;
        if (Level()) Level()->GoOnFailed();
    });
    Bind("BuyFailed", [this] {
        if (!Level() || !Level()->BuyFailed()) return;
        keepGaming = true;
        Level()->GoOnFailed();
    });
}

void Popup::OnEnable() {
    // The level-start dialog shows the goals of the chosen level, so it reads the file.
    if (name() == names::kMenuPlay && Level()) Level()->LoadLevel();
    StartCoroutine(Opening(), "Opening");
}

engine::Routine Popup::Opening() {
    co_await engine::RealSeconds(openTime);
    OnOpened();
}

void Popup::OnOpened() {
    const std::string& n = name();
    if ((n == names::kBoostShop || n == names::kMenuPause || n == names::kMenuComplete) &&
        State() == GameState::Playing)
        SetState(GameState::Pause);
    if (n == names::kPrePlay) {
        Close();
        SetState(GameState::WaitForPopup);
        engine::Store& store = world().store();
        const int level = store.GetInt(keys::kOpenLevel);
        for (const TutorialCard& card : kCards) {
            if (level != card.level || store.GetInt(card.key) != 0) continue;
            store.SetInt(card.key, 1);
            store.Flush();
            if (engine::GameObject* global = world().FindIncludingInactive(names::kCanvasGlobal))
                if (engine::Transform* t = global->transform().Find("Tutorial"))
                    t->gameObject().SetActive(true);
        }
    }
    if (n == names::kMenuFailed && Level() && Level()->Limit <= 0) SetState(GameState::GameOver);
}

void Popup::Close() {
    const std::string& n = name();
    if (n == names::kMenuComplete) SetState(GameState::Map);
    if (n == names::kMenuFailed) {
        if (!keepGaming) SetState(GameState::Map);
        keepGaming = false;
    }
    if (n == names::kBoostShop && State() != GameState::Map) SetState(GameState::Playing);
    if (State() == GameState::Pause) SetState(GameState::WaitAfterClose);
    gameObject().SetActive(false);
}

bool Popup::HasLife() const {
    return InitScript::Lifes >= 1;
}

void Popup::OpenLifeShop() {
    if (InitScript* profile = InitScript::Instance) profile->OpenLifeShop();
}

void Popup::Play() {
    const std::string& n = name();
    if (n == names::kMenuFailed) {
        SetState(GameState::Map);
        gameObject().SetActive(false);
    } else if (n == names::kMenuPlay) {
        if (HasLife()) {
            SetState(GameState::PrepareGame);
            Close();
        } else {
            OpenLifeShop();
        }
    } else if (n == names::kMenuPause) {
        Close();
        SetState(GameState::Playing);
    }
}

void Popup::Again() {
    if (!HasLife()) {
        OpenLifeShop();
        return;
    }
    SetState(GameState::PrepareGame);
    keepGaming = true;
    Close();
}

void Popup::BackToMap() {
    world().clock().timeScale = 1;
    SetState(GameState::GameOver);
    Close();
}

void Popup::PlayTutorial() {
    SetState(GameState::Playing);
    gameObject().SetActive(false);
}

}  // namespace bloom
