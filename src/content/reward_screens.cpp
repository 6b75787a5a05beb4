/*
 * Builds three popups on the global canvas, then puts the chest, wheel and daily buttons and the
 * offer label on the map canvas. Each builder gets a hidden popup from MakePopup and lays its
 * parts out on the card that CardOf returns; the chest and wheel builders also hand the parts that
 * change to components on the popup itself. Popup buttons send a named operation to their popup,
 * while map buttons run listeners. GUIEvents is looked up once, so it must exist before
 * BuildRewardScreens runs.
 */
#include "content/reward_screens.h"

#include <cmath>
#include <string>

#include "content/ui_kit.h"
#include "frontend/gui_events.h"
#include "profile/init_script.h"
#include "profile/reward_panels.h"
#include "profile/reward_tables.h"

namespace bloom {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::World;

// The pointer is off unless asked for, so a picture lying over a button, such as a tick, lets the
// tap through.
engine::Image& AddImage(GameObject& obj, const char* sprite, bool takesPointer = false) {
    auto& image = obj.AddComponent<engine::Image>();
    image.sprite = sprite;
    image.raycastTarget = takesPointer;
    return image;
}

GameObject& Picture(World& w, GameObject& parent, const char* name, const char* sprite, Vec2 size,
                    Vec2 at) {
    GameObject& obj = w.CreateObject(name, &parent);
    AddRect(obj, size, at);
    AddImage(obj, sprite);
    return obj;
}

// Calls inside this unnamed namespace find this function before the one with the same signature in
// ui_kit; a call from outside it would be ambiguous, so its callers belong in here.
void AddCloseButton(World& w, GameObject& popup) {
    GameObject& close = w.CreateObject("Close", &CardOf(popup));
    auto& rect = AddRect(close, {110, 110}, {-20, -20});
    rect.anchorMin = rect.anchorMax = rect.pivot = {1, 1};
    AddImage(close, "icon_close", true);
    auto& button = close.AddComponent<engine::Button>();
    button.onClickOperation = "CloseMenu";
    button.onClickTarget = &popup;
}

// A round picture button on the map that runs `onClick`.
GameObject& MapButton(World& w, GameObject& canvas, const char* name, const char* sprite,
                      const char* caption, Vec2 at) {
    GameObject& b = w.CreateObject(name, &canvas);
    auto& r = AddRect(b, {170, 170}, at);
    r.anchorMin = r.anchorMax = r.pivot = {0, 0};
    AddImage(b, sprite, true);
    b.AddComponent<engine::Button>();
    GameObject& label = w.CreateObject("Caption", &b);
    AddRect(label, {220, 60}, {0, -95});
    AddLabel(label, 40, caption, kButtonRim).color = Color::White();
    return b;
}

// Boosts with a count of zero or less are left out: 20 gems with boost counts 2 and 0 read as "20
// gems, 2 " and the first boost's name.
std::string ChestText(const ChestReward& chest) {
    std::string text = std::to_string(chest.gems) + (chest.gems == 1 ? " gem" : " gems");
    for (const BoostPrize& b : chest.boosts)
        if (b.count > 0) text += ", " + std::to_string(b.count) + " " + ToString(b.type);
    return text;
}

void BuildChestPanel(World& w, GameObject& global) {
    GameObject& panel = MakePopup(w, global, "LevelReward", 1320, "Star chests");
    GameObject& card = CardOf(panel);
    auto& reward = panel.AddComponent<LevelReward>();
    reward.levelCount = MakeBody(w, card, "LevelCount", "", {400, 70}, {-150, 450}, 50)
                            .GetComponent<engine::Text>();
    Picture(w, card, "Star", "star", {80, 80}, {110, 450});
    reward.StarCount =
        MakeBody(w, card, "StarCount", "", {220, 70}, {250, 450}, 50).GetComponent<engine::Text>();
    for (int k = 1; k <= 4; ++k) {
        const float y = 300 - 195.0f * static_cast<float>(k - 1);
        const auto i = static_cast<std::size_t>(k - 1);
        GameObject& row = w.CreateObject("Chest" + std::to_string(k), &card);
        AddRect(row, {760, 170}, {0, y});
        Picture(w, row, "Icon", "chest", {140, 140}, {-300, 0});
        const std::string stars = std::to_string(kChests[i].stars) + " stars";
        MakeBody(w, row, "Stars", stars.c_str(), {300, 60}, {-70, 30}, 40);
        const std::string content = ChestText(kChests[i]);
        MakeBody(w, row, "Content", content.c_str(), {340, 60}, {-50, -30}, 34);
        // The button, the tick and the lock share one spot and all start active. Nothing here
        // picks which one shows; LevelReward holds all three under the same index.
        GameObject& collect =
            MakeButton(w, row, "Collect", panel, "CollectButton", {240, 0}, "Collect");
        // At the usual width of 400 the button would reach 440 from the row's middle, past the
        // row's edge at 380; a width of 260 ends it at 370.
        collect.GetComponent<engine::RectTransform>()->sizeDelta = {260, 110};
        collect.transform().Find("Text")->gameObject().GetComponent<engine::Text>()->fontSize = 44;
        // The argument is the chest's number counted from 1, while the arrays count from 0: chest
        // 1 is at index 0.
        collect.GetComponent<engine::Button>()->onClickArgs = {std::to_string(k)};
        reward.collectBtn[i] = &collect;
        reward.tickMark[i] = &Picture(w, row, "Tick", "tick", {110, 110}, {240, 0});
        reward.collectBlcokBtn[i] =
            &Picture(w, row, "Locked", "map_node_locked", {110, 110}, {240, 0});
    }
    AddCloseButton(w, panel);
}

void BuildPrizeWheel(World& w, GameObject& global) {
    GameObject& panel = MakePopup(w, global, "PrizeWheel", 1400, "Prize wheel");
    GameObject& card = CardOf(panel);
    auto& wheel = panel.AddComponent<PrizeWheel>();
    auto& rewards = panel.AddComponent<Example_3Rewards>();
    wheel.rewards = &rewards;
    rewards.Game = &wheel;

    GameObject& disc = Picture(w, card, "Wheel", "prize_wheel", {640, 640}, {0, 180});
    // Slot i sits 45 degrees further clockwise than slot i - 1, slot 0 at the top.
    for (int i = 0; i < 8; ++i) {
        // Counting down from 90 degrees turns clockwise: slot 0 lands at (0, 205), slot 2 at (205,
        // 0) and slot 4 at (0, -205).
        const float a = 3.14159265f / 2 - 3.14159265f / 4 * static_cast<float>(i);
        const Vec2 at{205 * std::cos(a), 205 * std::sin(a)};
        GameObject& slot = Picture(w, disc, ("Slot" + std::to_string(i)).c_str(),
                                   kWheelSlots[i].icon, {110, 110}, at);
        wheel.slots[static_cast<std::size_t>(i)] = &slot;
    }
    GameObject& selector = Picture(w, disc, "Selector", "bomb_selection", {160, 160}, {0, 205});
    wheel.selector = &selector;
    // A child of the card, so turning the disc would not move it. The disc's top edge is at 180 +
    // 320 = 500, and the pointer, centred at 530, dips 25 units into it.
    Picture(w, card, "Pointer", "wheel_pointer", {110, 110}, {0, 530});

    GameObject& result = MakeBody(w, card, "Result", "One ticket a spin", {700, 80}, {0, -200}, 48);
    rewards.resultText = result.GetComponent<engine::Text>();
    rewards.icon = &AddImage(Picture(w, card, "PrizeIcon", "icon_ticket", {90, 90}, {-330, -200}),
                             "icon_ticket");
    MakeButton(w, card, "Spin", panel, "Spin", {-200, -370}, "Spin");
    GameObject& claim = MakeButton(w, card, "Claim", panel, "OnClaimBtn", {200, -370}, "Claim");
    rewards.claimButton = &claim;
    claim.SetActive(false);
    GameObject& buy = MakeButton(w, card, "BuyTickets", panel, "BuyTickets", {0, -550}, "5 for 10");
    // The amount sent is this string, while the caption "5 for 10" is fixed text, so a change to
    // one needs the other changed too.
    buy.GetComponent<engine::Button>()->onClickArgs = {"5"};
    Picture(w, buy, "Gem", "icon_gem", {70, 70}, {-150, 6});
    AddCloseButton(w, panel);
}

void BuildRatePopup(World& w, GameObject& global) {
    GameObject& rate = MakePopup(w, global, "Rate", 820, "Enjoying it?");
    rate.AddComponent<UIRatePopup>();
    for (int i = 0; i < 5; ++i)
        Picture(w, CardOf(rate), ("Star" + std::to_string(i + 1)).c_str(), "star", {100, 100},
                {-240.0f + 120.0f * static_cast<float>(i), 150});
    MakeBody(w, CardOf(rate), "Info", "Give Bloomchain a rating in the store", {680, 160},
             {0, -20});
    MakeButton(w, CardOf(rate), "RateButton", rate, "Rate", {0, -250}, "Rate");
    AddCloseButton(w, rate);
}

}  // namespace

void BuildRewardScreens(World& w, GameObject& global, GameObject& mapCanvas, GameObject&) {
    BuildChestPanel(w, global);
    BuildPrizeWheel(w, global);
    BuildRatePopup(w, global);

    engine::World* world = &w;
    // The Ref reads null if no such object was found or it has since gone, and the listeners then
    // do nothing.
    engine::Ref<GUIEvents> events = w.FindObjectOfType<GUIEvents>(true);
    GameObject& chest = MapButton(w, mapCanvas, "ChestButton", "chest", "Chests", {30, 700});
    // The level is read at the tap, not when the map is built, so progress made in between counts.
    // The listener keeps a plain pointer to the world, which must outlive the button.
    chest.GetComponent<engine::Button>()->AddListener([world, events] {
        // The block of the level the marker stands on.
        const int level = std::max(1, world->store().GetInt(keys::kCurrentUnlockedLevel));
        // Rounds the level up to the end of its block: were kChestBlock 10, levels 1 to 10 would
        // give 10 and level 11 would give 20. The floor of 1 keeps a stored 0 from giving 0.
        if (events) events->OpenChestBox(kChestBlock * ((level + kChestBlock - 1) / kChestBlock));
    });
    GameObject& spin = MapButton(w, mapCanvas, "WheelButton", "prize_wheel", "Spin", {30, 460});
    spin.GetComponent<engine::Button>()->AddListener([events] {
        if (events) events->SpinWheel();
    });
    GameObject& daily = MapButton(w, mapCanvas, "DailyGift", "icon_ticket", "Daily", {30, 220});
    // The component sits on the button's own object, so the reference the listener captures lasts
    // as long as the button.
    auto& mission = daily.AddComponent<DailyMissionScript>();
    daily.GetComponent<engine::Button>()->AddListener(
        [&mission] { mission.DailyChallegeUpdate(); });

    GameObject& offer = w.CreateObject("OfferTimer", &mapCanvas);
    auto& r = AddRect(offer, {560, 70}, {0, -200});
    r.anchorMin = r.anchorMax = {0.5f, 1};
    AddLabel(offer, 46, "", kRibbonRim).color = Color::White();
    offer.AddComponent<OfferTimer>();
}

}  // namespace bloom
