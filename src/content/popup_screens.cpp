/*
 * Builds the dialogs and map buttons around the match: the chain lesson's overlay, the two
 * level-end popups, and the settings, friends, connection and promotion popups of the map. Popups
 * are children of the global canvas, while the buttons that open them stand on the map's canvas.
 * Some buttons name an operation and the object that runs it; others carry a listener that finds
 * its popup by name when tapped. The popups' object names therefore tie the builders and the
 * listeners together and must be changed in both.
 */
#include "content/popup_screens.h"

#include <string>

#include "content/online_screens.h"
#include "content/ui_kit.h"
#include "engine/ui.h"
#include "frontend/gui_events.h"
#include "profile/init_script.h"
#include "rules/counter.h"
#include "rules/global_canvas.h"
#include "rules/object_names.h"
#include "rules/tutorial_manager.h"

namespace bloom {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::World;

namespace {

// The page of our next game, opened by the promotion card.
constexpr const char* kPromotedGameLink =
    "https://play.google.com/store/apps/details?id=com.bloomchain.seasons";

// A picture stretched to exactly `size`, whatever its own proportions.
GameObject& Picture(World& w, GameObject& parent, const char* name, const char* sprite, Vec2 size,
                    Vec2 at) {
    return MakeImage(w, parent, name, sprite, size, at, /*keepAspect=*/false);
}

GameObject* GlobalPopup(World& w, const char* name) {
    return GlobalChild(w, name);
}

// A round picture button on the map's right edge, `y` below the top.
engine::Button& RightMapButton(World& w, GameObject& canvas, const char* name, const char* sprite,
                               const char* caption, float y) {
    GameObject& b = w.CreateObject(name, &canvas);
    auto& r = AddRect(b, {150, 150}, {-30, y});
    // Anchor and pivot are the top right corner, so -30 is the gap to the screen's edge and a
    // negative `y` counts down from the top.
    r.anchorMin = r.anchorMax = r.pivot = {1, 1};
    b.AddComponent<engine::Image>().sprite = "button_round";
    Picture(w, b, "Icon", sprite, {104, 104}, {});
    GameObject& label = w.CreateObject("Caption", &b);
    // The caption reaches 50 below the button. The map's buttons are 230 apart and 150 high, which
    // leaves 30 between a caption and the next button.
    AddRect(label, {240, 60}, {0, -95});
    AddLabel(label, 40, caption, kButtonRim).color = Color::White();
    return b.AddComponent<engine::Button>();
}

// A round button with its icon and a crossing-out picture on top. That picture is named by `off`
// and starts hidden, so the switch looks turned on until it is shown.
void AddSwitch(World& w, GameObject& card, const char* name, const char* icon, const char* off,
               const char* operation, GameObject& popup, float x, float y) {
    GameObject& b = w.CreateObject(name, &card);
    AddRect(b, {150, 150}, {x, y});
    b.AddComponent<engine::Image>().sprite = "button_round";
    auto& button = b.AddComponent<engine::Button>();
    button.onClickOperation = operation;
    button.onClickTarget = &popup;
    Picture(w, b, "Icon", icon, {110, 110}, {});
    Picture(w, b, off, "icon_off", {130, 130}, {}).SetActive(false);
}

/// Covers the main camera's view, whatever its zoom and the screen's shape.
class CoverView : public engine::Component {
  protected:
    // Follows the camera after it has moved in this frame. Without a main camera or a sprite it
    // keeps its last size and place.
    void LateUpdate() override {
        engine::Camera* camera = engine::Camera::main(world());
        auto* sprite = GetComponent<engine::SpriteRenderer>();
        if (!camera || !sprite) return;
        const float height = 2 * camera->orthographicSize;
        // One unit is added on each side so that no edge shows. With a half height of 5 and an
        // aspect of 0.5 the view is 5 by 10 and the sprite 7 by 12.
        sprite->size = {height * camera->aspect() + 2, height + 2};
        const engine::Vec3 at = camera->transform().position();
        transform().SetPosition({at.x, at.y, 0});
    }
};

}  // namespace

// The manager sits on the parent, which stays active, and the overlay is a child that starts
// switched off. The manager can so switch on the dimming and the hand together through one
// pointer.
void BuildChainLesson(World& w) {
    GameObject& lesson = w.CreateObject("TutorialManager");
    auto& manager = lesson.AddComponent<TutorialManager>();
    GameObject& overlay = w.CreateObject("Overlay", &lesson);
    // Above the board's cells (0) and pieces (2), below the taught ones (4 and 6).
    auto& dim = AddSprite(overlay, "cell_light", 3);
    dim.color = Color{0.02f, 0.05f, 0.02f, 0.62f};
    overlay.AddComponent<CoverView>();
    GameObject& hand = w.CreateObject("Hand", &overlay);
    // Order 9 keeps the hand above the dimming and the taught pieces.
    AddSprite(hand, "hint_hand", 9).size = {1.6f, 1.6f};
    hand.AddComponent<HandTutorial>().tutorialManager = &manager;
    manager.tutorial = &overlay;
    overlay.SetActive(false);
}

// Builds both outcomes of a level. The reason is left empty and the score at 0, to be filled in
// when a popup is used.
void BuildLevelEndPopups(World& w, GameObject& global) {
    // Why the level was lost, the gems the player holds; the keep-playing offer with its
    // price joins this card between them (rules scene).
    GameObject& failed = MakePopup(w, global, names::kMenuFailed, 1060, "Level failed");
    MakeBody(w, CardOf(failed), "Reason", "", {720, 80}, {0, 300}, 58);
    GameObject& balance = w.CreateObject("Balance", &CardOf(failed));
    AddRect(balance, {600, 80}, {0, -60});
    // Right-aligned before the gem, with the number left-aligned after it, so the row stays
    // together however many digits the number has.
    MakeBody(w, balance, "Caption", "You have", {260, 80}, {-120, 0}, 44)
        .GetComponent<engine::Text>()
        ->alignment = engine::TextAnchor::MiddleRight;
    GameObject& gem = w.CreateObject("Gem", &balance);
    AddRect(gem, {70, 70}, {45, 0});
    gem.AddComponent<engine::Image>().sprite = "icon_gem";
    GameObject& gems = MakeBody(w, balance, "Gems", "", {160, 80}, {170, 0}, 52);
    gems.GetComponent<engine::Text>()->alignment = engine::TextAnchor::MiddleLeft;
    gems.AddComponent<Counter_>();
    MakeButton(w, CardOf(failed), "Again", failed, "Again", {0, -200}, "Retry");
    MakeButton(w, CardOf(failed), "Play", failed, "Play", {0, -370}, "Map");

    // The stars earned light up one by one and the score counts up.
    GameObject& complete = MakePopup(w, global, names::kMenuComplete, 900, "Well done!");
    // The middle star is larger and 40 higher than its neighbours. The three arrays are read with
    // the same index and must keep the same length.
    constexpr float kStarX[] = {-210, 0, 210};
    constexpr float kStarY[] = {200, 240, 200};
    constexpr float kStarSize[] = {170, 210, 170};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Star" + std::to_string(i + 1);
        GameObject& slot = w.CreateObject(name, &CardOf(complete));
        AddRect(slot, {kStarSize[i], kStarSize[i]}, {kStarX[i], kStarY[i]});
        slot.AddComponent<engine::Image>().sprite = "star_empty";
        // The lit star is a child that fills its empty slot, so hiding it shows the empty one. The
        // slots are "Star1" to "Star3"; the child is "Star" in each.
        GameObject& star = w.CreateObject("Star", &slot);
        star.AddComponent<engine::RectTransform>().Stretch();
        star.AddComponent<engine::Image>().sprite = "star";
    }
    MakeBody(w, CardOf(complete), "ScoreCaption", "Score", {600, 70}, {0, 40});
    MakeBody(w, CardOf(complete), "Score", "0", {600, 110}, {0, -50}, 90);
    MakeButton(w, CardOf(complete), "Next", complete, "NextLevel", {0, -280}, "Next");
}

// Puts the two switches side by side, 110 to either side of the card's centre. The popup receives
// their operations, so it needs a component that knows them.
void AddSoundSwitches(World& w, GameObject& popup, float y) {
    GameObject& card = CardOf(popup);
    AddSwitch(w, card, "Sound", "icon_sound", "SoundOff", "SoundOff", popup, -110, y);
    AddSwitch(w, card, "Music", "icon_music", "MusicOff", "MusicOff", popup, 110, y);
}

// Needs a GUIEvents object in the world, because the result of the search below is used without a
// check. The level-start dialog may be absent; it then simply gets no leaderboard. If it is
// wanted, it must be under the global canvas before this runs.
void BuildMapPopups(World& w, GameObject& global, GameObject& mapCanvas) {
    // Room under the captions for the front end's less-motion switch (AddMotionSwitch).
    GameObject& settings = MakePopup(w, global, "Settings", 1000, "Settings");
    AddSoundSwitches(w, settings, 80);
    MakeBody(w, CardOf(settings), "SoundCaption", "Sound", {200, 60}, {-110, -40}, 40);
    MakeBody(w, CardOf(settings), "MusicCaption", "Music", {200, 60}, {110, -40}, 40);
    MakeButton(w, CardOf(settings), "Done", settings, "CloseMenu", {0, -370}, "Done");

    // The friends: the invite panel, or what it is for while signed out.
    GameObject& invite = MakePopup(w, global, "InvitePannel", 1240, "Friends");
    BuildInvitePanel(w, invite);
    AddCloseButton(w, invite);
    // The level-start dialog's leaderboard (the dialog itself comes with the level screens).
    if (engine::Transform* menuPlay = global.transform().Find(names::kMenuPlay))
        BuildLevelLeaderboard(w, menuPlay->gameObject());

    GameObject& offline = MakePopup(w, global, "NoNetwork", 720, "No connection");
    MakeBody(w, CardOf(offline), "Info",
             "This needs the internet. Check your connection and try again.", {680, 200}, {0, 60});
    MakeButton(w, CardOf(offline), "Ok", offline, "CloseMenu", {0, -200}, "OK");

    // Our own promotion: the next garden of the game.
    GameObject& promo = MakePopup(w, global, "CrossPromotion", 1000, "New garden");
    const char* pieces[] = {"piece_0", "piece_3", "piece_1", "piece_4", "piece_2"};
    // Five pieces in a shallow zigzag: x runs from -260 to 260 in steps of 130, and y alternates
    // between 250 and 290.
    for (int i = 0; i < 5; ++i)
        Picture(w, CardOf(promo), "Piece", pieces[i], {120, 120},
                {-260.0f + 130.0f * static_cast<float>(i), i % 2 == 0 ? 250.0f : 290.0f});
    Picture(w, CardOf(promo), "Flower", "flower", {180, 180}, {0, 100});
    MakeBody(w, CardOf(promo), "Info",
             "Bloomchain Seasons: a garden for every time of the year. Free to play.", {680, 160},
             {0, -60});
    GameObject& open =
        MakeButton(w, CardOf(promo), "Open", promo, "CloseMenu", {0, -300}, "Have a look");
    // Added to the button's own operation, so one tap closes the card and opens the page. The
    // listener holds a reference to the world, which must outlive the button.
    open.GetComponent<engine::Button>()->AddListener(
        [&w] { w.device().OpenLink(kPromotedGameLink); });
    AddCloseButton(w, promo);

    // The map's buttons: the settings toggle, friends (a panel of its own when offline),
    // the promotion and a video paying gems.
    GameObject& events = w.FindObjectOfType<GUIEvents>(true)->gameObject();
    engine::Button& settingsButton =
        RightMapButton(w, mapCanvas, "SettingsButton", "icon_settings", "Settings", -190);
    settingsButton.onClickOperation = "Settings";
    settingsButton.onClickTarget = &events;
    // The operation takes the popup's name as its argument.
    settingsButton.onClickArgs = {names::kSettings};
    RightMapButton(w, mapCanvas, "FriendsButton", "icon_life", "Friends", -420).AddListener([&w] {
        w.audio().PlayOneShot("click");
        // The connection is checked at each tap, so the same button can open a different panel
        // next time. A panel that is not found is skipped.
        if (GameObject* panel =
                GlobalPopup(w, w.device().IsOnline() ? "InvitePannel" : "NoNetwork"))
            panel->SetActive(true);
        InitScript::mapScrolling = false;
    });
    RightMapButton(w, mapCanvas, "MoreGames", "flower", "New garden", -650).AddListener([&w] {
        w.audio().PlayOneShot("click");
        if (GameObject* panel = GlobalPopup(w, "CrossPromotion")) panel->SetActive(true);
    });
    // Lowest of the four buttons. Its operation has no argument.
    engine::Button& gems = RightMapButton(w, mapCanvas, "FreeGems", "icon_video", "Gems", -880);
    gems.onClickOperation = "FreeReward";
    gems.onClickTarget = &events;
}

}  // namespace bloom
