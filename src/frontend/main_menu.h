#pragma once
// The main menu: its play button opens the map; the back key opens and closes the quit
// dialog, whose three answers quit, open the game's store page and quit, or stay.

#include <string>

#include "engine/engine.h"

namespace bloom {

class MainMenuScript : public engine::Component {
  public:
    static thread_local MainMenuScript* Instance;

    engine::Ref<engine::GameObject> QuitMenu;   // "CanvasGlobal/QuitGame" unless set
    engine::Ref<engine::GameObject> fb_Button;  // the online sign-in button, if any
    /// The game's page in the store, opened by the quit-and-rate answer.
    std::string storePageLink = "https://play.google.com/store/apps/details?id=com.bloomchain.game";

    void QuitYes();
    void QuitYesandRate();
    void QuitNo();
    void PlayButton();
    /// Shows the settings panel, or hides it when shown.
    void Settings();

  protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

  private:
    engine::GameObject* Global(const char* child) const;
};

/// The settings panel's less-motion switch: each opening shows its sign ("Image/Motion/
/// Tick") as stored under "ReducedMotion"; a press flips it, applies it at once and saves it.
class MotionSwitch : public engine::Component {
  public:
    void ReducedMotion();

  protected:
    void Awake() override;
    void OnEnable() override;

  private:
    void ShowTick(bool shown);
};

/// The settings panel: its resolution label shows the screen's size, "1080 x 1920".
class SettingsMenu : public engine::Component {
  public:
    engine::Ref<engine::GameObject> resolution;  // holds a Text

  protected:
    void OnEnable() override;
};

}  // namespace bloom
