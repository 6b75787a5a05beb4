#pragma once
// One goal icon of the in-level display or of a level dialog: the picture, the count label
// and the tick shown once the goal entry is done.

#include <string>

#include "engine/engine.h"

namespace engine {
class Image;
}

namespace bloom {

class TargetGUI : public engine::Component {
  public:
    /// Pictures used for score and bomb goals.
    std::string star = "star";
    std::string bomb = "bomb";
    engine::Ref<engine::GameObject> bigBack;
    engine::Ref<engine::GameObject> small;
    engine::Ref<engine::GameObject> check;
    /// The in-level count label and the one used in dialogs (both carry a Counter_).
    engine::Ref<engine::GameObject> text;
    engine::Ref<engine::GameObject> textForMenu;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::GameObject> inGameBoard;

    void SetSprite(const std::string& sprite);
    /// Count shown, tick hidden: runs whenever the icon becomes active, keeping the look
    /// SetBack chose (a dialog's icon shows only the dialog's count label).
    void Reset();
    /// The entry is done: the tick replaces the count.
    void Done();
    void SetBack(bool forDialog);

  protected:
    void Awake() override;
    void OnEnable() override;

  private:
    bool forDialog_ = false;
};

}  // namespace bloom
