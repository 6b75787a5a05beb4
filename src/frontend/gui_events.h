#pragma once
// The buttons of the map's bar and of the main menu, and the back key on the bare map,
// which brings the main menu back.

#include "engine/engine.h"

namespace bloom {

class GUIEvents : public engine::Component {
  public:
    GUIEvents();

    /// Scratch flag of the back-key check: no popup of the global canvas was showing.
    bool isAlldisable = false;

    /// Click sound; `panel` shows if hidden and closes if shown.
    void Settings(engine::GameObject& panel);
    /// Click sound; this object's child "Loading" shows and the game starts from the main
    /// menu as its play button does (the game is one scene: "game" is the one running).
    void Play();
    /// Opens the pause dialog with the click sound when the back key in a level would.
    /// Returns whether it opened.
    static bool Pause(engine::World& world);
    /// Click sound; the main menu shows again and the map stops scrolling behind it.
    void GoMainMenu();
    /// Shows the prize wheel; the map stops scrolling.
    void SpinWheel();
    /// A rewarded video paying gems, unless the prize wheel spins. Returns whether one
    /// started.
    bool FreeReward();
    /// Shows the chest panel for the block of levels ending at `level`.
    void OpenChestBox(int level);
    /// Online: the sign-in. Offline: the device's no-network message.
    void FaceBookLogin();
    /// Offline: the device's no-network message.
    void Share();
    void FaceBookInvite();

  protected:
    void Update() override;

  private:
    /// Shows the device's no-network message when offline; returns whether it did.
    bool Offline();
};

/// Shows `panel` if hidden, closes it (by its own close rule) if shown, with the click sound.
/// A panel shown stops the map from scrolling; a closed one leaves that to its close.
void TogglePanel(engine::World& world, engine::GameObject& panel);

}  // namespace bloom
