/*
 * Assembles screen parts from engine objects and components and returns most of them, so that
 * callers can go on adjusting what they get. A popup is made first and stays hidden; content, a
 * close button or a counter title is then added to it through CardOf. Parts are found again by
 * object name ("Image", "Banner/Title", "Text"), so renaming one here breaks the code that looks
 * it up.
 */
#include "content/ui_kit.h"

#include "level/screen_fit.h"

#include "rules/counter.h"
#include "rules/popup.h"
#include "rules/rules_scene.h"

namespace bloom {

using engine::Color;
using engine::GameObject;
using engine::World;

engine::SpriteRenderer& AddSprite(GameObject& obj, const std::string& sprite, int order) {
    auto& r = obj.AddComponent<engine::SpriteRenderer>();
    r.sprite = sprite;
    r.sortingOrder = order;
    return r;
}

GameObject& MakeCanvas(World& w, const char* name, GameObject* parent, int order) {
    GameObject& c = w.CreateObject(name, parent);
    c.layer = engine::Layers::UI;
    c.AddComponent<engine::Canvas>().sortingOrder = order;
    // Beyond the phones' shapes the screens keep their phone layout in view.
    auto& scaler = c.AddComponent<engine::CanvasScaler>();
    scaler.minAspect = kWidestCoveredAspect;
    scaler.maxAspect = kNarrowestCoveredAspect;
    // Without a raycaster the buttons on this canvas would get no pointer.
    c.AddComponent<engine::GraphicRaycaster>();
    return c;
}

// Labels take no pointer, so a tap on a button's text reaches the button. The text colour is left
// to the caller, and a rim with alpha 0, as MakeBody passes, turns the outline off.
engine::Text& AddLabel(GameObject& obj, int size, const char* text, Color rim) {
    auto& t = obj.AddComponent<engine::Text>();
    t.text = text;
    t.fontSize = size;
    t.raycastTarget = false;
    t.outline = rim.a > 0;
    t.outlineColor = rim;
    t.outlineWidth = 3;
    return t;
}

GameObject& MakeBody(World& w, GameObject& parent, const char* name, const char* text,
                     engine::Vec2 size, engine::Vec2 at, int fontSize) {
    GameObject& obj = w.CreateObject(name, &parent);
    AddRect(obj, size, at);
    AddLabel(obj, fontSize, text, Color{0, 0, 0, 0}).color = kInk;
    return obj;
}

GameObject& MakeButton(World& w, GameObject& parent, const char* name, GameObject& target,
                       const char* operation, engine::Vec2 at, const char* label) {
    GameObject& b = w.CreateObject(name, &parent);
    AddRect(b, {400, 150}, at);
    b.AddComponent<engine::Image>().sprite = "button";
    auto& button = b.AddComponent<engine::Button>();
    button.onClickOperation = operation;
    button.onClickTarget = &target;
    GameObject& text = w.CreateObject("Text", &b);
    AddRect(text, {360, 110}, {0, 6});
    AddLabel(text, 58, label, kButtonRim).color = Color::White();
    return b;
}

GameObject& MakePopup(World& w, GameObject& canvas, const char* name, float height,
                      const char* title) {
    GameObject& popup = w.CreateObject(name, &canvas);
    popup.AddComponent<engine::RectTransform>().Stretch();
    popup.AddComponent<Popup>();
    // Hidden before its parts are made: they are made inactive, so hiding it walks nothing.
    popup.SetActive(false);
    GameObject& dim = w.CreateObject("Dim", &popup);
    dim.AddComponent<engine::RectTransform>().Stretch();
    auto& shade = dim.AddComponent<engine::Image>();
    shade.color = Color{0.05f, 0.1f, 0.05f, 0.55f};
    // A dialog is modal: beside its card the pointer meets the shade, not the map's or the
    // level's buttons under it.
    shade.raycastTarget = true;

    GameObject& card = w.CreateObject("Image", &popup);
    AddRect(card, {860, height});
    // Clear, yet it still takes the pointer over the card as the picture did.
    card.AddComponent<engine::Image>().color = Color{1, 1, 1, 0};
    AddPanelFrame(w, card, 60);
    GameObject& banner = w.CreateObject("Banner", &card);
    // Hung from the card's top edge, so it fits a card of any height: centred 30 below the edge
    // and 220 high, it rises 80 above the card and covers the top 140 of it.
    auto& rect = AddRect(banner, {760, 220}, {0, -30});
    rect.anchorMin = rect.anchorMax = {0.5f, 1};
    banner.AddComponent<engine::Image>().sprite = "banner";
    banner.GetComponent<engine::Image>()->raycastTarget = false;
    GameObject& text = w.CreateObject("Title", &banner);
    AddRect(text, {560, 100}, {0, 14});
    AddLabel(text, 64, title, kRibbonRim).color = Color::White();
    return popup;
}

void AddCloseButton(World& w, GameObject& popup) {
    // Made after the banner, which it overlaps: the button spans 300 to 410 right of the card's
    // middle and the banner ends at 380. The banner takes no pointer, so it does not block the
    // button.
    GameObject& close = w.CreateObject("Close", &CardOf(popup));
    auto& rect = AddRect(close, {110, 110}, {-20, -20});
    rect.anchorMin = rect.anchorMax = rect.pivot = {1, 1};
    close.AddComponent<engine::Image>().sprite = "icon_close";
    auto& button = close.AddComponent<engine::Button>();
    button.onClickOperation = "CloseMenu";
    button.onClickTarget = &popup;
}

// The popup must have a child named "Image", as MakePopup gives it, because the result of Find is
// used directly.
GameObject& CardOf(GameObject& popup) {
    return popup.transform().Find("Image")->gameObject();
}

void TitleFromCounter(GameObject& popup, const char* counter) {
    engine::Transform* title = CardOf(popup).transform().Find("Banner/Title");
    if (!title) return;
    // The name selects what Counter_ writes, so it is set before the component is added. After the
    // renaming a second call finds no "Banner/Title" and changes nothing.
    title->gameObject().name = counter;
    title->gameObject().AddComponent<Counter_>();
}

}  // namespace bloom
