/*
 * Builds the level map as scene objects: stacked backdrop pictures, a winding path sampled into
 * waypoints, one button per level, the player's marker, friends' avatars and the screen controls.
 * BuildMapScene drives it: the count of registered level texts decides how many pictures are
 * stacked, and one waypoint list then both places the buttons and guides the marker. Level texts
 * must therefore be registered first, and the global canvas must exist for the reward screens to
 * be added.
 */
#include "content/map_scene.h"

#include <cmath>
#include <string>
#include <tuple>

#include "content/game_content.h"
#include "content/reward_screens.h"
#include "content/ui_kit.h"
#include "frontend/gui_events.h"
#include "online/friends_on_map.h"
#include "profile/game_total_levels.h"
#include "profile/levels_map.h"
#include "profile/lifes_add_counter.h"
#include "profile/map_camera.h"
#include "profile/map_level.h"
#include "profile/waypoints_mover.h"
#include "rules/counter.h"

namespace bloom {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using engine::World;

// The backdrop picture is 540 x 960 pixels; its path enters the top and leaves the bottom
// at x = 270, so the pictures join seamlessly when stacked.
constexpr float kTilePixelsW = 540;
constexpr float kTilePixelsH = 960;
constexpr float kPixel = kMapWidth / kTilePixelsW;
constexpr float kTileHeight = kTilePixelsH * kPixel;
// The path's middle line as drawn in the picture, from the top down (pixels, y down).
struct Cubic {
    Vec2 a, b, c, d;
};
// Each curve's d repeats the next one's a, and the outer ends run vertically into the straight
// stubs at x = 270. Keep both when editing, or the path tears or kinks.
constexpr Cubic kPath[] = {
    {{270, 30}, {270, 110}, {430, 150}, {410, 250}},
    {{410, 250}, {390, 350}, {150, 380}, {160, 500}},
    {{160, 500}, {170, 620}, {410, 640}, {400, 760}},
    {{400, 760}, {392, 850}, {270, 850}, {270, 930}},
};
// A target, not the exact gap: 6.2 / 0.5 = 12.4 rounds to 12 waypoints, so levels stand 6.0 apart.
constexpr float kLevelSpacing = 6.2f;     // along the path, world units
constexpr float kFirstLevelAt = 3.5f;     // from the map's bottom, along the path
constexpr float kWaypointSpacing = 0.5f;  // the marker's path
constexpr float kButtonScale = 1.7f;

// t = 0 gives a and t = 1 gives d. Halfway the weights are 1/8, 3/8, 3/8, 1/8, which puts the
// first curve at (347.5, 132.5).
Vec2 CubicAt(const Cubic& k, float t) {
    const float u = 1 - t;
    return k.a * (u * u * u) + k.b * (3 * u * u * t) + k.c * (3 * u * t * t) + k.d * (t * t * t);
}

// The path of one picture from its bottom edge to its top edge, densely, in world units
// relative to the picture's bottom centre.
std::vector<Vec2> TilePolyline() {
    // The curves are walked from last to first with t falling from 39/40 to 0; t = 1 is left out
    // because that point is already in the list, as the stub's end or the start of the curve
    // below.
    std::vector<Vec2> px{{270, 960}, {270, 930}};
    for (int s = static_cast<int>(std::size(kPath)) - 1; s >= 0; --s)
        for (int i = 39; i >= 0; --i) px.push_back(CubicAt(kPath[s], static_cast<float>(i) / 40));
    px.push_back({270, 0});
    // Flips y to grow upwards: pixel (270, 960) becomes (0, 0) and (270, 0) becomes (0,
    // kTileHeight).
    std::vector<Vec2> out;
    for (const Vec2 p : px)
        out.push_back({(p.x - kTilePixelsW / 2) * kPixel, (kTilePixelsH - p.y) * kPixel});
    return out;
}

// The canvas is scaled to 0.01, so size counts in hundredths of the parent's unit: {110, 80}
// covers 1.1 by 0.8, before the parent's own scale.
engine::Text& WorldLabel(World& w, GameObject& parent, const char* name, int fontSize, Vec2 size) {
    GameObject& label = w.CreateObject(name, &parent);
    label.transform().localPosition = {0, 0, -0.01f};
    label.transform().localScale = {0.01f, 0.01f, 1};
    auto& canvas = label.AddComponent<engine::Canvas>();
    canvas.renderMode = engine::Canvas::RenderMode::WorldSpace;
    canvas.sortingOrder = 7;
    AddRect(label, size);
    GameObject& text = w.CreateObject("Text", &label);
    text.AddComponent<engine::RectTransform>().Stretch();
    auto& t = AddLabel(text, fontSize, "", kButtonRim);
    t.color = Color::White();
    return t;
}

// The position and pivot must describe the same waypoint. Sorting orders stack the parts: button
// 5, lock 6, number and empty stars 7, stars 8, so the number is drawn over the lock.
GameObject& MakeLevelButton(World& w, GameObject& parent, int number, Vec3 at, int pivot) {
    GameObject& button = w.CreateObject("Level" + std::to_string(number), &parent);
    button.transform().localPosition = at;
    button.transform().localScale = {kButtonScale, kButtonScale, 1};
    AddSprite(button, "map_node", 5);
    auto& level = button.AddComponent<MapLevel>();
    level.Number = number;
    level.PathPivot = pivot;
    level.radius = 0.62f * kButtonScale;

    GameObject& lock = w.CreateObject("Lock", &button);
    AddSprite(lock, "map_node_locked", 6);
    level.Lock = &lock;
    level.levelNum = &WorldLabel(w, button, "Number", 52, {110, 80});

    GameObject& stars = w.CreateObject("Stars", &button);
    stars.transform().localPosition = {0, -0.78f, 0};
    level.StarsHoster = &stars;
    const Vec3 slots[3] = {{-0.46f, 0.06f, 0}, {0, -0.06f, 0}, {0.46f, 0.06f, 0}};
    GameObject* star[3];
    for (int i = 0; i < 3; ++i) {
        GameObject& slot = w.CreateObject("Slot" + std::to_string(i + 1), &stars);
        slot.transform().localPosition = slots[i];
        slot.transform().localScale = {0.36f, 0.36f, 1};
        AddSprite(slot, "star_empty", 7);
        // A child of its slot, so hiding the star leaves the empty one showing.
        star[i] = &w.CreateObject("Star" + std::to_string(i + 1), &slot);
        AddSprite(*star[i], "star", 8);
    }
    level.Star1 = star[0];
    level.Star2 = star[1];
    level.Star3 = star[2];
    return button;
}

// A counter box of the map's top bar: an icon, its number and what else the caller adds.
GameObject& TopBox(World& w, GameObject& bar, const char* name, const char* icon,
                   const char* counter, float x) {
    GameObject& box = w.CreateObject(name, &bar);
    auto& r = AddRect(box, {300, 120}, {x, -90});
    r.anchorMin = r.anchorMax = {0.5f, 1};
    GameObject& back = w.CreateObject("Back", &box);
    AddRect(back, {260, 84}, {30, 0});
    back.AddComponent<engine::Image>().sprite = "bar_back";
    back.GetComponent<engine::Image>()->raycastTarget = false;
    GameObject& pic = w.CreateObject("Icon", &box);
    AddRect(pic, {120, 120}, {-100, 0});
    pic.AddComponent<engine::Image>().sprite = icon;
    pic.GetComponent<engine::Image>()->raycastTarget = false;
    GameObject& count = w.CreateObject(counter, &box);
    AddRect(count, {180, 80}, {40, 0});
    AddLabel(count, 54, "", kButtonRim).color = Color::White();
    count.AddComponent<Counter_>();
    return box;
}

// Friends' avatars: a picture with the friend's name under it and the level on a badge,
// made from the template "Prefabs/FriendAvatar" under "Friends"; the player's own picture
// rides on the marker while signed in.
void BuildFriendsOnMap(World& w, GameObject& map, GameObject& marker) {
    w.CreateObject("Friends", &map).transform().localPosition = {0, 0, -0.2f};
    // The builder captures nothing and uses only the world it is handed, since it can run after
    // this function has returned.
    w.resources().RegisterTemplate("Prefabs/FriendAvatar", [](World& tw) -> GameObject& {
        GameObject& avatar = tw.CreateObject("FriendAvatar");
        auto& view = avatar.AddComponent<AvatarManager>();
        auto& who = avatar.AddComponent<FriendAvatar>();
        GameObject& picture = tw.CreateObject("Icon", &avatar);
        picture.transform().localScale = {1.1f, 1.1f, 1};
        view.icon = &AddSprite(picture, AvatarSprite(0), 10);
        who.image = view.icon;
        who.txtName = &WorldLabel(tw, avatar, "Name", 34, {240, 50});
        who.txtName->gameObject().transform().localPosition = {0, -0.85f, -0.01f};
        view.playerLevel = &WorldLabel(tw, avatar, "Level", 30, {70, 44});
        view.playerLevel->gameObject().transform().localPosition = {0.5f, 0.5f, -0.01f};
        return avatar;
    });
    GameObject& own = w.CreateObject("UserImage", &marker);
    own.transform().localPosition = {0, 2.1f, -0.03f};
    own.transform().localScale = {0.75f, 0.75f, 1};
    AddSprite(own, AvatarSprite(0), 10);
    own.SetActive(false);
    marker.AddComponent<LoadFriendAvatar>().userImageObj = &own;
}

void BuildMapScreen(World& w, GameObject& map, GameObject& camera, GameObject& profile,
                    MapCamera& mapCamera) {
    GameObject& canvas = MakeCanvas(w, "Canvas", &map, 1);
    GameObject& bar = w.CreateObject("TopBar", &canvas);
    bar.AddComponent<engine::RectTransform>().Stretch();

    GameObject& lives = TopBox(w, bar, "Lives", "icon_life", "Lifes", -370);
    // The heart's count sits on the heart; the countdown in the box.
    lives.transform()
        .Find("Lifes")
        ->gameObject()
        .GetComponent<engine::RectTransform>()
        ->anchoredPosition = {-100, 0};
    GameObject& timer = w.CreateObject("LifesTimer", &lives);
    AddRect(timer, {200, 80}, {50, 0});
    AddLabel(timer, 46, "Full", kButtonRim).color = Color::White();
    timer.AddComponent<LIFESAddCounter>();
    GameObject& more = w.CreateObject("BuyLives", &lives);
    AddRect(more, {76, 76}, {140, 0});
    more.AddComponent<engine::Image>().sprite = "icon_plus";
    auto& moreButton = more.AddComponent<engine::Button>();
    moreButton.onClickOperation = "OpenLifeShop";
    moreButton.onClickTarget = &profile;

    TopBox(w, bar, "GemsBox", "icon_gem", "Gems", 20);
    TopBox(w, bar, "TicketsBox", "icon_ticket", "Tickets", 380);

    GameObject& found = w.CreateObject("FoundTarget", &canvas);
    auto& fr = AddRect(found, {150, 150}, {-40, 60});
    fr.anchorMin = fr.anchorMax = fr.pivot = {1, 0};
    found.AddComponent<engine::Image>().sprite = "arrow_back";
    auto& foundButton = found.AddComponent<engine::Button>();
    foundButton.onClickOperation = "FoundTargetButtonClick";
    foundButton.onClickTarget = &camera;
    mapCamera.foundTarget = &found;
    found.SetActive(false);
    // The login and logout buttons; the online side wires them to its facade and shows
    // the pair that fits ("OnfirstLogin").
    for (const auto& [name, operation, label] :
         {std::tuple{"FacebookButton", "FB_LoginClick", "Sign In"},
          std::tuple{"FacebookLogoutButton", "FBLogOut", "Sign Out"}}) {
        // Both buttons take the same corner, so no more than one should be active at a time; both
        // start hidden.
        GameObject& b = w.CreateObject(name, &canvas);
        auto& r = AddRect(b, {300, 110}, {40, 60});
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        b.AddComponent<engine::Image>().sprite = "button";
        b.AddComponent<engine::Button>().onClickOperation = operation;
        GameObject& text = w.CreateObject("Text", &b);
        AddRect(text, {280, 90}, {0, 4});
        AddLabel(text, 46, label, kButtonRim).color = Color::White();
        b.SetActive(false);
    }
    // Without a global canvas the reward screens are left out silently; an inactive one is still
    // found.
    if (GameObject* global = w.FindIncludingInactive("CanvasGlobal"))
        BuildRewardScreens(w, *global, canvas, profile);
}

}  // namespace

// Waypoint i lies i * spacing along the path from the bottom. tiles must be at least 1, as the
// first point is read without a check, and spacing above 0, or the stepping loop would not end. A
// rest shorter than spacing gets no waypoint, so the list can stop short of the top edge.
std::vector<Vec3> MapPathWaypoints(int tiles, float spacing) {
    // Every world's map asks for the same path: the last one worked out is kept per thread.
    struct Kept {
        int tiles = -1;
        float spacing = 0;
        std::vector<Vec3> path;
    };
    thread_local Kept kept;
    // Only one result is kept, so a call with other arguments replaces it. Callers get a copy and
    // may change it freely.
    if (kept.tiles == tiles && kept.spacing == spacing) return kept.path;
    std::vector<Vec2> dense;
    const std::vector<Vec2> tile = TilePolyline();
    // From the second picture on, the first point is skipped: it falls on the last point of the
    // picture below.
    for (int t = 0; t < tiles; ++t)
        for (std::size_t i = t == 0 ? 0 : 1; i < tile.size(); ++i)
            dense.push_back({tile[i].x, tile[i].y + kTileHeight * static_cast<float>(t)});
    // Even steps along the path.
    std::vector<Vec3> out{{dense.front().x, dense.front().y, 0}};
    // Distance since the last waypoint, below spacing whenever a new segment starts. With spacing
    // 0.5, carried 0.3 and a segment of 0.4, step is 0.2: a waypoint lands halfway, and the
    // remaining 0.2 becomes the new carried. A segment of zero length never enters the loop, so
    // left is not zero in the division.
    float carried = 0;
    for (std::size_t i = 1; i < dense.size(); ++i) {
        Vec2 from = dense[i - 1];
        const Vec2 to = dense[i];
        float left = engine::Distance(from, to);
        while (carried + left >= spacing) {
            const float step = spacing - carried;
            from = from + (to - from) * (step / left);
            left -= step;
            carried = 0;
            out.push_back({from.x, from.y, 0});
        }
        carried += left;
    }
    kept = {tiles, spacing, out};
    return out;
}

// Probes Levels/1, Levels/2 and so on until the lookup hands back the path itself, taken as not
// registered. Numbers must run without gaps: with 1, 2 and 4 the result is 2.
int CountLevels(World& world) {
    int n = 0;
    while (true) {
        const std::string path = "Levels/" + std::to_string(n + 1);
        if (world.resources().TextSource(path) == path) return n;
        ++n;
    }
}

void BuildMapScene(World& w, GameObject& map, GameObject& camera, GameObject& profile) {
    // With no level registered the map is still built as if there were one.
    const int levels = std::max(1, CountLevels(w));
    // Ten levels ask for 3.5 + 62 + 6 = 71.5 units, the last 6 being room above the top level.
    const float pathNeeded = kFirstLevelAt + kLevelSpacing * static_cast<float>(levels) + 6;
    // The path is longer than the picture is tall; about 1.45 times.
    const int tiles = std::max(1, static_cast<int>(std::ceil(pathNeeded / (kTileHeight * 1.45f))));

    for (int t = 0; t < tiles; ++t) {
        GameObject& back = w.CreateObject("Backdrop" + std::to_string(t + 1), &map);
        // The map's origin is the bottom centre of the first picture, the same point the path
        // starts from.
        back.transform().localPosition = {0, kTileHeight * (static_cast<float>(t) + 0.5f), 40};
        auto& sprite = AddSprite(back, "background_map", 0);
        sprite.sortingLayer = -1;
        sprite.size = {kMapWidth, kTileHeight};
    }

    const std::vector<Vec3> waypoints = MapPathWaypoints(tiles, kWaypointSpacing);
    GameObject& holder = w.CreateObject("Levels", &map);
    const int perLevel = static_cast<int>(std::lround(kLevelSpacing / kWaypointSpacing));
    const int first = static_cast<int>(std::lround(kFirstLevelAt / kWaypointSpacing));
    for (int i = 0; i < levels; ++i) {
        // Level 3 stands at waypoint 7 + 12 * 2 = 31. The cap keeps the index inside the list;
        // levels past the path's end would share the last waypoint.
        const int pivot = std::min(first + perLevel * i, static_cast<int>(waypoints.size()) - 1);
        MakeLevelButton(w, holder, i + 1, waypoints[static_cast<std::size_t>(pivot)], pivot);
    }
    holder.AddComponent<GameTotalLevels>();

    GameObject& marker = w.CreateObject("Character", &map);
    auto& mover = marker.AddComponent<WaypointsMover>();
    // The same list that the buttons' PathPivot values index, so marker and buttons stay aligned.
    mover.Path.Waypoints = waypoints;
    mover.Path.IsCurved = true;
    GameObject& pin = w.CreateObject("Pin", &marker);
    pin.transform().localPosition = {0, 1.55f, -0.02f};
    pin.transform().localScale = {1.5f, 1.5f, 1};
    AddSprite(pin, "map_marker", 9);
    BuildFriendsOnMap(w, map, marker);

    // Must come before BuildMapScreen, which stores the hidden FoundTarget button in it.
    auto& mapCamera = camera.AddComponent<MapCamera>();
    mapCamera.Bounds = {{-kMapWidth / 2, 0},
                        {kMapWidth / 2, kTileHeight * static_cast<float>(tiles)}};

    auto& levelsMap = map.AddComponent<LevelsMap>();
    levelsMap.levelsRoot = &holder;
    levelsMap.WaypointsMover = &mover;
    levelsMap.MapCamera = &mapCamera;
    map.AddComponent<GUIEvents>();
    BuildMapScreen(w, map, camera, profile, mapCamera);
}

}  // namespace bloom
