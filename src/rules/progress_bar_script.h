#pragma once
// The score bar: a filled image that covers the part of the bar not earned yet, and the
// markers of the one- and two-star thresholds along it.

#include <array>

#include "engine/engine.h"

namespace engine {
class Image;
}

namespace bloom {

class ProgressBarScript : public engine::Component {
  public:
    static thread_local ProgressBarScript* Instance;
    /// Width of the bar in its own units; the slider covers (1 - x) of it.
    static constexpr float kBarWidth = 532;

    engine::Ref<engine::Image> slider;
    float maxWidth = 1;
    /// Markers of star1, star2 and star3; each one's first child is its "reached" mark.
    std::array<engine::Ref<engine::GameObject>, 3> stars;
    engine::Ref<engine::GameObject> pivot;
    std::array<float, 3> angles{};

    /// x is the share of the bar earned (0 ... 1 and beyond).
    void UpdateDisplay(float x);
    void AddValue(float x);
    bool IsFull();
    void ResetBar();
    void PrepareStars();
    float fillAmount() const;

    /// Where a threshold sits on the bar, in percent of star3 (0 ... 100). A level without
    /// a positive star3 has every threshold at the end.
    static int ThresholdPercent(int threshold, int star3);

  protected:
    void OnEnable() override;
    void OnDestroy() override;
};

}  // namespace bloom
