#pragma once
// A dialog shown by activating its object. Its opening animation reports its end, and its
// buttons and closing act on the game state; what each does is chosen by the object's
// name ("MenuPlay", "PrePlay", "MenuPause", "MenuFailed", "MenuComplete", ...), as the
// screens are built.

#include <string>

#include "engine/engine.h"

namespace bloom {

class LevelManager;

class Popup : public engine::Component {
  public:
    Popup();

    /// Length of the opening animation, in unscaled seconds (popups open while paused).
    float openTime = 0.5f;
    /// The failure popup is left to play on, so closing it must not return to the map.
    bool keepGaming = false;
    /// Play the opening sound when the popup becomes active.
    bool playOnEnable = true;

    /// The opening animation has ended ("OnFinished").
    void OnOpened();
    /// "CloseMenu": sets the state the popup leads to and hides it.
    void Close();
    void Play();
    void Again();
    void BackToMap();
    void PlayTutorial();
    /// Closes and lets the map be dragged again.
    void Next();
    /// The start dialog of the level `step` levels on from the one just played.
    void OpenNextLevel(int step);
    /// Reacts to the back key as this popup's rule says (closing it or nothing).
    void BackKey();
    /// The settings switches: each flips its sound, its off sign and its stored setting.
    void SoundOff();
    void MusicOff();

    /// The first dialog shown under "CanvasGlobal" (the screens without these rules, such
    /// as the main menu and the loading cover, do not count), or nullptr.
    static engine::GameObject* OpenDialog(engine::World& world);

    /// Why the level was lost, as the failure popup says it.
    static std::string FailReason(const LevelManager& lm);

  protected:
    void OnEnable() override;
    void LateUpdate() override;

  private:
    engine::GameObject* Global() const;
    engine::GameObject* Child(const char* path) const;
    uint64_t openedFrame_ = 0;
    engine::Routine Opening();
    engine::Routine ShowStars(int stars);
    engine::Routine CountScore(int score);
    void ShowSwitches();
    void Switch(const char* marker, const char* key, bool music);
    void ShowFailure();
    bool HasLife() const;
    void OpenLifeShop();
};

}  // namespace bloom
