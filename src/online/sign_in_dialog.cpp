/*
 * Runs the sign-in dialog and builds the online objects of a scene. InstallOnline creates the
 * controller object, the loading overlay and, given an HTTP service, the dialog, whose Open it
 * hangs on that service's openSignIn. Open prepares the fields; Submit, reached from a button or
 * through Confirm, checks them, closes the dialog and passes the name and password to the service.
 * Cancel closes it and stops the login watchdog of SocialController.
 */
#include "online/sign_in_dialog.h"

#include "online/friends_on_map.h"
#include "online/http_online_service.h"
#include "online/social_controller.h"
#include "online/sync_values.h"
#include "online/ui_settings_map.h"
#include "online/user_updated_data.h"
#include "profile/store_keys.h"
#include "rules/object_names.h"

namespace bloom {

thread_local SignInDialog* SignInDialog::Instance = nullptr;

void SignInDialog::Awake() {
    Instance = this;
    // Gives null when the path is missing, so a dialog without some of these children still wakes
    // up. References set beforehand are kept.
    auto find = [this](const char* path) -> engine::GameObject* {
        engine::Transform* t = gameObject().transform().Find(path);
        return t ? &t->gameObject() : nullptr;
    };
    if (!nameField)
        if (engine::GameObject* g = find("Image/Name"))
            nameField = g->GetComponent<engine::InputField>();
    if (!passwordField)
        if (engine::GameObject* g = find("Image/Password"))
            passwordField = g->GetComponent<engine::InputField>();
    if (!message)
        if (engine::GameObject* g = find("Image/Message"))
            message = g->GetComponent<engine::Text>();
    if (!avatarImage)
        if (engine::GameObject* g = find("Image/Avatar"))
            avatarImage = g->GetComponent<engine::Image>();
    // A click on a field gives it the keyboard.
    for (engine::InputField* field : {nameField.get(), passwordField.get()})
        if (field)
            if (auto* button = field->gameObject().GetComponent<engine::Button>())
                button->AddListener([this, ref = engine::Ref<engine::InputField>(field)] {
                    if (ref) FocusOn(ref.get());
                });
    Bind("SignIn", [this] { Submit(false); });
    Bind("SignUp", [this] { Submit(true); });
    Bind("Cancel", [this] { Cancel(); });
    Bind("NextAvatar", [this] { ChooseAvatar(1); });
    Bind("PreviousAvatar", [this] { ChooseAvatar(-1); });
}

void SignInDialog::OnDestroy() {
    // A newer dialog may have taken Instance already; it must not be cleared for that one.
    if (Instance == this) Instance = nullptr;
}

void SignInDialog::FocusOn(engine::InputField* field) {
    for (engine::InputField* f : {nameField.get(), passwordField.get()})
        if (f) f == field ? f->Focus() : f->Unfocus();
}

void SignInDialog::ChooseAvatar(int step) {
    // The remainder of a negative number is negative in C++, hence the added count and the second
    // remainder. With 8 pictures, stepping back from 0 gives -1, then 7; stepping on from 7 gives
    // 8, then 0.
    avatar = ((avatar + step) % sync::kAvatarCount + sync::kAvatarCount) % sync::kAvatarCount;
    if (avatarImage) avatarImage->sprite = AvatarSprite(avatar);
}

void SignInDialog::Open() {
    // Awake first (it finds the fields) when the dialog opens for the first time.
    gameObject().SetActive(true);
    if (message) message->text = service_ ? service_->lastError() : std::string();
    if (passwordField) passwordField->SetText("");
    // A joined profile signs back in to its own account, whose name it keeps.
    if (playerName.empty()) playerName = world().store().GetString(keys::kOnlineAccount);
    if (nameField && playerName.size()) nameField->SetText(playerName);
    // The keyboard goes to the first field that still needs typing: the name if it is empty,
    // otherwise the password.
    FocusOn(nameField && nameField->text.empty() ? nameField.get() : passwordField.get());
}

bool SignInDialog::isOpen() const {
    return gameObject().activeInHierarchy();
}

bool SignInDialog::Submit(bool signUp) {
    if (!isOpen() || !service_ || !nameField || !passwordField) return false;
    if (nameField->text.empty() || passwordField->text.empty()) {
        if (message) message->text = "Enter your player name and password";
        return false;
    }
    // Kept so that the next Open fills the name in again after a failed attempt.
    playerName = nameField->text;
    // The password goes to the service and is forgotten here.
    std::string password = passwordField->text;
    passwordField->SetText("");
    FocusOn(nullptr);
    // Closed before the service is called: a second Submit is refused by isOpen(), and an Open
    // made from within SignIn would not be undone here.
    gameObject().SetActive(false);
    service_->SignIn(playerName, password, signUp, avatar);
    return true;
}

bool SignInDialog::Confirm(const std::string& name, const std::string& password, bool signUp) {
    if (!isOpen() || !nameField || !passwordField) return false;
    // The values go through the fields so that Submit applies the same checks as for typed input.
    nameField->SetText(name);
    passwordField->SetText(password);
    return Submit(signUp);
}

void SignInDialog::Cancel() {
    gameObject().SetActive(false);
    // The login watchdog ends as after a failed login, without the message.
    if (SocialController::Instance) {
        SocialController::Instance->showNoNetwork = false;
        SocialController::Instance->StopCoroutine("StopLoginWhenError");
        // This also ends the login state, which InitUserData reads to choose its steps.
        SocialController::Instance->ShowLoading(false);
    }
}

void InstallOnline(engine::World& world, OnlineService* service, HttpOnlineService* http) {
    engine::GameObject& sync = world.CreateObject("SocialController");
    sync.AddComponent<UserUpdatedData>();
    SocialController& social = sync.AddComponent<SocialController>();
    // The map's login and logout buttons, where the content built them.
    UISettingsMap& buttons = sync.AddComponent<UISettingsMap>();
    for (auto [path, field] :
         {std::pair{"LevelsMap/Canvas/FacebookButton", &buttons.facebookButton},
          std::pair{"LevelsMap/Canvas/FacebookLogoutButton", &buttons.facebookLogoutButton}}) {
        engine::GameObject* button = world.FindIncludingInactive(path);
        if (!button) continue;
        // Clicks are directed to the object that holds both controllers, because their Awake
        // methods bind the handlers there.
        if (auto* b = button->GetComponent<engine::Button>()) b->onClickTarget = &sync;
        *field = button;
    }
    // The service must be set before FacebookInteractions, which asks it through SocialController
    // whether a joined profile needs to sign in again.
    social.SetService(service);
    // Fully offline (no service at all) they stay hidden.
    if (service) buttons.FacebookInteractions(true);
    engine::GameObject* global = world.FindIncludingInactive(names::kCanvasGlobal);
    engine::GameObject& loading = world.CreateObject("LoadingImage", global);
    loading.AddComponent<engine::RectTransform>().Stretch();
    auto& shade = loading.AddComponent<engine::Image>();
    shade.color = engine::Color{0, 0, 0, 0.5f};
    loading.SetActive(false);
    social.loadingImage = &loading;
    social.mapFriendsParent = world.FindIncludingInactive(kMapFriendsPath);
    if (!http) return;
    // The dialog the content built; a bare one where there is none (a world without screens).
    engine::GameObject* dialog =
        world.FindIncludingInactive(std::string(names::kCanvasGlobal) + "/SignIn");
    if (!dialog) {
        // A bare dialog has no children for Awake to find, so Submit returns false until the two
        // field references are set from outside.
        dialog = &world.CreateObject("SignIn", global);
        dialog->AddComponent<engine::RectTransform>().Stretch();
        dialog->SetActive(false);
    }
    SignInDialog& signIn = dialog->AddComponent<SignInDialog>();
    signIn.SetService(http);
    // The service can outlive the scene, so the callback holds a Ref and does nothing once the
    // dialog is gone.
    http->openSignIn = [ref = engine::Ref<SignInDialog>(&signIn)] {
        if (ref) ref->Open();
    };
}

}  // namespace bloom
