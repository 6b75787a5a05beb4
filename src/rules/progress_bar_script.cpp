/*
 * Shows the score as a bar by shrinking a cover over the part not yet earned, and places the star
 * markers along it. Enabling the component publishes it as Instance, covers the whole bar and lays
 * out the markers from the level manager's thresholds, so those must be set by then.
 */
#include "rules/progress_bar_script.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/ui.h"
#include "level/level_manager.h"

namespace bloom {

thread_local ProgressBarScript* ProgressBarScript::Instance = nullptr;

void ProgressBarScript::OnEnable() {
    Instance = this;
    // Set before UpdateDisplay, which scales the cover by it.
    maxWidth = 1;
    UpdateDisplay(0);
    PrepareStars();
}

void ProgressBarScript::OnDestroy() {
    // A newer bar may have taken over Instance; only the current holder clears it.
    if (Instance == this) Instance = nullptr;
}

// The share still covered, not the share earned; 0 without a slider.
float ProgressBarScript::fillAmount() const {
    return slider ? static_cast<float>(slider->fillAmount) : 0;
}

void ProgressBarScript::UpdateDisplay(float x) {
    // NaN and minus infinity count as nothing earned, plus infinity as a full bar.
    if (!std::isfinite(x)) x = std::isnan(x) ? 0 : (x > 0 ? 1 : 0);
    // With maxWidth 1, x = 0.3 leaves 0.7 covered; x above 1 would go negative and is held at 0.
    float fill = maxWidth - maxWidth * x;
    if (fill < 0) fill = 0;
    if (slider) slider->fillAmount = fill;
}

void ProgressBarScript::AddValue(float x) {
    const float width = maxWidth > 0 ? maxWidth : 1;
    UpdateDisplay(fillAmount() * 100 / width / 100 + x);
}

bool ProgressBarScript::IsFull() {
    if (fillAmount() >= maxWidth) {
        UpdateDisplay(0);
        return true;
    }
    return false;
}

void ProgressBarScript::ResetBar() {
    UpdateDisplay(0);
}

int ProgressBarScript::ThresholdPercent(int threshold, int star3) {
    if (star3 <= 0) return 100;
    // Wide arithmetic: thresholds near the int limit must not overflow when scaled.
    const int64_t pct = static_cast<int64_t>(threshold) * 100 / star3;
    return static_cast<int>(std::clamp<int64_t>(pct, 0, 100));
}

void ProgressBarScript::PrepareStars() {
    const LevelManager* lm = LevelManager::THIS;
    if (!lm) return;
    // Only the first two markers move; the third keeps the place it was built at.
    const int thresholds[2] = {lm->star1, lm->star2};
    for (int k = 0; k < 2; ++k) {
        engine::GameObject* marker = stars[static_cast<size_t>(k)].get();
        if (!marker) continue;
        const int width = static_cast<int>(kBarWidth);
        // Measured from the bar's centre in whole units: star1 300 of star3 1000 is 30 percent, 30
        // * 532 / 100 = 159, minus 266 gives -107.
        const auto x = static_cast<float>(ThresholdPercent(thresholds[k], lm->star3) * width / 100 -
                                          width / 2);
        if (auto* rect = marker->GetComponent<engine::RectTransform>()) {
            rect->anchoredPosition.x = x;
            marker->transform().localPosition.z = 0;
        } else {
            engine::Vec3& p = marker->transform().localPosition;
            p = {x, p.y, 0};
        }
    }
    for (const auto& marker : stars) {
        if (!marker) continue;
        if (engine::Transform* reached = marker->transform().GetChild(0))
            reached->gameObject().SetActive(false);
    }
}

}  // namespace bloom
