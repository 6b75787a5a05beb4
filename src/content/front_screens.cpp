/*
 * Builds the loading screen, the main menu with its quit dialog, the reduced-motion switch of the
 * settings and the drifting petals of the map. Each function only assembles objects and connects
 * components; behaviour lives in those components, reached through operation names on buttons.
 * Order matters: the settings panel has to exist before AddMotionSwitch, and the map camera's
 * component before BuildMapParallax.
 */
#include "content/front_screens.h"

#include <cmath>
#include <string>

#include "content/ui_kit.h"
#include "engine/sprite.h"
#include "engine/ui.h"
#include "frontend/decorations.h"
#include "frontend/loading_progress.h"
#include "frontend/main_menu.h"
#include "frontend/sound_base.h"
#include "profile/map_camera.h"
#include "rules/object_names.h"

namespace bloom {

using engine::Color;
using engine::GameObject;
using engine::World;

namespace {

constexpr Color kMeadow{0.55f, 0.78f, 0.42f, 1};
constexpr Color kBarBack{0.36f, 0.22f, 0.1f, 1};
constexpr Color kBarFill{0.98f, 0.78f, 0.2f, 1};

// Follows its parent's size instead of having one of its own, so it covers any screen shape.
GameObject& FullScreen(World& w, GameObject& parent, const char* name) {
    GameObject& obj = w.CreateObject(name, &parent);
    obj.AddComponent<engine::RectTransform>().Stretch();
    return obj;
}

}  // namespace

// The switch is drawn on the card, but its components and the click's target are the panel
// `settings` itself.
void AddMotionSwitch(World& w, GameObject& settings) {
    GameObject& card = CardOf(settings);
    GameObject& button =
        MakeButton(w, card, "Motion", settings, "ReducedMotion", {-40, -150}, "Less motion");
    // Relies on MakeButton naming its label "Text"; the result of Find is used without a check, so
    // renaming that child would break this line.
    button.transform().Find("Text")->gameObject().GetComponent<engine::Text>()->fontSize = 44;
    GameObject& box = w.CreateObject("Box", &button);
    AddRect(box, {96, 96}, {270, 0});
    box.AddComponent<engine::Image>().sprite = "button_round";
    // The tick lies over the box but is a child of the button, so it is found directly under
    // "Motion" and can be hidden while the box stays.
    GameObject& tick = w.CreateObject("Tick", &button);
    AddRect(tick, {110, 110}, {270, 0});
    tick.AddComponent<engine::Image>().sprite = "tick";
    tick.SetActive(false);
    settings.AddComponent<MotionSwitch>();
    GameObject& resolution = MakeBody(w, card, "Resolution", "", {700, 60}, {0, -270}, 36);
    settings.AddComponent<SettingsMenu>().resolution = &resolution;
    card.AddComponent<SettingAnimation>();
}

void BuildFrontScreens(World& w, GameObject& global) {
    // The sound bank and the music player; they take their places under the main camera.
    w.CreateObject("SoundBase").AddComponent<SoundBase>();
    w.CreateObject("Music").AddComponent<MusicBase>();

    GameObject& menu = FullScreen(w, global, names::kMainMenu);
    auto& backdrop = menu.AddComponent<engine::Image>();
    backdrop.sprite = "background_map";
    // Lets the picture stretch to the whole canvas instead of leaving bare strips at the sides.
    backdrop.preserveAspect = false;
    menu.AddComponent<Background>().pictures = {"background_map"};
    GameObject& banner = w.CreateObject("Banner", &menu);
    AddRect(banner, {900, 300}, {0, 420});
    banner.AddComponent<engine::Image>().sprite = "banner";
    banner.AddComponent<tweens>().buttonTween = Tweenbuttons::bringToTop;
    GameObject& title = w.CreateObject("Title", &banner);
    AddRect(title, {700, 130}, {0, 18});
    AddLabel(title, 96, "Bloomchain", kRibbonRim).color = Color::White();
    GameObject& tagline = w.CreateObject("Tagline", &menu);
    AddRect(tagline, {860, 80}, {0, 230});
    AddLabel(tagline, 40, "Chain the flowers, grow the garden", kRibbonRim).color = Color::White();
    // Typed without ticks: a tick is a random draw, and the world's generator deals the
    // pieces, so a menu left open would change the game that follows.
    tagline.AddComponent<Typewriter>();
    // The quit dialog is looked up when the menu wakes: it comes first.
    GameObject& quit = MakePopup(w, global, names::kQuitGame, 760, "Leaving?");
    GameObject& card = CardOf(quit);
    MakeBody(w, card, "Question", "Your garden will wait for you.", {700, 160}, {0, 90});
    menu.AddComponent<MainMenuScript>();
    MakeButton(w, menu, "PlayButton", menu, "PlayButton", {0, -260}, "Play")
        .AddComponent<tweens>()
        .buttonTween = Tweenbuttons::bringToTop_02;
    GameObject& gear = w.CreateObject("SettingsButton", &menu);
    AddRect(gear, {150, 150}, {0, -460});
    gear.AddComponent<engine::Image>().sprite = "button_round";
    auto& gearButton = gear.AddComponent<engine::Button>();
    gearButton.onClickOperation = "Settings";
    gearButton.onClickTarget = &menu;
    gear.AddComponent<tweens>().buttonTween = Tweenbuttons::bringToTop_04;
    GameObject& gearIcon = w.CreateObject("Icon", &gear);
    AddRect(gearIcon, {110, 110});
    gearIcon.AddComponent<engine::Image>().sprite = "icon_settings";

    // The dialog's buttons report to the menu, the object that carries MainMenuScript, not to the
    // dialog they stand on.
    MakeButton(w, card, "yesButton", menu, "QuitYes", {-210, -120}, "Quit");
    MakeButton(w, card, "noButton", menu, "QuitNo", {210, -120}, "Stay");
    MakeButton(w, card, "rateButton", menu, "QuitYesandRate", {0, -290}, "Rate us");
}

GameObject& BuildLoadingScreen(World& w, std::shared_ptr<SceneLoad> load) {
    // Order 100 puts the screen in front of "CanvasGlobal" (10) and the level's canvas (0).
    GameObject& canvas = MakeCanvas(w, names::kLoading, nullptr, 100);
    auto& cover = FullScreen(w, canvas, "Cover").AddComponent<engine::Image>();
    cover.color = kMeadow;
    GameObject& events = w.CreateObject("EventSystem", &canvas);
    // While it lives the screen takes every press, so nothing behind it can be hit.
    events.AddComponent<engine::RectTransform>().Stretch();
    // Fully transparent, yet an image has to be there for the rectangle to catch presses.
    events.AddComponent<engine::Image>().color = Color{0, 0, 0, 0};

    GameObject& title = w.CreateObject("Title", &canvas);
    AddRect(title, {900, 160}, {0, 260});
    AddLabel(title, 110, "Bloomchain", kRibbonRim).color = Color::White();

    GameObject& loading = w.CreateObject("LoadingObj", &canvas);
    AddRect(loading, {760, 60}, {0, -120});
    loading.AddComponent<engine::Image>().color = kBarBack;
    GameObject& fill = w.CreateObject("Fill", &loading);
    fill.AddComponent<engine::RectTransform>().Stretch();
    // The bar is one stretched image of which only a share is drawn: fillAmount 0 shows nothing,
    // 0.5 the half, 1 the full width.
    auto& mask = fill.AddComponent<engine::Image>();
    mask.color = kBarFill;
    mask.type = engine::Image::Type::Filled;
    mask.fillMethod = engine::Image::FillMethod::Horizontal;
    mask.fillAmount = 0;
    GameObject& label = w.CreateObject("Status", &canvas);
    AddRect(label, {760, 90}, {0, -220});
    engine::Text& status = AddLabel(label, 54, "Loading 0%", kRibbonRim);
    status.color = Color::White();

    GameObject& play = w.CreateObject("PlayButton", &canvas);
    AddRect(play, {400, 150}, {0, -420});
    play.AddComponent<engine::Image>().color = Color{0, 0, 0, 0};

    auto& progress = canvas.AddComponent<LoadingProgress>();
    progress.loadingStatus = &status;
    progress.loadingMask = &mask;
    progress.eventSys = &events;
    progress.playButton = &play;
    progress.loadingObj = &loading;
    // The closure holds its own share of `load`, which keeps it alive after this function returns;
    // every call hands back the same load rather than starting another.
    progress.beginLoad = [load] { return load; };
    return canvas;
}

}  // namespace bloom

namespace bloom {

namespace {
// Keeps the part after the whole number: 4.326 gives 0.326. Because it rounds down, a negative
// input also lands between 0 and 1.
float Fraction(float x) {
    return x - std::floor(x);
}
}  // namespace

// Does nothing when the camera has no MapCamera. The bounds are read once, so they must be final
// by now; a later change would not move the petals.
void BuildMapParallax(World& w, GameObject& map, GameObject& camera) {
    const auto* mapCamera = camera.GetComponent<MapCamera>();
    if (!mapCamera) return;
    const float bottom = mapCamera->Bounds.min.y, top = mapCamera->Bounds.max.y;
    const float width = mapCamera->Bounds.max.x - mapCamera->Bounds.min.x;
    auto& parallax = camera.AddComponent<CameraParallaxing>();
    parallax.smoothing = 20;
    // Petals drifting over the meadow, nearer layers larger and quicker. They are spread
    // beyond the map's ends by what the layer moves over a whole scroll.
    for (int layer = 0; layer < 2; ++layer) {
        GameObject& holder = w.CreateObject("Petals" + std::to_string(layer + 1), &map);
        // With a map 100 high, layer 0 reaches 5 beyond each end and layer 1 reaches 15. It uses
        // the same smoothing the component gets, so changing that value adjusts the spread too.
        const float reach = (top - bottom) * static_cast<float>(2 * layer + 1) / parallax.smoothing;
        const int count = 18 + 8 * layer;
        for (int i = 0; i < count; ++i) {
            GameObject& petal = w.CreateObject("Petal", &holder);
            // Evenly scattered without the world's generator, which deals the pieces.
            const float u = Fraction(0.618034f * static_cast<float>(i + 7 * layer));
            // Stepping by an irrational-like fraction spreads the points without clumps: u goes 0,
            // 0.618, 0.236 and so on. v uses another step so the petals don't line up, and the
            // layer's offset keeps the two layers from coinciding.
            const float v =
                Fraction(0.754878f * static_cast<float>(i) + 0.3f * static_cast<float>(layer));
            const float x = (u - 0.5f) * width;
            // v from 0 to 1 covers bottom - reach to top + reach; for a map from 0 to 100 in layer
            // 0 that is -5 to 105.
            const float y = bottom - reach + v * (top - bottom + 2 * reach);
            petal.transform().localPosition = {x, y, 30};
            // Layer 0 gives sizes 0.7 to 1.0 and layer 1 gives 1.2 to 1.5, so the ranges never
            // overlap.
            const float size = 0.7f + 0.5f * static_cast<float>(layer) + 0.3f * u;
            petal.transform().localScale = {size, size, 1};
            auto& sprite = AddSprite(petal, "flower", 20 + layer);
            sprite.color = Color{1, 1, 1, 0.35f + 0.15f * static_cast<float>(layer)};
        }
        // Added in layer order, so the position in this list is the layer number that `reach` was
        // computed with.
        parallax.backgrounds.emplace_back(&holder);
    }
}

}  // namespace bloom
