#include "online/sign_in_dialog.h"

#include "online/friends_on_map.h"
#include "online/http_online_service.h"
#include "online/social_controller.h"
#include "online/ui_settings_map.h"
#include "online/user_updated_data.h"
#include "rules/object_names.h"

namespace bloom {

thread_local SignInDialog* SignInDialog::Instance = nullptr;

void SignInDialog::Awake() {
    Instance = this;
    Bind("Cancel", [this] { Cancel(); });
}

void SignInDialog::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SignInDialog::Open() {
    if (service_ && message) message->text = service_->lastError();
    gameObject().SetActive(true);
}

bool SignInDialog::isOpen() const {
    return gameObject().activeInHierarchy();
}

bool SignInDialog::Confirm(const std::string& name, const std::string& password, bool signUp) {
    if (!isOpen() || !service_) return false;
    playerName = name;
    gameObject().SetActive(false);
    service_->SignIn(name, password, signUp);
    return true;
}

void SignInDialog::Cancel() {
    gameObject().SetActive(false);
    // The login watchdog ends as after a failed login, without the message.
    if (SocialController::Instance) {
        SocialController::Instance->showNoNetwork = false;
        SocialController::Instance->StopCoroutine("StopLoginWhenError");
        SocialController::Instance->ShowLoading(false);
    }
}

void InstallOnline(engine::World& world, OnlineService* service, HttpOnlineService* http) {
    engine::GameObject& sync = world.CreateObject("SocialController");
    sync.AddComponent<UserUpdatedData>();
    SocialController& social = sync.AddComponent<SocialController>();
    // The screens' login and logout buttons are wired to it where they are built.
    sync.AddComponent<UISettingsMap>();
    social.SetService(service);
    engine::GameObject* global = world.FindIncludingInactive(names::kCanvasGlobal);
    engine::GameObject& loading = world.CreateObject("LoadingImage", global);
    loading.AddComponent<engine::RectTransform>().Stretch();
    auto& shade = loading.AddComponent<engine::Image>();
    shade.color = engine::Color{0, 0, 0, 0.5f};
    loading.SetActive(false);
    social.loadingImage = &loading;
    social.mapFriendsParent = world.FindIncludingInactive(kMapFriendsPath);
    if (!http) return;
    engine::GameObject& dialog = world.CreateObject("SignIn", global);
    dialog.AddComponent<engine::RectTransform>().Stretch();
    engine::GameObject& title = world.CreateObject("Title", &dialog);
    title.AddComponent<engine::RectTransform>();
    title.AddComponent<engine::Text>().text = "Sign In";
    engine::GameObject& message = world.CreateObject("Message", &dialog);
    message.AddComponent<engine::RectTransform>();
    auto& text = message.AddComponent<engine::Text>();
    SignInDialog& signIn = dialog.AddComponent<SignInDialog>();
    signIn.SetService(http);
    signIn.message = &text;
    dialog.SetActive(false);
    http->openSignIn = [] {
        if (SignInDialog::Instance) SignInDialog::Instance->Open();
    };
}

}  // namespace bloom
