#pragma once
// One level button of the map: its number, lock and stars, and its reaction to the
// pointer (a little larger under it, smaller while pressed; a click chooses the level).

#include <string>

#include "engine/engine.h"

namespace engine {
class Text;
}

namespace bloom {

enum class StarsType { Separated = 0, Solid = 1 };

class MapLevel : public engine::Component {
  public:
    engine::Vec3 _originalScale{1, 1, 1};
    bool _isScaled = false;
    float OverScale = 1.05f;
    float ClickScale = 0.95f;
    int Number = 1;
    bool IsLocked = false;
    engine::Ref<engine::GameObject> Lock;
    /// Where the marker stands for this level: its waypoint on the path.
    int PathPivot = 0;
    /// The scene loaded when the marker arrives; none on this map.
    std::string SceneName;
    int StarsCount = 0;
    engine::Ref<engine::GameObject> StarsHoster;
    engine::Ref<engine::GameObject> Star1, Star2, Star3;
    engine::Ref<engine::Text> levelNum;
    engine::Color unlocked{1, 1, 1, 1};
    engine::Color unlocked_outLine{0.55f, 0.3f, 0.05f, 1};
    engine::Color locked{0.8f, 0.8f, 0.8f, 1};
    engine::Color locked_outLine{0.3f, 0.3f, 0.3f, 1};
    /// Radius of the button for pointer hits, in world units.
    float radius = 1.1f;

    void UpdateState(int starsCount, bool isLocked);
    void UpdateStars(int starsCount);
    void UpdateStarsType(StarsType type);
    void UpdateTextColor(bool isLocked);

    void OnPointerEnter();
    void OnPointerDown();
    void OnPointerExit();
    /// Released over the button.
    void OnClick();
    bool Contains(engine::Vec2 worldPoint) const;

  protected:
    void Awake() override;
    void OnDisable() override;

  private:
    void Scale(float k);
    void RestoreScale();
};

}  // namespace bloom
