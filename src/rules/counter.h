#pragma once
// A label that writes what its object's name stands for, every frame: the score, the limit,
// the goal counts of the goal icons, the player's currencies and the keep-playing offers.
// Renaming the object changes what it shows.

#include <string>

#include "engine/engine.h"
#include "rules/figure_label.h"

namespace engine {
class Text;
}

namespace bloom {

class TargetGUI;
class LevelManager;

class Counter_ : public engine::Component {
  public:
    engine::Ref<engine::Text> txt;
    engine::Ref<TargetGUI> parentGUI;
    /// Goal entry shown by a "CountIngr" label.
    int ingrTrackNumber = 0;
    /// Goal amount, set when the goal display is built.
    int totalCount = 0;
    /// When the last time-out warning sounded.
    float lastTime = 0;
    /// The low-moves warning has sounded.
    bool alert = false;

    /// "{0:00}:{1:00}" of whole minutes and seconds.
    static std::string FormatTime(int seconds);
    /// The goal description of the level for "TargetDescription1".
    static std::string TargetDescription(const LevelManager& lm);

  protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

  private:
    void SetText(const std::string& s);
    /// Whether the label must be written for the figures (a, b): false when it has none, or
    /// when it still shows the text last written for the same figures (which is what writing
    /// it again would give). A true answer is to be followed by ShowFigures.
    bool NeedsText(int a, int b = 0) { return figures_.Needs(txt.get(), a, b); }
    void ShowFigures(std::string s);
    void LimitWarnings(LevelManager& lm);

    std::string shownFor_;  // the name `shows_` was read from
    int shows_ = 0;         // what the label shows (counter.cpp)
    FigureLabel figures_;   // what the label was last given, and for which figures
};

}  // namespace bloom
