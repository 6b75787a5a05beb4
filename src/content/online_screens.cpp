/*
 * Assembles three pieces of user interface from rectangles, pictures, labels and buttons, and
 * hands the components that drive them pointers to the parts they need. Buttons carry the name of
 * an operation and the object that receives it, so the rules stay out of the layout. Parts that
 * belong to one state only, such as the busy indicator or either kind of leaderboard, are built
 * once and switched off until they are wanted. Two small components work every frame: one animates
 * the busy picture, the other places the scroll handle.
 */
#include "content/online_screens.h"

#include <cmath>
#include <tuple>

#include "content/ui_kit.h"
#include "online/friends_on_map.h"
#include "online/invite_panel.h"
#include "online/leaderboard.h"
#include "online/ui_settings_map.h"

namespace bloom {

namespace {

using engine::Color;
using engine::GameObject;
using engine::World;

// Makes one input box: a background that is also a button, with two labels of the same size on top
// of each other. The input component gets pointers to both, one for the typed text and one for the
// paler hint.
void MakeField(World& w, GameObject& card, const char* name, const char* hint, engine::Vec2 at,
               bool password) {
    GameObject& field = w.CreateObject(name, &card);
    AddRect(field, {640, 110}, at);
    field.AddComponent<engine::Image>().sprite = "bar_back";
    field.AddComponent<engine::Button>();
    auto& input = field.AddComponent<engine::InputField>();
    input.password = password;
    // A password may have 128 characters, a player name 20.
    input.characterLimit = password ? 128 : 20;
    GameObject& text = w.CreateObject("Text", &field);
    AddRect(text, {580, 90});
    auto& shown = AddLabel(text, 48, "", Color{0, 0, 0, 0});
    shown.color = Color::White();
    shown.alignment = engine::TextAnchor::MiddleLeft;
    input.textComponent = &shown;
    GameObject& placeholder = w.CreateObject("Placeholder", &field);
    AddRect(placeholder, {580, 90});
    auto& hintText = AddLabel(placeholder, 44, hint, Color{0, 0, 0, 0});
    hintText.color = Color{1, 1, 1, 0.6f};
    hintText.alignment = engine::TextAnchor::MiddleLeft;
    input.placeholder = &hintText;
}

// The arrow stands 150 below the card's centre, the height of the avatar in the sign-in dialog. A
// caller with another layout moves it afterwards through the returned object. A tap runs
// `operation` on `popup`, which need not be a popup: the invite panel passes itself.
GameObject& MakeArrow(World& w, GameObject& card, GameObject& popup, const char* name,
                      const char* operation, float x, const char* label) {
    GameObject& arrow = w.CreateObject(name, &card);
    AddRect(arrow, {110, 110}, {x, -150});
    arrow.AddComponent<engine::Image>().sprite = "button";
    auto& button = arrow.AddComponent<engine::Button>();
    button.onClickOperation = operation;
    button.onClickTarget = &popup;
    GameObject& text = w.CreateObject("Text", &arrow);
    AddRect(text, {100, 100});
    AddLabel(text, 58, label, kButtonRim).color = Color::White();
    return arrow;
}

/// Its picture swells and shrinks while the list loads (the busy indicator).
class Pulse : public engine::Component {
  protected:
    void Update() override {
        // The scale swings between 0.70 and 1.00, about once a second (2π / 6 = 1.05 s). Unscaled
        // time keeps it moving while the game's own time is slowed or stopped.
        const float s =
            0.85f + 0.15f * std::sin(6.0f * static_cast<float>(world().clock().unscaledTime));
        transform().localScale = {s, s, 1};
    }
};

/// A handle on the list's right edge that follows how far the list is scrolled.
class ScrollHandle : public engine::Component {
  public:
    // Set by the builder; until then the handle stays where it is.
    engine::Ref<engine::ScrollRect> list;

  protected:
    // Runs late in the frame so that the handle follows the scrolling done in the updates before
    // it.
    void LateUpdate() override {
        auto* rect = GetComponent<engine::RectTransform>();
        auto* track = transform().parent();
        auto* trackRect =
            track ? track->gameObject().GetComponent<engine::RectTransform>() : nullptr;
        if (!list || !rect || !trackRect) return;
        // The distance the handle can travel inside its track. With a track of 560 and a handle of
        // 120 that is 440, so position 1 (top) gives y = 220, 0.5 gives 0 and 0 (bottom) gives
        // -220.
        const float room = trackRect->sizeDelta.y - rect->sizeDelta.y;
        rect->anchoredPosition.y = room * (list->verticalNormalizedPosition() - 0.5f);
    }
};

}  // namespace

// The operations named on the buttons all go to the popup itself, so the component that handles
// them has to sit there. The message line starts empty, and the avatar starts with picture 0.
void BuildSignInScreen(World& w, GameObject& global) {
    GameObject& popup = MakePopup(w, global, "SignIn", 1000, "Sign In");
    GameObject& card = CardOf(popup);
    MakeBody(w, card, "Message", "", {720, 90}, {0, 290}, 40);
    MakeField(w, card, "Name", "player name", {0, 170}, false);
    MakeField(w, card, "Password", "password", {0, 30}, true);
    GameObject& avatar = w.CreateObject("Avatar", &card);
    AddRect(avatar, {150, 150}, {0, -150});
    avatar.AddComponent<engine::Image>().sprite = AvatarSprite(0);
    MakeArrow(w, card, popup, "PreviousAvatar", "PreviousAvatar", -170, "<");
    MakeArrow(w, card, popup, "NextAvatar", "NextAvatar", 170, ">");
    MakeButton(w, card, "SignInButton", popup, "SignIn", {-210, -360}, "Sign In");
    MakeButton(w, card, "SignUpButton", popup, "SignUp", {210, -360}, "Sign Up");
    GameObject& close = w.CreateObject("Close", &card);
    auto& rect = AddRect(close, {110, 110}, {-20, -20});
    // Anchor and pivot both sit in the card's top right corner, so the offset of -20, -20 is the
    // gap between the two corners.
    rect.anchorMin = rect.anchorMax = rect.pivot = {1, 1};
    close.AddComponent<engine::Image>().sprite = "icon_close";
    auto& button = close.AddComponent<engine::Button>();
    button.onClickOperation = "Cancel";
    button.onClickTarget = &popup;
}

// Fills a popup that already has its card. The panel object carries the manager, which receives a
// pointer to each part it has to fill, show or hide; a new part it must control needs the same
// hand-over here.
void BuildInvitePanel(World& w, GameObject& popup) {
    GameObject& card = CardOf(popup);
    GameObject& panel = w.CreateObject("FBInviteFriends", &card);
    panel.AddComponent<engine::RectTransform>().Stretch();
    auto& invites = panel.AddComponent<FBManager>();

    // Signed in: the player's own picture, which friends see.
    GameObject& you = w.CreateObject("You", &panel);
    AddRect(you, {760, 150}, {0, 430});
    MakeBody(w, you, "Caption", "Your picture", {300, 80}, {-220, 0}, 44);
    GameObject& picture = w.CreateObject("Avatar", &you);
    AddRect(picture, {130, 130}, {130, 0});
    auto& pictureImage = picture.AddComponent<engine::Image>();
    pictureImage.sprite = AvatarSprite(0);
    pictureImage.preserveAspect = true;
    // MakeArrow sets the height for the sign-in dialog, so both arrows are moved to the middle of
    // this row. The picture covers x from 65 to 195 and the arrows, 110 wide at 0 and 260, leave
    // 10 free on either side. Here the name of each arrow is also its operation.
    for (auto [name, x, label] :
         {std::tuple{"PreviousAvatar", 0.0f, "<"}, std::tuple{"NextAvatar", 260.0f, ">"}})
        MakeArrow(w, you, panel, name, name, x, label)
            .GetComponent<engine::RectTransform>()
            ->anchoredPosition = {x, 0};
    invites.you = &you;
    invites.yourPicture = &pictureImage;

    // The select-all box shows the state of the rows' boxes.
    GameObject& all = w.CreateObject("SelectAll", &panel);
    AddRect(all, {90, 90}, {-310, 300});
    // Starts with the first of the manager's own state pictures, so the box and the manager use
    // one set.
    all.AddComponent<engine::Image>().sprite = invites.stateSprites[0];
    auto& allButton = all.AddComponent<engine::Button>();
    allButton.onClickOperation = "TglSelectAllClickHandler";
    allButton.onClickTarget = &panel;
    MakeBody(w, all, "Caption", "All", {200, 80}, {150, 0}, 44)
        .GetComponent<engine::Text>()
        ->alignment = engine::TextAnchor::MiddleLeft;
    invites.btnSlctAll = &all;

    // The list scrolls inside its window; rows hang from the content's top edge.
    GameObject& list = w.CreateObject("List", &panel);
    AddRect(list, {740, 560}, {0, -20});
    list.AddComponent<engine::Image>().color = Color{1, 1, 1, 0};
    list.AddComponent<engine::RectMask2D>();
    GameObject& content = w.CreateObject("Content", &list);
    auto& contentRect = content.AddComponent<engine::RectTransform>();
    contentRect.anchorMin = contentRect.anchorMax = {0.5f, 1};
    contentRect.pivot = {0.5f, 1};
    // The content starts with no height, since there are no rows yet. Its pivot is on the top
    // edge, so added height extends it downwards and the first row keeps its place.
    contentRect.sizeDelta = {720, 0};
    auto& scroll = list.AddComponent<engine::ScrollRect>();
    scroll.content = &contentRect;
    scroll.horizontal = false;
    invites.inviteParent = &content;

    // As high as the list and level with it. The list ends at x = 370 and the bar, 14 wide around
    // 385, begins at 378.
    GameObject& track = w.CreateObject("ScrollBar", &panel);
    AddRect(track, {14, 560}, {385, -20});
    track.AddComponent<engine::Image>().color = Color{0.42f, 0.24f, 0.1f, 0.25f};
    GameObject& handle = w.CreateObject("Handle", &track);
    AddRect(handle, {14, 120});
    handle.AddComponent<engine::Image>().color = Color{0.42f, 0.24f, 0.1f, 0.8f};
    // The handle measures its parent, so it has to be a child of the track.
    handle.AddComponent<ScrollHandle>().list = &scroll;
    track.SetActive(false);
    invites.scrollBar = &track;

    GameObject& loading = w.CreateObject("InviteLoading", &panel);
    AddRect(loading, {600, 200}, {0, -20});
    MakeImage(w, loading, "Flower", "flower", {110, 110}, {0, 50}, /*keepAspect=*/true)
        .AddComponent<Pulse>();
    MakeBody(w, loading, "Text", "Loading players...", {600, 70}, {0, -50}, 44);
    loading.SetActive(false);
    invites.inviteLoading = &loading;
    invites.listInfo =
        MakeBody(w, panel, "ListInfo", "", {680, 200}, {0, -20}, 44).GetComponent<engine::Text>();

    invites.btnInvite = &MakeButton(w, panel, "Invite", panel, "SendInvites", {0, -470}, "Invite");

    // Signed out: what the panel is for, and a way out.
    GameObject& signedOut = w.CreateObject("SignedOut", &panel);
    signedOut.AddComponent<engine::RectTransform>().Stretch();
    MakeImage(w, signedOut, "Picture", "icon_life", {150, 150}, {0, 200}, /*keepAspect=*/false);
    MakeBody(w, signedOut, "Info",
             "Sign in to invite your friends and see their gardens on the map.", {680, 200},
             {0, 20});
    GameObject& signIn =
        MakeButton(w, signedOut, "SignIn", popup, "CloseMenu", {0, -200}, "Sign In");
    // The button does two things: its operation closes the friends popup, and this listener opens
    // the login. The settings object is looked up at the tap, not while building; if there is
    // none, only the popup closes.
    signIn.GetComponent<engine::Button>()->AddListener([] {
        if (UISettingsMap::instance) UISettingsMap::instance->FB_LoginClick();
    });
    MakeButton(w, signedOut, "Later", popup, "CloseMenu", {0, -380}, "Later");
    invites.signedOutInfo = &signedOut;
}

// Builds both boards in the same spot and leaves both switched off. The choosing component on the
// spot holds a pointer to each.
void BuildLevelLeaderboard(World& w, GameObject& menuPlay) {
    GameObject& card = CardOf(menuPlay);
    GameObject& spot = w.CreateObject("Leaderboard", &card);
    // Below the card's lower edge.
    auto& rect = AddRect(spot, {820, 270}, {0, -150});
    // Anchored to the middle of the card's lower edge. The panel is 270 high around y = -150, so
    // its top lies 15 below the card.
    rect.anchorMin = rect.anchorMax = {0.5f, 0};
    spot.AddComponent<engine::Image>().sprite = "panel";
    auto& choice = spot.AddComponent<LevelLeaderboard>();

    GameObject& board = w.CreateObject("Leadboard", &spot);
    board.AddComponent<engine::RectTransform>().Stretch();
    auto& manager = board.AddComponent<LeadboardManager>();
    GameObject& container = w.CreateObject("Container", &board);
    // Five rows 160 apart from the manager's left position stand centred.
    AddRect(container, {800, 250}, {-70, -17});
    manager.container = &container;
    board.SetActive(false);
    choice.online = &board;

    GameObject& offline = w.CreateObject("Offlineleadboard", &spot);
    offline.AddComponent<engine::RectTransform>().Stretch();
    MakeBody(w, offline, "Caption", "Your best score", {700, 80}, {0, 50}, 44);
    GameObject& slot = w.CreateObject("Slot", &offline);
    AddRect(slot, {700, 100}, {0, -40});
    MakeBody(w, slot, "Score", "", {700, 100}, {}, 64);
    offline.AddComponent<Offlineleadboard>();
    offline.SetActive(false);
    choice.offline = &offline;
}

}  // namespace bloom
