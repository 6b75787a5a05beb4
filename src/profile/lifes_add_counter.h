#pragma once
// The lives display's countdown: credits the time spent away (the game closed, paused or
// in a level) when it wakes, then counts down frame by frame, adding one life each time
// the countdown runs out, and writes the time to the next life (or "Full") in its label.

#include <string>

#include "engine/engine.h"

namespace engine {
class Text;
}

namespace bloom {

class LIFESAddCounter : public engine::Component {
  public:
    LIFESAddCounter();

    engine::Ref<engine::Text> text;
    /// The refill period in seconds; taken from the profile when the display starts.
    float TotalTimeForRestLife = 900;
    /// The time away has been credited and the countdown runs.
    bool startTimer = false;

    /// Credits the time since DateOfExit. False when that refilled every life (nothing
    /// left to count), true when the countdown goes on.
    bool CheckPassedTime();
    void TimeCount(float tick);
    void ResetTimer();

    /// "mm:ss" of the seconds left, or "hh:mm:ss" when the period has an hours part.
    static std::string FormatTimeLeft(float seconds, bool withHours);

  protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;
};

}  // namespace bloom
