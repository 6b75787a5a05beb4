#include "rules/popup.h"

#include <cstdlib>

#include "ads/analytics.h"
#include "ads/rewarded_ads.h"
#include "level/level_manager.h"
#include "profile/init_script.h"
#include "rules/boost_icon.h"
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
    Bind("Next", [this] { Next(); });
    Bind("NextLevel", [this] { OpenNextLevel(1); });
    Bind("PlayAgain", [this] { OpenNextLevel(0); });
    Bind("OpenNextLevel", [this](const std::vector<std::string>& args) {
        OpenNextLevel(args.empty() ? 1 : std::atoi(args[0].c_str()));
    });
    Bind("PlaySoundButton", [this] { world().audio().PlayOneShot("click"); });
    Bind("ShowInfo", [this] {
        if (engine::GameObject* g = Global())
            if (engine::Transform* info = g->transform().Find("BoostInfo"))
                info->gameObject().SetActive(true);
        AnalyticsU::changeScreen("Boost Shop");
        InitScript::mapScrolling = false;
    });
    // Keep-playing after a loss: the panel then closes back into the level.
    Bind("GoOnFailed", [this] {
        keepGaming = true;
        if (Level()) Level()->GoOnFailed();
    });
    // A panel's video button: the video pays what this panel offers.
    Bind("ShowAds", [this] { RequestPanelVideo(name()); });
    Bind("BuyFailed", [this] {
        if (!Level() || !Level()->BuyFailed()) return;
        keepGaming = true;
        Level()->GoOnFailed();
    });
}

engine::GameObject* Popup::Global() const {
    return world().FindIncludingInactive(names::kCanvasGlobal);
}

engine::GameObject* Popup::Child(const char* path) const {
    engine::Transform* t = transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

void Popup::OnEnable() {
    openedFrame_ = world().clock().frameCount;
    // The level-start dialog shows the goals of the chosen level, so it reads the file.
    if (name() == names::kMenuPlay && Level()) {
        Level()->LoadLevel();
        if (engine::GameObject* strip = Child("Image/TargetIngr/TargetIngr"))
            Level()->CreateCollectableTarget(*strip, Level()->target, true);
        InitScript::mapScrolling = false;
    }
    if (engine::GameObject* video = Child("Image/Video"))
        video->SetActive(world().device().IsOnline());
    StartCoroutine(Opening(), "Opening");
}

void Popup::LateUpdate() {
    if (world().input().GetKeyUp(engine::Key::Back)) BackKey();
}

void Popup::BackKey() {
    // A popup that opened in this frame did not see the key pressed: one key, one action.
    if (world().clock().frameCount == openedFrame_) return;
    if (engine::GameObject* g = Global())
        if (engine::Transform* loading = g->transform().Find("Loading");
            loading && loading->gameObject().activeSelf())
            return;
    static constexpr const char* kClosedByBack[] = {
        "MenuPlay",     "Settings",  "BoostInfo",      "LiveShop", "BoostShop",  "Reward",
        "InvitePannel", "NoNetwork", "CrossPromotion", "Tutorial", "LevelReward"};
    const std::string& n = name();
    for (const char* closed : kClosedByBack)
        if (n == closed) return Close();
    if (n == names::kMenuComplete) Next();
}

void Popup::Next() {
    world().audio().PlayOneShot("click");
    Close();
    InitScript::mapScrolling = true;
}

void Popup::OpenNextLevel(int step) {
    if (LevelManager* lm = Level(); lm && lm->Level) lm->Level->SetActive(false);
    if (!HasLife()) {
        OpenLifeShop();
        return;
    }
    SetState(GameState::Map);
    gameObject().SetActive(false);
    engine::Store& store = world().store();
    store.SetInt(keys::kOpenLevel, store.GetInt(keys::kOpenLevel) + step);
    store.Flush();
    if (LevelManager* lm = Level()) {
        lm->LoadLevel();
        lm->MenuPlayEvent();
    }
    engine::GameObject* g = Global();
    engine::Transform* menu = g ? g->transform().Find(names::kMenuPlay) : nullptr;
    if (!menu) return;
    // Shown afresh so that its opening actions run for the new level.
    menu->gameObject().SetActive(false);
    menu->gameObject().SetActive(true);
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
    if (n == names::kMenuPlay) {
        for (const char* path : {"Image/Boost1", "Image/Boost2"})
            if (engine::GameObject* b = Child(path))
                if (auto* icon = b->GetComponent<BoostIcon>()) icon->InitBoost();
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
    if (n == names::kMenuPlay)
        if (engine::GameObject* strip = Child("Image/TargetIngr/TargetIngr"))
            for (const auto& icon : strip->children()) world().Destroy(icon.get());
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
