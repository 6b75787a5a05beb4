#pragma once
// The level's screen on shapes the camera table does not cover: the top panel moves beside
// the board on a wide screen, and the camera is fitted so the whole board shows clear of
// it. Back on a covered shape everything returns to the table's layout.

#include "engine/engine.h"
#include "engine/ui.h"

namespace bloom {

class LevelScreenLayout : public engine::Component {
  public:
    engine::Ref<engine::RectTransform> panel;  // "Level/Canvas/TopPanel"
    engine::Ref<engine::CanvasScaler> scaler;  // the level canvas's

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    void PlacePanel(bool beside);
    void Restore();

    struct Anchors {
        engine::Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    } spanning_{};
    bool fitted_ = false;
};

}  // namespace bloom
