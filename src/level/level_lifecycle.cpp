// The game state machine: what entering each state does, entering a level, switching
// between the map and the level, the developer keys and the pause conditions.

#include <string>

#include "ads/ads_manager.h"
#include "engine/ui.h"
#include "frontend/sound_base.h"
#include "level/level_manager.h"
#include "online/social_controller.h"
#include "profile/init_script.h"
#include "rules/object_names.h"
#include "rules/popup.h"

namespace bloom {

namespace {

constexpr const char* kUserLevels = "UserLevels_";

void ResetRaycaster(engine::GameObject* canvas) {
    if (!canvas) return;
    if (auto* caster = canvas->GetComponent<engine::GraphicRaycaster>()) {
        caster->SetEnabled(false);
        caster->SetEnabled(true);
    }
}

}  // namespace

void LevelManager::SetGameStatus(GameState state) {
    GameStatus = state;
    RunEntryAction(state);
}

void LevelManager::RunEntryAction(GameState state) {
    engine::World& w = world();
    switch (state) {
        case GameState::Map:
            PlayMusic(0);
            StartCoroutine(ShowIntertitials(), "ShowIntertitials");
            EnableMap(true);
            OnMapState.Invoke();
            if (InitScript::Instance) InitScript::Instance->RateInitialize();
            // A level chosen for testing starts as soon as the map shows, once.
            if (w.store().GetInt(keys::kOpenLevelTest) >= 1) {
                w.store().SetInt(keys::kOpenLevelTest, 0);
                w.store().Flush();
                SetGameStatus(GameState::PrepareGame);
            }
            break;
        case GameState::PrepareGame:
            PlayMusic(1);
            PrepareGame();
            break;
        case GameState::PrepareBoosts:
            SetPreBoosts();
            break;
        case GameState::Playing:
            w.clock().timeScale = 1;
            if (Level && !Level->activeSelf()) Level->SetActive(true);
            CheckPossibleCombines();
            break;
        case GameState::GameOver:
            adType = AD_TYPE::FAIL;
            w.audio().StopMusic();
            w.audio().PlayOneShot(gameOverSound);
            OpenPopup(names::kCanvasGlobal, names::kMenuFailed);
            OnLose.Invoke();
            if (goAdOnce) {
                SocialController::SendUserBoostData(
                    kUserLevels, std::to_string(w.store().GetInt(keys::kCurrentUnlockedLevel)));
                goAdOnce = false;
            }
            break;
        case GameState::Pause:
            if (levelNum) levelNum->text = "Level : " + std::to_string(currentLevel);
            w.clock().timeScale = 0;
            break;
        case GameState::PreWinAnimations:
            w.audio().StopMusic();
            StartCoroutine(PreWinAnimationsCor(), "PreWinAnimationsCor");
            break;
        case GameState::Win:
            adType = AD_TYPE::WIN;
            OnMenuComplete.Invoke();
            OpenPopup(names::kCanvasGlobal, names::kMenuComplete);
            OnWin.Invoke();
            if (goAdOnce) {
                SocialController::SendUserBoostData(
                    kUserLevels, std::to_string(w.store().GetInt(keys::kCurrentUnlockedLevel)));
                goAdOnce = false;
                SocialController::SendUserLevelDatanWin(
                    currentLevel, Score, w.store().GetInt(keys::LevelStarsKey(currentLevel)));
            }
            if (currentLevel > InitScript::rateTemp) {
                InitScript::rateTemp = currentLevel;
                ++InitScript::rateIncrementer;
            }
            break;
        case GameState::WaitForPopup:
            InitLevel();
            OnLevelLoaded.Invoke();
            break;
        default:
            break;  // the reserved and waiting states have no entry action
    }
}

engine::Routine LevelManager::ShowIntertitials() {
    if (adType == AD_TYPE::FAIL) ShowAdAt_Fail();
    if (adType == AD_TYPE::WIN) ShowAdAt_Win();
    adType = AD_TYPE::NONE;
    while (AdsManager::adShowned) co_await engine::NextFrame();
    if (blankLoading) blankLoading->SetActive(false);
}

void LevelManager::PlayMusic(int clip) {
    // The music player's loops: 0 on the map, 1 in a level.
    if (MusicBase::Instance) MusicBase::Instance->PlayClip(clip);
}

engine::GameObject* LevelManager::OpenPopup(const char* canvas, const char* popup) {
    engine::GameObject* root = world().FindIncludingInactive(canvas);
    if (!root) return nullptr;
    engine::Transform* t = root->transform().Find(popup);
    if (!t) return nullptr;
    t->gameObject().SetActive(true);
    return &t->gameObject();
}

// --- entering a level ----------------------------------------------------------------

void LevelManager::PrepareGame() {
    InitScript* profile = InitScript::Instance;
    if (profile) {
        profile->SpendLife(1);
        ++profile->adCounter;
    }
    PreloadInterstitial();

    goAdOnce = true;
    SetActivatedBoost(nullptr);
    // A level left in the middle of a move or of a boost's first-use tutorial must not
    // leave the next one frozen; the boost buttons start that tutorial again if it is due.
    SetDragBlocked(false);
    tuteEnabled = false;
    Score = 0;
    stars = 0;
    lostToBomb = false;
    selectedColor = -1;

    ResetLevelDisplay();
    collectItems.fill(CollectItems::None);
    targetBlocks = 0;
    TargetCages = 0;
    TargetBombs = 0;

    EnableMap(false);
    if (GameField) {
        GameField->transform().SetPosition({0, 0, 0});
        const engine::Vec3 p = GameField->transform().position();
        firstSquarePosition = {p.x, p.y};
    }

    squaresArray.clear();
    if (!LoadLevel()) {
        // A level that cannot be read never starts: give the life back and go to the map.
        if (profile) profile->AddLife(1);
        SetGameStatus(GameState::Map);
        return;
    }

    if (Level) {
        if (engine::Transform* canvas = Level->transform().Find(names::kLevelCanvas))
            if (engine::Transform* panel = canvas->Find(names::kPrePlay))
                panel->gameObject().SetActive(true);
    }
    const bool moves = limitType == LIMIT::MOVES;
    if (InGameBoosts.size() > 0 && InGameBoosts[0]) InGameBoosts[0]->SetActive(moves);
    if (InGameBoosts.size() > 1 && InGameBoosts[1]) InGameBoosts[1]->SetActive(!moves);
    if (boostsRow) boostsRow->SetActive(true);
    OnEnterGame.Invoke();
}

void LevelManager::InitLevel() {
    // Built under an active root so that the cells, pieces and the slide-in start at once.
    if (GameField) GameField->SetActive(true);
    GenerateLevel();
    GenerateOutline();
    GenerateNewItems(false);
    bombTimers.clear();
    RestartTimer();
    InitTargets();
    if (GameField) GameField->SetActive(true);
}

void LevelManager::EnableMap(bool enable) {
    engine::World& w = world();
    if (enable) {
        MapCameras();
        MoveCameraX(0);
    } else {
        InitScript::DateOfExit = w.device().Now().ToIso();
        SetupGameCamera();
        // Toggled so that the screens take the new layout for pointer hits.
        ResetRaycaster(w.FindIncludingInactive(names::kCanvasGlobal));
        if (Level)
            if (engine::Transform* canvas = Level->transform().Find(names::kLevelCanvas))
                ResetRaycaster(&canvas->gameObject());
    }
    SetMapScrolling(enable);
    if (LevelsMap) {
        // Switched off and on so that the map refreshes itself.
        LevelsMap->SetActive(false);
        LevelsMap->SetActive(enable);
    }
    if (Level) Level->SetActive(!enable);
    if (enable) {
        if (GameField) GameField->SetActive(false);
    } else {
        transform().SetPosition({0, 0, -10});
    }
    if (GameField) {
        // The previous level's board goes both when the map shows and when a level starts.
        for (const auto& child : GameField->children()) w.Destroy(child.get());
    }
}

void LevelManager::MenuPlayEvent() {
    OnMenuPlay.Invoke();
}

// --- keys and pause ------------------------------------------------------------------

void LevelManager::Update() {
    engine::Input& input = world().input();
    if (GameStatus == GameState::Playing) {
        if (input.GetKeyDown(engine::Key::Space)) StartCoroutine(NoMatchesCor(), "NoMatchesCor");
        if (input.GetKeyDown(engine::Key::W)) SetGameStatus(GameState::PreWinAnimations);
        if (input.GetKeyDown(engine::Key::L)) Limit = 1;
    }
    if (input.GetKeyUp(engine::Key::Back)) OpenPause();
    // No chain to draw and the pointer neither down nor let go: the input step would do
    // nothing, so there is no need to ask whether a dialog holds the pointer.
    if (line && destroyAnyway.empty() && !chainLineShown && !input.GetMouseButton() &&
        !input.GetMouseButtonUp())
        return;
    // A dialog over the board (the picture card, shown while play goes on) takes the
    // pointer: a press beside its card does not reach the pieces.
    if (GameStatus == GameState::Playing && Popup::OpenDialog(world())) return;
    ChainInputStep();
}

bool LevelManager::CanPause() const {
    const bool limitLeft = limitType == LIMIT::MOVES ? Limit > 0 : Limit > 1;
    // An open dialog has the back key to itself: one press closes it and pauses nothing.
    return limitLeft && GameStatus == GameState::Playing && !tuteEnabled && !activatedBoost &&
           !Popup::OpenDialog(world());
}

bool LevelManager::OpenPause() {
    if (!CanPause()) return false;
    return OpenPopup(names::kCanvasGlobal, names::kMenuPause) != nullptr;
}

}  // namespace bloom
