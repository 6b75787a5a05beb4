#include "content/game_content.h"
#include "content/ad_screens.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

#include "content/boost_screens.h"
#include "content/effects.h"
#include "content/front_screens.h"
#include "content/ingredients.h"
#include "content/map_scene.h"
#include "content/online_screens.h"
#include "content/piece_templates.h"
#include "content/popup_screens.h"
#include "content/ui_kit.h"
#include "engine/particles.h"
#include "engine/ui.h"
#include "frontend/gui_events.h"
#include "frontend/tutorial_card.h"
#include "level/events_listener.h"
#include "level/level_manager.h"
#include "level/square.h"
#include "profile/init_script.h"
#include "rules/counter.h"
#include "rules/object_names.h"
#include "rules/popup.h"
#include "rules/rules_scene.h"

namespace bloom {

namespace {

using engine::Color;
using engine::GameObject;
using engine::World;

constexpr float kCellSize = 1.2f;
constexpr float kBoardScale = 1.6f / kCellSize;

// What the assets directory holds for every world: its pictures' sizes and its level files.
// Read from the disk once per process (again when the manifest or the levels directory
// changes): a process that plays many games, one world each, reads them once.
struct AssetLists {
    std::vector<std::pair<std::string, engine::SpriteInfo>> sprites;
    std::vector<std::pair<std::string, std::string>> levels;  // resource path, file
};

std::vector<std::pair<std::string, engine::SpriteInfo>> ReadManifest(const std::string& assetsDir) {
    std::vector<std::pair<std::string, engine::SpriteInfo>> out;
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
        // A bomb piece is drawn at half its scale, so its pictures are twice as large to
        // fill a cell like the other pieces.
        const bool bombPiece =
            name.rfind("bomb_", 0) == 0 && name.size() == 6 && name[5] >= '0' && name[5] <= '9';
        const float k = bombPiece ? 2.0f : 1.0f;
        info.size = {static_cast<float>(w) * kUnitsPerPixel * k,
                     static_cast<float>(h) * kUnitsPerPixel * k};
        out.emplace_back(std::move(name), std::move(info));
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> ListLevels(const std::string& assetsDir) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(assetsDir + "/levels", ec)) {
        if (entry.path().extension() != ".txt") continue;
        const std::string stem = entry.path().stem().string();
        if (stem.empty() || stem.find_first_not_of("0123456789") != std::string::npos) continue;
        out.emplace_back("Levels/" + std::to_string(std::atoi(stem.c_str())),
                         entry.path().string());
    }
    return out;
}

// When a file or directory last changed, and its size: what tells that a kept list is stale.
// A change in the last second is not trusted to show (file times are coarse on some file
// systems: a second change in the same tick would leave the time as it was).
struct Stamp {
    std::filesystem::file_time_type time{};
    std::uintmax_t size = 0;
    bool settled = false;
    bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& path) {
    std::error_code ec;
    Stamp s;
    s.time = std::filesystem::last_write_time(path, ec);
    if (ec) return {};
    s.settled = std::filesystem::file_time_type::clock::now() - s.time > std::chrono::seconds(1);
    if (std::filesystem::is_regular_file(path, ec)) s.size = std::filesystem::file_size(path, ec);
    return s;
}

std::shared_ptr<const AssetLists> Assets(const std::string& assetsDir) {
    struct Kept {
        Stamp manifest, levels;
        std::shared_ptr<const AssetLists> lists;
    };
    static std::mutex mutex;
    static std::map<std::string, Kept> kept;
    const Stamp manifest = StampOf(assetsDir + "/art/manifest.txt");
    const Stamp levels = StampOf(assetsDir + "/levels");
    std::lock_guard<std::mutex> lock(mutex);
    Kept& k = kept[assetsDir];
    // A missing manifest or levels folder, or one changed just now, is read every time.
    if (!k.lists || !(k.manifest == manifest) || !(k.levels == levels) || !manifest.settled ||
        !levels.settled) {
        auto lists = std::make_shared<AssetLists>();
        lists->sprites = ReadManifest(assetsDir);
        lists->levels = ListLevels(assetsDir);
        k = {manifest, levels, std::move(lists)};
    }
    return k.lists;
}

void RegisterAssets(World& world, const std::string& assetsDir) {
    const std::shared_ptr<const AssetLists> lists = Assets(assetsDir);
    for (const auto& [name, info] : lists->sprites) world.resources().RegisterSprite(name, info);
    for (const auto& [path, file] : lists->levels) world.resources().MapTextFile(path, file);
}

// A layer object: its picture and a Square recording its kind.
GameObject& MakeLayer(World& w, const char* name, const char* sprite, int order, SquareTypes kind) {
    GameObject& obj = w.CreateObject(name);
    AddSprite(obj, sprite, order);
    obj.AddComponent<Square>().type = kind;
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
        return MakeBurst(w, "ThrivingExplosion", Color{0.55f, 0.2f, 0.5f}, 14);
    });
    res.RegisterTemplate("Prefabs/Effects/IceBurst", [](World& w) -> GameObject& {
        return MakeBurst(w, "IceBurst", Color{0.85f, 0.7f, 0.45f}, 10);
    });
    res.RegisterTemplate("Prefabs/Effects/ItemExpl", [](World& w) -> GameObject& {
        GameObject& e = MakeBurst(w, "ItemExpl", Color::White(), 12);
        e.GetComponent<engine::ParticleSystem>()->playOnAwake = false;
        return e;
    });
}

// --- the scene ---------------------------------------------------------------------

/// The level's backdrop: follows the main camera and covers its view whatever the zoom
/// and the screen's shape (cropping the picture rather than stretching it).
class Backdrop : public engine::Component {
  protected:
    void LateUpdate() override {
        engine::Camera* camera = engine::Camera::main(world());
        auto* sprite = GetComponent<engine::SpriteRenderer>();
        if (sprite && (!info_ || sprite->sprite != infoFor_)) {
            // Looked up when the picture changes, not every frame: a registered picture
            // stays where it is (registering it again updates it in place).
            info_ = world().resources().FindSprite(sprite->sprite);
            infoFor_ = sprite->sprite;
        }
        const engine::SpriteInfo* info = sprite ? info_ : nullptr;
        if (!camera || !info || info->size.x <= 0 || info->size.y <= 0) return;
        const float height = 2 * camera->orthographicSize;
        const float width = height * camera->aspect();
        const float k = std::max(width / info->size.x, height / info->size.y);
        sprite->size = {info->size.x * k, info->size.y * k};
        const engine::Vec3 at = camera->transform().position();
        transform().SetPosition({at.x, at.y, 50});
    }

  private:
    const engine::SpriteInfo* info_ = nullptr;
    std::string infoFor_;
};

// The pause button hangs under the top panel's left corner; it opens the pause dialog
// under the same conditions as the back key.
void AddPauseButton(World& w, GameObject& levelCanvas) {
    engine::Transform* panel = levelCanvas.transform().Find("TopPanel");
    if (!panel) return;
    GameObject& b = w.CreateObject("Pause", &panel->gameObject());
    auto& rect = AddRect(b, {96, 96}, {24, -6});
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.pivot = {0, 1};
    b.AddComponent<engine::Image>().sprite = "icon_pause";
    b.AddComponent<engine::Button>().AddListener([&w] { GUIEvents::Pause(w); });
}

// The picture card: the chain first, then each board element in the order the levels bring
// them in. Each page's picture, and the text under it.
struct CardPage {
    const char* picture;
    const char* text;
};
constexpr CardPage kCardPages[] = {
    {"card_chain", "Drag across three or more pieces of one colour, diagonals too."},
    {"card_ingredient",
     "Clear the pieces under an ingredient to drop it. It is collected on the bottom row."},
    {"card_boulder", "Boulders block the board. Clear a piece beside a boulder to break it."},
    {"card_cage", "A cage holds its piece. Chain the caged piece to break the cage."},
    {"card_bomb", "A bomb counts down with every move. Chain it before it reaches zero!"},
};

GameObject& PageButton(World& w, GameObject& card, const char* name, const char* sprite, float x) {
    GameObject& b = MakeImage(w, card, name, sprite, {140, 140}, {x, -400}, false);
    b.GetComponent<engine::Image>()->raycastTarget = true;
    auto& button = b.AddComponent<engine::Button>();
    button.onClickOperation = name;
    button.onClickTarget = &card;
    return b;
}

void BuildPictureCard(World& w, GameObject& global) {
    GameObject& popup = MakePopup(w, global, "Tutorial", 1200, "How to play");
    GameObject& card = CardOf(popup);
    // On the card: the popup's own "Next" closes it.
    auto& pages = card.AddComponent<Tutorial>();
    for (const CardPage& page : kCardPages) {
        pages.sprites.emplace_back(page.picture);
        pages.captions.emplace_back(page.text);
    }
    pages.tutorial_ingrediants = kCardPages[1].picture;
    pages.tutorial_spikes = kCardPages[2].picture;
    pages.tutorial_iceblock = kCardPages[3].picture;
    pages.tutorial_pumpkins = kCardPages[4].picture;
    pages.image =
        MakeImage(w, card, "Picture", "", {720, 450}, {0, 170}, true).GetComponent<engine::Image>();
    pages.caption =
        MakeBody(w, card, "Info", "", {700, 200}, {0, -170}, 44).GetComponent<engine::Text>();
    pages.SetImage();
    PageButton(w, card, "Back", "page_back", -280);
    PageButton(w, card, "Next", "page_next", 280);
    // Closing leaves the game state as it is: the card also opens over the map and while
    // the board slides in.
    MakeButton(w, card, "Ok", popup, "CloseMenu", {0, -400}, "Got it")
        .GetComponent<engine::RectTransform>()
        ->sizeDelta = {360, 150};
}

void BuildPopups(World& w, GameObject& global, LevelManager& level) {
    // The level-start dialog: the goals, the two pre-game boosts, Play.
    GameObject& menuPlay = MakePopup(w, global, names::kMenuPlay, 1040, "");
    TitleFromCounter(menuPlay, "Level");
    GameObject& goals = w.CreateObject("TargetIngr", &CardOf(menuPlay));
    AddRect(goals, {700, 170}, {0, 270});
    GameObject& strip = w.CreateObject("TargetIngr", &goals);
    AddRect(strip, {150, 150});
    MakeBody(w, CardOf(menuPlay), "TargetDescription1", "", {720, 150}, {0, 110}, 44)
        .AddComponent<Counter_>();
    AddPreGameBoosts(w, CardOf(menuPlay), -90);
    MakeButton(w, CardOf(menuPlay), "Play", menuPlay, "Play", {0, -340}, "Play");
    // The picture card, at the page last shown.
    GameObject& info = w.CreateObject("Info", &CardOf(menuPlay));
    auto& infoRect = AddRect(info, {110, 110}, {40, -160});  // below the ribbon
    infoRect.anchorMin = infoRect.anchorMax = infoRect.pivot = {0, 1};
    info.AddComponent<engine::Image>().sprite = "button_round";
    auto& infoButton = info.AddComponent<engine::Button>();
    infoButton.onClickOperation = "Info";
    infoButton.onClickTarget = &menuPlay;
    GameObject& mark = w.CreateObject("Text", &info);
    AddRect(mark, {110, 110}, {0, 4});
    AddLabel(mark, 72, "?", kButtonRim).color = Color::White();

    GameObject& pause = MakePopup(w, global, names::kMenuPause, 1000, "Paused");
    GameObject& levelNum = MakeBody(w, CardOf(pause), "LevelNum", "", {700, 100}, {0, 290}, 56);
    level.levelNum = levelNum.GetComponent<engine::Text>();
    AddSoundSwitches(w, pause, 140);
    MakeButton(w, CardOf(pause), "Play", pause, "Play", {0, -60}, "Continue");
    MakeButton(w, CardOf(pause), "BackToMap", pause, "BackToMap", {0, -250}, "Map");

    BuildLevelEndPopups(w, global);

    GameObject& shop = MakePopup(w, global, names::kLiveShop, 800, "More lives");
    GameObject& heart = w.CreateObject("Life", &CardOf(shop));
    AddRect(heart, {150, 150}, {0, 90});
    heart.AddComponent<engine::Image>().sprite = "icon_life";
    MakeBody(w, CardOf(shop), "Info", "Refill every life now", {660, 90}, {0, -30});
    // The price sits on a gem badge under the text, where the shop writes it.
    GameObject& badge = w.CreateObject("Image (2)", &CardOf(shop));
    AddRect(badge, {260, 90}, {0, -115});
    GameObject& gem = w.CreateObject("Image (1)", &badge);
    AddRect(gem, {90, 90}, {-60, 0});
    gem.AddComponent<engine::Image>().sprite = "icon_gem";
    GameObject& price = w.CreateObject("Price", &gem);
    AddRect(price, {120, 90}, {100, 0});
    AddLabel(price, 60, "", kInk).color = Color::White();
    GameObject& profile = w.FindObjectOfType<InitScript>(true)->gameObject();
    MakeButton(w, CardOf(shop), "Buy", profile, "BuyLifeShop", {0, -260}, "Buy");
    AddCloseButton(w, shop);

    BuildPictureCard(w, global);
}

}  // namespace

std::string ContentOptions::DefaultAssetsDir() {
    if (const char* env = std::getenv("BLOOM_ASSETS"); env && *env) return env;
    return BLOOM_ASSETS_DIR;
}

void InstallContent(World& world, const ContentOptions& options) {
    world.SetScreenSize(options.screenWidth, options.screenHeight);
    RegisterAssets(world, options.assetsDir);
    RegisterBoardTemplates(world);
    RegisterPieceTemplates(world);
    RegisterRulesTemplates(world);
    RegisterBoostTemplates(world);
}

GameObject& BuildGameScene(World& world) {
    return world.Build([](World& w) -> GameObject& {
        if (!w.FindObjectOfType<InitScript>(true)) {
            GameObject& profile = w.CreateObject("InitScript");
            profile.AddComponent<InitScript>().collectedIngredients = IngredientCatalogue();
        }
        if (!w.FindObjectOfType<engine::EventSystem>(true))
            w.CreateObject("EventSystem").AddComponent<engine::EventSystem>();

        GameObject& field = w.CreateObject(names::kGameField);
        // Cells are 1.2 apart in the board's units and 1.6 on screen, which is what the
        // slide-in's centring of the board counts with.
        field.transform().localScale = {kBoardScale, kBoardScale, 1};

        GameObject& level = w.CreateObject(names::kLevel);
        GameObject& backdrop = w.CreateObject("Backdrop", &level);
        AddSprite(backdrop, "background_level", 0).sortingLayer = -1;
        backdrop.AddComponent<Backdrop>();
        GameObject& levelCanvas = MakeCanvas(w, names::kLevelCanvas, &level, 0);
        // Shown while the level is prepared; it closes itself when it has opened.
        GameObject& prePlay = MakePopup(w, levelCanvas, names::kPrePlay, 620, "");
        TitleFromCounter(prePlay, "Level");
        MakeBody(w, CardOf(prePlay), "TargetDescription1", "", {700, 240}, {0, -40}, 50)
            .AddComponent<Counter_>();

        GameObject& map = w.CreateObject(names::kLevelsMap);

        GameObject& global = MakeCanvas(w, names::kCanvasGlobal, nullptr, 10);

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
        BuildFrontScreens(w, global);
        BuildRulesScene(w, lm, levelCanvas, global);
        BuildMapScene(w, map, camera, w.FindObjectOfType<InitScript>(true)->gameObject());
        if (engine::Transform* mapCanvas = map.transform().Find("Canvas"))
            BuildMapPopups(w, global, mapCanvas->gameObject());
        if (engine::Transform* settings = global.transform().Find(names::kSettings))
            AddMotionSwitch(w, settings->gameObject());
        BuildMapParallax(w, map, camera);
        BuildBoostRow(w, lm, levelCanvas);
        AddPauseButton(w, levelCanvas);
        BuildBoostPopups(w, global);
        BuildChainLesson(w);
        BuildAdScreens(w, global);
        BuildSignInScreen(w, global);

        w.CreateObject("EventsListener").AddComponent<EventsListener>();
        return camera;
    });
}

}  // namespace bloom
