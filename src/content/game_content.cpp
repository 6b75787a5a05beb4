#include "content/game_content.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/ingredients.h"
#include "content/piece_templates.h"
#include "content/popup.h"
#include "engine/particles.h"
#include "engine/ui.h"
#include "level/events_listener.h"
#include "level/level_manager.h"
#include "level/square.h"
#include "profile/init_script.h"
#include "rules/rules_scene.h"

namespace bloom {

namespace {

using engine::Color;
using engine::GameObject;
using engine::World;

constexpr float kCellSize = 1.2f;
constexpr float kBoardScale = 1.6f / kCellSize;

void RegisterManifest(World& world, const std::string& assetsDir) {
    std::ifstream in(assetsDir + "/art/manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name;
        int w = 0, h = 0;
        if (!(fields >> name >> w >> h) || w <= 0 || h <= 0) continue;
        engine::SpriteInfo info;
        info.file = name + ".png";
        info.pixelWidth = w;
        info.pixelHeight = h;
        info.size = {static_cast<float>(w) * kUnitsPerPixel,
                     static_cast<float>(h) * kUnitsPerPixel};
        world.resources().RegisterSprite(name, info);
    }
}

void RegisterLevels(World& world, const std::string& assetsDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(assetsDir + "/levels", ec)) {
        if (entry.path().extension() != ".txt") continue;
        const std::string stem = entry.path().stem().string();
        if (stem.empty() || stem.find_first_not_of("0123456789") != std::string::npos) continue;
        world.resources().MapTextFile("Levels/" + std::to_string(std::atoi(stem.c_str())),
                                      entry.path().string());
    }
}

engine::SpriteRenderer& AddSprite(GameObject& obj, const std::string& sprite, int order) {
    auto& r = obj.AddComponent<engine::SpriteRenderer>();
    r.sprite = sprite;
    r.sortingOrder = order;
    return r;
}

engine::RectTransform& AddRect(GameObject& obj, engine::Vec2 size, engine::Vec2 at = {}) {
    auto& r = obj.AddComponent<engine::RectTransform>();
    r.sizeDelta = size;
    r.anchoredPosition = at;
    return r;
}

// A layer object: its picture and a Square recording its kind.
GameObject& MakeLayer(World& w, const char* name, const char* sprite, int order, SquareTypes kind) {
    GameObject& obj = w.CreateObject(name);
    AddSprite(obj, sprite, order);
    obj.AddComponent<Square>().type = kind;
    return obj;
}

// An effect that bursts once and is destroyed by whoever shows it.
GameObject& MakeBurst(World& w, const char* name, const char* sprite, Color color, int count) {
    GameObject& obj = w.CreateObject(name);
    auto& p = obj.AddComponent<engine::ParticleSystem>();
    p.sprite = sprite;
    p.burstCount = count;
    p.duration = 0.6f;
    p.startLifetimeMin = 0.4f;
    p.startLifetimeMax = 0.8f;
    p.startSpeedMin = 1.5f;
    p.startSpeedMax = 3.5f;
    p.startSizeMin = 0.25f;
    p.startSizeMax = 0.45f;
    p.endSizeFactor = 0.2f;
    p.gravity = {0, -4};
    p.startColor = color;
    p.endColor = Color{color.r, color.g, color.b, 0};
    p.sortingOrder = 6;
    return obj;
}

void RegisterBoardTemplates(World& world) {
    engine::Resources& res = world.resources();
    res.RegisterTemplate("Prefabs/Square", [](World& w) -> GameObject& {
        GameObject& cell = w.CreateObject("Square");
        cell.layer = engine::Layers::Default;
        AddSprite(cell, "cell_light", 0);
        cell.AddComponent<engine::BoxCollider2D>().size = {kCellSize, kCellSize};
        cell.AddComponent<Square>();
        return cell;
    });
    res.RegisterTemplate("Prefabs/Block", [](World& w) -> GameObject& {
        return MakeLayer(w, "Block", "block_1", 1, SquareTypes::BLOCK);
    });
    res.RegisterTemplate("Prefabs/WireBlock", [](World& w) -> GameObject& {
        GameObject& cage = MakeLayer(w, "WireBlock", "cage", 3, SquareTypes::WIREBLOCK);
        // The hit points sit on the badge at the picture's lower right.
        GameObject& label = w.CreateObject("CageHP", &cage);
        label.transform().localPosition = {40 * kUnitsPerPixel, -40 * kUnitsPerPixel, -0.01f};
        label.transform().localScale = {0.01f, 0.01f, 1};  // canvas units to world units
        auto& canvas = label.AddComponent<engine::Canvas>();
        canvas.renderMode = engine::Canvas::RenderMode::WorldSpace;
        canvas.sortingOrder = 5;
        AddRect(label, {32, 32});
        GameObject& number = w.CreateObject("Text", &label);
        number.AddComponent<engine::RectTransform>().Stretch();
        auto& text = number.AddComponent<engine::Text>();
        text.fontSize = 26;
        text.color = Color{0.25f, 0.15f, 0.05f, 1};
        text.raycastTarget = false;
        return cage;
    });
    res.RegisterTemplate("Prefabs/SolidBlock", [](World& w) -> GameObject& {
        return MakeLayer(w, "SolidBlock", "solid_1", 3, SquareTypes::SOLIDBLOCK);
    });
    res.RegisterTemplate("Prefabs/UndestroyableBlock", [](World& w) -> GameObject& {
        return MakeLayer(w, "UndestroyableBlock", "undestroyable", 3, SquareTypes::UNDESTROYABLE);
    });
    res.RegisterTemplate("Prefabs/ThrivingBlock", [](World& w) -> GameObject& {
        return MakeLayer(w, "ThrivingBlock", "thriving", 3, SquareTypes::THRIVING);
    });
    res.RegisterTemplate("Prefabs/Effects/ThrivingExplosion", [](World& w) -> GameObject& {
        return MakeBurst(w, "ThrivingExplosion", "particle_petal", Color{0.55f, 0.2f, 0.5f}, 14);
    });
    res.RegisterTemplate("Prefabs/Effects/IceBurst", [](World& w) -> GameObject& {
        return MakeBurst(w, "IceBurst", "particle_petal", Color{0.85f, 0.7f, 0.45f}, 10);
    });
    res.RegisterTemplate("Prefabs/Effects/ItemExpl", [](World& w) -> GameObject& {
        GameObject& e = MakeBurst(w, "ItemExpl", "particle_petal", Color::White(), 12);
        e.GetComponent<engine::ParticleSystem>()->playOnAwake = false;
        return e;
    });
}

// --- the scene ---------------------------------------------------------------------

GameObject& MakeCanvas(World& w, const char* name, GameObject* parent, int order) {
    GameObject& c = w.CreateObject(name, parent);
    c.layer = engine::Layers::UI;
    c.AddComponent<engine::Canvas>().sortingOrder = order;
    c.AddComponent<engine::CanvasScaler>();
    c.AddComponent<engine::GraphicRaycaster>();
    return c;
}

GameObject& MakeButton(World& w, GameObject& parent, const char* name, GameObject& target,
                       const char* operation, engine::Vec2 at, const char* label) {
    GameObject& b = w.CreateObject(name, &parent);
    AddRect(b, {360, 120}, at);
    b.AddComponent<engine::Image>().sprite = "button";
    auto& button = b.AddComponent<engine::Button>();
    button.onClickOperation = operation;
    button.onClickTarget = &target;
    GameObject& text = w.CreateObject("Text", &b);
    auto& t = text.AddComponent<engine::Text>();
    t.text = label;
    t.raycastTarget = false;
    return b;
}

// A popup: an inactive panel with its card "Image" and its buttons.
GameObject& MakePopup(World& w, GameObject& canvas, const char* name) {
    GameObject& popup = w.CreateObject(name, &canvas);
    popup.AddComponent<engine::RectTransform>().Stretch();
    popup.AddComponent<Popup>();
    GameObject& card = w.CreateObject("Image", &popup);
    AddRect(card, {900, 1100});
    card.AddComponent<engine::Image>().sprite = "panel";
    popup.SetActive(false);
    return popup;
}

GameObject& CardOf(GameObject& popup) {
    return popup.transform().Find("Image")->gameObject();
}

void BuildPopups(World& w, GameObject& global, LevelManager& level) {
    GameObject& menuPlay = MakePopup(w, global, "MenuPlay");
    MakeButton(w, CardOf(menuPlay), "Play", menuPlay, "Play", {0, -400}, "Play");

    GameObject& pause = MakePopup(w, global, "MenuPause");
    GameObject& levelNum = w.CreateObject("LevelNum", &CardOf(pause));
    AddRect(levelNum, {700, 100}, {0, 400});
    level.levelNum = &levelNum.AddComponent<engine::Text>();
    MakeButton(w, CardOf(pause), "Play", pause, "Play", {0, -150}, "Play");
    MakeButton(w, CardOf(pause), "BackToMap", pause, "BackToMap", {0, -350}, "Map");

    GameObject& failed = MakePopup(w, global, "MenuFailed");
    MakeButton(w, CardOf(failed), "Again", failed, "Again", {0, -150}, "Again");
    MakeButton(w, CardOf(failed), "Play", failed, "Play", {0, -350}, "Map");

    GameObject& complete = MakePopup(w, global, "MenuComplete");
    MakeButton(w, CardOf(complete), "Next", complete, "CloseMenu", {0, -350}, "Next");

    MakePopup(w, global, "LiveShop");
    GameObject& tutorial = MakePopup(w, global, "Tutorial");
    MakeButton(w, CardOf(tutorial), "Play", tutorial, "PlayTutorial", {0, -400}, "Play");
}

}  // namespace

std::string ContentOptions::DefaultAssetsDir() {
    if (const char* env = std::getenv("BLOOM_ASSETS"); env && *env) return env;
    return BLOOM_ASSETS_DIR;
}

void InstallContent(World& world, const ContentOptions& options) {
    world.SetScreenSize(options.screenWidth, options.screenHeight);
    RegisterManifest(world, options.assetsDir);
    RegisterLevels(world, options.assetsDir);
    RegisterBoardTemplates(world);
    RegisterPieceTemplates(world);
    RegisterRulesTemplates(world);
}

GameObject& BuildGameScene(World& world) {
    return world.Build([](World& w) -> GameObject& {
        if (!w.FindObjectOfType<InitScript>(true)) {
            GameObject& profile = w.CreateObject("InitScript");
            profile.AddComponent<InitScript>().collectedIngredients = IngredientCatalogue();
        }
        if (!w.FindObjectOfType<engine::EventSystem>(true))
            w.CreateObject("EventSystem").AddComponent<engine::EventSystem>();

        GameObject& field = w.CreateObject("GameField");
        // Cells are 1.2 apart in the board's units and 1.6 on screen, which is what the
        // slide-in's centring of the board counts with.
        field.transform().localScale = {kBoardScale, kBoardScale, 1};

        GameObject& level = w.CreateObject("Level");
        GameObject& levelCanvas = MakeCanvas(w, "Canvas", &level, 0);
        GameObject& prePlay = MakePopup(w, levelCanvas, "PrePlay");
        (void)prePlay;

        GameObject& map = w.CreateObject("LevelsMap");
        (void)map;

        GameObject& global = MakeCanvas(w, "CanvasGlobal", nullptr, 10);

        GameObject& camera = w.CreateObject("Main Camera");
        camera.tag = "MainCamera";
        camera.transform().localPosition = {0, 0, -10};
        camera.AddComponent<engine::Camera>().orthographicSize = 11;
        auto& lm = camera.AddComponent<LevelManager>();
        lm.GameField = &field;
        lm.Level = &level;
        lm.LevelsMap = &map;
        lm.cScaler = levelCanvas.GetComponent<engine::CanvasScaler>();
        BuildPopups(w, global, lm);
        BuildRulesScene(w, lm, levelCanvas, global);

        w.CreateObject("EventsListener").AddComponent<EventsListener>();
        return camera;
    });
}

}  // namespace bloom
