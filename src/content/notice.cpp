/*
 * Builds a banner on a canvas of its own the first time it is asked for. Later calls find that
 * canvas by name, put in the new text and delay, and return the same strip. The timer switches off
 * only the strip, so the canvas and its children stay for the next call.
 */
#include "content/notice.h"

#include "content/ui_kit.h"

namespace bloom {

namespace {

class NoticeTimer final : public engine::Component {
  public:
    float seconds = 0;

  protected:
    void Start() override {
        if (seconds > 0) StartCoroutine(HideLater(), "HideNotice");
    }

  private:
    engine::Routine HideLater() {
        co_await engine::RealSeconds(seconds);
        gameObject().SetActive(false);
    }
};

}  // namespace

engine::GameObject& ShowNotice(engine::World& w, const std::string& text, float seconds) {
    engine::GameObject* canvas = w.Find(kNoticeCanvas);
    if (canvas == nullptr) {
        // Above "CanvasGlobal" and its popups.
        canvas = &MakeCanvas(w, kNoticeCanvas, nullptr, 100);
        engine::GameObject& strip = w.CreateObject("Notice", canvas);
        auto& rect = strip.AddComponent<engine::RectTransform>();
        rect.anchorMin = {0, 1};
        rect.anchorMax = {1, 1};
        // Anchored to both top corners, a width of 0 means the full canvas width, and the 150
        // units hang down from the top edge.
        rect.pivot = {0.5f, 1};
        rect.sizeDelta = {0, 150};
        auto& shade = strip.AddComponent<engine::Image>();
        shade.color = engine::Color{0.45f, 0.08f, 0.08f, 0.9f};
        shade.raycastTarget = false;
        engine::GameObject& label = w.CreateObject("Text", &strip);
        auto& labelRect = label.AddComponent<engine::RectTransform>();
        labelRect.Stretch();
        // On a stretched rectangle a negative size is a margin: 30 at each side, 10 above and
        // below.
        labelRect.sizeDelta = {-60, -20};
        AddLabel(label, 40, "", engine::Color{0, 0, 0, 0}).color = engine::Color::White();
        strip.AddComponent<NoticeTimer>();
    }
    canvas->SetActive(true);
    engine::GameObject& strip = canvas->transform().Find("Notice")->gameObject();
    strip.SetActive(true);
    strip.transform().Find("Text")->gameObject().GetComponent<engine::Text>()->text = text;
    strip.GetComponent<NoticeTimer>()->seconds = seconds;
    return strip;
}

}  // namespace bloom
