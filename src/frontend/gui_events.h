#pragma once
// The map's own buttons and keys: the back key on the bare map brings the main menu back,
// and the map bar's button to the main menu.

#include "engine/engine.h"

namespace bloom {

class GUIEvents : public engine::Component {
  public:
    /// Scratch flag of the back-key check: no popup of the global canvas was showing.
    bool isAlldisable = false;

    /// Click sound; the main menu shows again and the map stops scrolling behind it.
    void GoMainMenu();

  protected:
    void Awake() override;
    void Update() override;
};

}  // namespace bloom
