/*
 * Drives dialogs of the map and the level with one class that tells them apart by the object's
 * name. Activating the object runs OnEnable, which fills in the dialog's parts and starts Opening;
 * once openTime has passed, that calls OnOpened, which may change the game state or start the star
 * and score effects. Buttons reach the methods through the names bound in the constructor. Close
 * derives the next game state from the name and the current state, so whether a caller sets its
 * own state before or after Close matters. The dialogs also share InitScript::mapScrolling, which
 * Close switches off and restores only on a clear map.
 */
#include "rules/popup.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ads/analytics.h"
#include "ads/rewarded_ads.h"
#include "engine/ui.h"
#include "frontend/tutorial_card.h"
#include "level/level_manager.h"
#include "profile/init_script.h"
#include "rules/boost_icon.h"
#include "rules/global_canvas.h"
#include "rules/object_names.h"

namespace bloom {

namespace {

constexpr float kStarEvery = 0.5f;  // seconds between the completion popup's stars
constexpr int kScoreStep = 500;     // points counted up per frame

LevelManager* Level() {
    return LevelManager::THIS;
}

// Without a level manager the state counts as Map, so Close then follows its map path.
GameState State() {
    return Level() ? Level()->gameStatus() : GameState::Map;
}

// Without a level manager the request is dropped.
void SetState(GameState s) {
    if (Level()) Level()->SetGameStatus(s);
}

// Picture cards explaining a board element, shown once per player on these levels.
struct TutorialCard {
    // Compared with the stored kOpenLevel when the PrePlay popup has opened.
    int level;
    // Serves twice: as the stored "already shown" flag and as the value that picks the picture in
    // the Tutorial object.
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
    // Step 1 moves on to the following level, step 0 opens the same level again.
    Bind("NextLevel", [this] { OpenNextLevel(1); });
    Bind("PlayAgain", [this] { OpenNextLevel(0); });
    Bind("OpenNextLevel", [this](const std::vector<std::string>& args) {
        // No argument means one level on. Text that does not start with a number makes atoi return
        // 0, which reopens the same level.
        OpenNextLevel(args.empty() ? 1 : std::atoi(args[0].c_str()));
    });
    Bind("PlaySoundButton", [this] { world().audio().PlayOneShot("click"); });
    Bind("SwishSound", [this] { world().audio().PlayOneShot("swish[1]"); });
    Bind("SoundOff", [this] { SoundOff(); });
    Bind("MusicOff", [this] { MusicOff(); });
    // The card is activated before Close, because Close looks for active children of the global
    // canvas and leaves map scrolling off when it finds one.
    Bind("Info", [this] {
        if (engine::GameObject* g = Global())
            if (engine::Transform* card = g->transform().Find("Tutorial"))
                card->gameObject().SetActive(true);
        Close();
    });
    Bind("ShowInfo", [this] {
        if (engine::GameObject* g = Global())
            if (engine::Transform* info = g->transform().Find("BoostInfo"))
                info->gameObject().SetActive(true);
        AnalyticsU::changeScreen("Boost Shop");
        InitScript::mapScrolling = false;
    });
    // Keep-playing after a loss: the panel then closes back into the level.
    Bind("GoOnFailed", [this] {
        // Set before the level goes on, so that a Close of the failure popup finds it and does not
        // switch the state to Map.
        keepGaming = true;
        if (Level()) Level()->GoOnFailed();
    });
    // A panel's video button: the video pays what this panel offers.
    Bind("ShowAds", [this] { RequestPanelVideo(name()); });
    Bind("BuyFailed", [this] {
        // When the purchase does not go through, keepGaming stays as it was and the popup remains
        // open.
        if (!Level() || !Level()->BuyFailed()) return;
        keepGaming = true;
        Level()->GoOnFailed();
    });
}

// Looks only at direct children of the canvas, in their order. An active child without a Popup
// component is passed over, and so is a Popup whose object is inactive.
engine::GameObject* Popup::OpenDialog(engine::World& world) {
    // Asked every frame of a level: the global canvas is looked for in the whole scene only
    // when the one found last is gone (or belongs to another world).
    thread_local engine::Ref<engine::GameObject> found;
    // Only compared, never dereferenced, so it may outlive the world it points to.
    thread_local const engine::World* foundIn = nullptr;
    engine::GameObject* global = found.get();
    if (!global || foundIn != &world || global->name != names::kCanvasGlobal) {
        global = world.FindIncludingInactive(names::kCanvasGlobal);
        found = global;
        foundIn = &world;
    }
    if (!global) return nullptr;
    for (const auto& child : global->children())
        if (child->activeSelf() && child->GetComponent<Popup>()) return child.get();
    return nullptr;
}

engine::GameObject* Popup::Global() const {
    return world().FindIncludingInactive(names::kCanvasGlobal);
}

// Returns nullptr when the path leads nowhere. Callers then skip that part, so a dialog can be
// built without it.
engine::GameObject* Popup::Child(const char* path) const {
    engine::Transform* t = transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

void Popup::OnEnable() {
    // Remembered for BackKey, which ignores a key released in the frame the popup opened.
    openedFrame_ = world().clock().frameCount;
    if (playOnEnable) world().audio().PlayOneShot("swish[0]");
    const std::string& n = name();
    if (n == "Settings" || n == names::kMenuPause) ShowSwitches();
    if (n == names::kMenuComplete) {
        // The stars and the score are reset on each opening, since ShowStars and CountScore left
        // them at the previous result.
        for (int i = 1; i <= 3; ++i) {
            const std::string star = "Image/Star" + std::to_string(i) + "/Star";
            if (engine::GameObject* s = Child(star.c_str())) s->SetActive(false);
        }
        if (engine::GameObject* score = Child("Image/Score"))
            if (auto* text = score->GetComponent<engine::Text>()) text->text = std::string("0");
    }
    if (n == names::kMenuFailed) ShowFailure();
    if (n == "CrossPromotion" || n == "PrizeWheel") InitScript::mapScrolling = false;
    // The level-start dialog shows the goals of the chosen level, so it reads the file.
    if (name() == names::kMenuPlay && Level()) {
        // Loaded first, because the goal strip below is built from Level()->target.
        Level()->LoadLevel();
        if (engine::GameObject* strip = Child("Image/TargetIngr/TargetIngr"))
            Level()->CreateCollectableTarget(*strip, Level()->target, true);
        InitScript::mapScrolling = false;
    }
    // The video offer is shown only while the device is online; this is checked once per opening.
    if (engine::GameObject* video = Child("Image/Video"))
        video->SetActive(world().device().IsOnline());
    // OnOpened must wait for the opening animation, so it is reached through this routine and not
    // called here.
    StartCoroutine(Opening(), "Opening");
}

void Popup::LateUpdate() {
    if (world().input().GetKeyUp(engine::Key::Back)) BackKey();
}

void Popup::BackKey() {
    // A popup that opened in this frame did not see the key pressed: one key, one action.
    if (world().clock().frameCount == openedFrame_) return;
    // While the loading cover is up the back key does nothing.
    if (engine::GameObject* g = Global())
        if (engine::Transform* loading = g->transform().Find("Loading");
            loading && loading->gameObject().activeSelf())
            return;
    static constexpr const char* kClosedByBack[] = {
        "MenuPlay",     "Settings",  "BoostInfo",      "LiveShop", "BoostShop",  "Reward",
        "InvitePannel", "NoNetwork", "CrossPromotion", "Tutorial", "LevelReward"};
    // A name that is neither in the list nor the completion popup ignores the key; the pause and
    // failure popups are such cases and have to be left by their buttons.
    const std::string& n = name();
    for (const char* closed : kClosedByBack)
        if (n == closed) return Close();
    if (n == names::kMenuComplete) Next();
}

void Popup::Next() {
    if (!gameObject().activeInHierarchy()) return;  // a closed popup's buttons do nothing
    world().audio().PlayOneShot("click");
    Close();
    // Has to follow Close, which switches map scrolling off and turns it back on only under its
    // own conditions.
    InitScript::mapScrolling = true;
}

void Popup::OpenNextLevel(int step) {
    if (!gameObject().activeInHierarchy()) return;  // a closed popup's buttons do nothing
    // The board is hidden before the life check, so it is gone even when the life shop opens
    // instead of the next level.
    if (LevelManager* lm = Level(); lm && lm->Level) lm->Level->SetActive(false);
    if (!HasLife()) {
        OpenLifeShop();
        return;
    }
    SetState(GameState::Map);
    // Hidden directly and not through Close, so Close's state rules and sounds do not run here.
    gameObject().SetActive(false);
    engine::Store& store = world().store();
    // With level 7 stored, step 1 stores 8 and step 0 keeps 7. The number is written before
    // LoadLevel is called below.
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
    // Real time, so the wait ends even when the game's time scale is 0.
    co_await engine::RealSeconds(openTime);
    OnOpened();
}

void Popup::OnOpened() {
    const std::string& n = name();
    // Only a running game is paused. The same dialog opened in another state, such as the boost
    // shop on the map, leaves the state alone.
    if ((n == names::kBoostShop || n == names::kMenuPause || n == names::kMenuComplete) &&
        State() == GameState::Playing)
        SetState(GameState::Pause);
    if (n == names::kPrePlay) {
        // Close comes first because it acts on the current state; WaitForPopup then stands
        // whatever Close has set. The object is inactive from here on, but the method runs to its
        // end.
        Close();
        SetState(GameState::WaitForPopup);
        engine::Store& store = world().store();
        const int level = store.GetInt(keys::kOpenLevel);
        for (const TutorialCard& card : kCards) {
            // A card needs both its own level and a stored flag of 0. On level 16 only the spikes
            // card can qualify, and once its flag is 1 it is skipped.
            if (level != card.level || store.GetInt(card.key) != 0) continue;
            store.SetInt(card.key, 1);
            store.Flush();
            engine::GameObject* shown = GlobalChild(world(), "Tutorial");
            if (!shown) continue;
            if (auto* pictures = shown->GetComponentInChildren<Tutorial>(true))
                pictures->ShowPicture(pictures->PictureFor(card.key));
            shown->SetActive(true);
        }
    }
    if (n == names::kMenuPlay) {
        for (const char* path : {"Image/Boost1", "Image/Boost2"})
            if (engine::GameObject* b = Child(path))
                if (auto* icon = b->GetComponent<BoostIcon>()) icon->InitBoost();
    }
    if (n == names::kMenuComplete && Level()) {
        // The two routines run side by side, so the score counts up while the stars appear.
        StartCoroutine(ShowStars(Level()->stars), "ShowStars");
        StartCoroutine(CountScore(LevelManager::Score), "CountScore");
    }
    // A level lost with some limit left, for example to a bomb, keeps its current state here.
    if (n == names::kMenuFailed && Level() && Level()->Limit <= 0) SetState(GameState::GameOver);
}

engine::Routine Popup::ShowStars(int stars) {
    // Two stars show Star1 with star[0], then half a second later Star2 with star[1]. Values above
    // 3 are cut to 3, and 0 shows none.
    for (int i = 1; i <= std::min(stars, 3); ++i) {
        const std::string star = "Image/Star" + std::to_string(i) + "/Star";
        if (engine::GameObject* s = Child(star.c_str())) s->SetActive(true);
        world().audio().PlayOneShot("star[" + std::to_string(i - 1) + "]");
        co_await engine::RealSeconds(kStarEvery);
    }
}

engine::Routine Popup::CountScore(int score) {
    engine::GameObject* label = Child("Image/Score");
    auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
    if (!text) co_return;
    // The label can be destroyed while the routine waits for a frame, so it is held by a Ref that
    // is tested after each wait.
    engine::Ref<engine::Text> ref = text;
    // A score of 1200 shows 0, 500 and 1000 in successive frames; the line after the loop then
    // writes the exact 1200.
    for (int c = 0; c <= score; c += kScoreStep) {
        ref->text = std::to_string(c);
        co_await engine::NextFrame();
        if (!ref) co_return;
    }
    ref->text = std::to_string(score);
}

std::string Popup::FailReason(const LevelManager& lm) {
    // The bomb is tested first because it can end a level with moves or time left, which the next
    // test would report as leaving.
    if (lm.lostToBomb) return "A bomb went off!";
    // Only the pause dialog's Map leaves a level with some of its limit left.
    if (lm.Limit > 0) return "You left the level";
    return lm.limitType == LIMIT::TIME ? "Out of time!" : "Out of moves!";
}

void Popup::ShowFailure() {
    const LevelManager* lm = Level();
    if (!lm) return;
    if (engine::GameObject* reason = Child("Image/Reason"))
        if (auto* text = reason->GetComponent<engine::Text>()) text->text = FailReason(*lm);
    if (engine::GameObject* price = Child("Image/BuyFailed/Price"))
        if (auto* text = price->GetComponent<engine::Text>())
            text->text = std::to_string(lm->FailedCost > 0 ? lm->FailedCost : 1);
}

// The off signs show the stored settings.
void Popup::ShowSwitches() {
    engine::Store& store = world().store();
    if (engine::GameObject* off = Child("Image/Sound/SoundOff"))
        off->SetActive(store.GetInt(keys::kSound) == 0);
    if (engine::GameObject* off = Child("Image/Music/MusicOff"))
        off->SetActive(store.GetInt(keys::kMusic) == 0);
}

void Popup::Switch(const char* marker, const char* key, bool music) {
    engine::GameObject* off = Child(marker);
    engine::Store& store = world().store();
    // The sign tells what is on now; without one the stored setting does.
    const bool wasOff = off ? off->activeSelf() : store.GetInt(key) == 0;
    const float volume = wasOff ? 1.0f : 0.0f;
    if (music)
        world().audio().SetMusicVolume(volume);
    else
        world().audio().SetSoundVolume(volume);
    if (off) off->SetActive(!wasOff);
    // Played after the volume change, so the click falls under the new setting.
    world().audio().PlayOneShot("click");
    store.SetInt(key, wasOff ? 1 : 0);
    store.Flush();
}

void Popup::SoundOff() {
    Switch("Image/Sound/SoundOff", keys::kSound, false);
}

void Popup::MusicOff() {
    Switch("Image/Music/MusicOff", keys::kMusic, true);
}

void Popup::Close() {
    if (!gameObject().activeInHierarchy()) return;  // closed already: nothing acts twice
    world().audio().PlayOneShot("click");
    const std::string& n = name();
    if (n == names::kMenuComplete) SetState(GameState::Map);
    if (n == names::kMenuFailed) {
        // Play on or retry has set keepGaming, so the state they chose is kept. The flag is
        // cleared below and covers one closing only.
        if (!keepGaming) SetState(GameState::Map);
        keepGaming = false;
    }
    // Must precede the Pause test: a shop opened over a running level paused it, and Playing set
    // here keeps that test from turning it into WaitAfterClose.
    if (n == names::kBoostShop && State() != GameState::Map) SetState(GameState::Playing);
    if (State() == GameState::Pause) SetState(GameState::WaitAfterClose);
    if (n == names::kMenuPlay)
        if (engine::GameObject* strip = Child("Image/TargetIngr/TargetIngr"))
            for (const auto& icon : strip->children()) world().Destroy(icon.get());
    world().audio().PlayOneShot("swish[1]");
    gameObject().SetActive(false);
    InitScript::mapScrolling = false;
    // Off the map, scrolling stays off.
    if (State() != GameState::Map) return;
    if (engine::GameObject* g = Global())
        for (const auto& child : g->children())
            if (child->activeSelf()) return;
    AnalyticsU::changeScreen(kMapScreen);
    InitScript::mapScrolling = true;
}

bool Popup::HasLife() const {
    return InitScript::Lifes >= 1;
}

void Popup::OpenLifeShop() {
    if (InitScript* profile = InitScript::Instance) profile->OpenLifeShop();
}

void Popup::Play() {
    if (!gameObject().activeInHierarchy()) return;  // a closed popup's buttons do nothing
    const std::string& n = name();
    if (n == names::kMenuFailed) {
        SetState(GameState::Map);
        gameObject().SetActive(false);
    } else if (n == names::kMenuPlay) {
        if (HasLife()) {
            // Set before Close, so that Close does not see Map and allow scrolling again.
            SetState(GameState::PrepareGame);
            Close();
        } else {
            OpenLifeShop();
        }
    } else if (n == names::kMenuPause) {
        Close();
        // Set after Close, which would otherwise turn Pause into WaitAfterClose and have the last
        // word.
        SetState(GameState::Playing);
    }
}

void Popup::Again() {
    if (!gameObject().activeInHierarchy()) return;  // a closed popup's buttons do nothing
    if (!HasLife()) {
        OpenLifeShop();
        return;
    }
    SetState(GameState::PrepareGame);
    // Without this, closing the failure popup would replace PrepareGame with Map.
    keepGaming = true;
    Close();
}

void Popup::BackToMap() {
    if (!gameObject().activeInHierarchy()) return;  // a closed popup's buttons do nothing
    // The time scale is global to the world, so a game stopped by it has to be set running again
    // before leaving.
    world().clock().timeScale = 1;
    // Replaces Pause before Close, which would otherwise move on to WaitAfterClose.
    SetState(GameState::GameOver);
    Close();
}

void Popup::PlayTutorial() {
    if (!gameObject().activeInHierarchy()) return;  // a closed popup's buttons do nothing
    SetState(GameState::Playing);
    gameObject().SetActive(false);
}

}  // namespace bloom
