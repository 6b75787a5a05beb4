#include "content/online_screens.h"

#include "content/ui_kit.h"
#include "online/friends_on_map.h"

namespace bloom {

namespace {

using engine::Color;
using engine::GameObject;
using engine::World;

void MakeField(World& w, GameObject& card, const char* name, const char* hint, engine::Vec2 at,
               bool password) {
    GameObject& field = w.CreateObject(name, &card);
    AddRect(field, {640, 110}, at);
    field.AddComponent<engine::Image>().sprite = "bar_back";
    field.AddComponent<engine::Button>();
    auto& input = field.AddComponent<engine::InputField>();
    input.password = password;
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

}  // namespace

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
    rect.anchorMin = rect.anchorMax = rect.pivot = {1, 1};
    close.AddComponent<engine::Image>().sprite = "icon_close";
    auto& button = close.AddComponent<engine::Button>();
    button.onClickOperation = "Cancel";
    button.onClickTarget = &popup;
}

}  // namespace bloom
