#include "content/front_screens.h"

#include "content/ui_kit.h"
#include "engine/ui.h"
#include "frontend/loading_progress.h"
#include "frontend/main_menu.h"
#include "rules/object_names.h"

namespace bloom {

using engine::Color;
using engine::GameObject;
using engine::World;

namespace {

constexpr Color kMeadow{0.55f, 0.78f, 0.42f, 1};
constexpr Color kBarBack{0.36f, 0.22f, 0.1f, 1};
constexpr Color kBarFill{0.98f, 0.78f, 0.2f, 1};

GameObject& FullScreen(World& w, GameObject& parent, const char* name) {
    GameObject& obj = w.CreateObject(name, &parent);
    obj.AddComponent<engine::RectTransform>().Stretch();
    return obj;
}

}  // namespace

void BuildFrontScreens(World& w, GameObject& global) {
    GameObject& menu = FullScreen(w, global, names::kMainMenu);
    auto& backdrop = menu.AddComponent<engine::Image>();
    backdrop.sprite = "background_map";
    backdrop.preserveAspect = false;
    GameObject& banner = w.CreateObject("Banner", &menu);
    auto& rect = AddRect(banner, {900, 300}, {0, 420});
    (void)rect;
    banner.AddComponent<engine::Image>().sprite = "banner";
    GameObject& title = w.CreateObject("Title", &banner);
    AddRect(title, {700, 130}, {0, 18});
    AddLabel(title, 96, "Bloomchain", kRibbonRim).color = Color::White();
    // The quit dialog is looked up when the menu wakes: it comes first.
    GameObject& quit = MakePopup(w, global, names::kQuitGame, 760, "Leaving?");
    GameObject& card = CardOf(quit);
    MakeBody(w, card, "Question", "Your garden will wait for you.", {700, 160}, {0, 90});
    menu.AddComponent<MainMenuScript>();
    MakeButton(w, menu, "PlayButton", menu, "PlayButton", {0, -260}, "Play");
    MakeButton(w, card, "yesButton", menu, "QuitYes", {-210, -120}, "Quit");
    MakeButton(w, card, "noButton", menu, "QuitNo", {210, -120}, "Stay");
    MakeButton(w, card, "rateButton", menu, "QuitYesandRate", {0, -290}, "Rate us");
}

GameObject& BuildLoadingScreen(World& w, std::shared_ptr<SceneLoad> load) {
    GameObject& canvas = MakeCanvas(w, names::kLoading, nullptr, 100);
    auto& cover = FullScreen(w, canvas, "Cover").AddComponent<engine::Image>();
    cover.color = kMeadow;
    GameObject& events = w.CreateObject("EventSystem", &canvas);
    // While it lives the screen takes every press, so nothing behind it can be hit.
    events.AddComponent<engine::RectTransform>().Stretch();
    events.AddComponent<engine::Image>().color = Color{0, 0, 0, 0};

    GameObject& title = w.CreateObject("Title", &canvas);
    AddRect(title, {900, 160}, {0, 260});
    AddLabel(title, 110, "Bloomchain", kRibbonRim).color = Color::White();

    GameObject& loading = w.CreateObject("LoadingObj", &canvas);
    AddRect(loading, {760, 60}, {0, -120});
    loading.AddComponent<engine::Image>().color = kBarBack;
    GameObject& fill = w.CreateObject("Fill", &loading);
    fill.AddComponent<engine::RectTransform>().Stretch();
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
    progress.beginLoad = [load] { return load; };
    return canvas;
}

}  // namespace bloom
