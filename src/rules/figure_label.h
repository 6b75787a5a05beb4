#pragma once
// A label that shows figures (a stock, a count, a ratio, a time): its text is spelled out and
// written only when the figures change, or when something else wrote the label meanwhile.

#include <string>
#include <utility>

#include "engine/ui_widgets.h"

namespace bloom {

class FigureLabel {
  public:
    /// Whether `label` must be written for the figures (a, b): false when there is no label,
    /// or when it still shows the text last written for the same figures (which is what
    /// writing it again would give). A true answer is to be followed by Show.
    bool Needs(const engine::Text* label, int a, int b = 0) {
        if (!label) return false;
        const bool same = valid_ && label == label_ && a == a_ && b == b_ && label->text == text_;
        if (!same) {
            a_ = a;
            b_ = b;
        }
        return !same;
    }
    void Show(engine::Text& label, std::string text) {
        text_ = text;
        label.text = std::move(text);
        label_ = &label;
        valid_ = true;
    }
    /// The next figures are written whatever they are (the label now shows something else).
    void Forget() { valid_ = false; }

  private:
    bool valid_ = false;
    const engine::Text* label_ = nullptr;
    int a_ = 0, b_ = 0;
    std::string text_;
};

}  // namespace bloom
