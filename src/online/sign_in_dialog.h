#pragma once
// The game's own sign-in dialog, opened by the login buttons when the game talks to
// bloomchain-server: a player name and a password, then "Sign In" or "Sign Up". The
// password is handed to the service at once and never kept.

#include <string>

#include "engine/engine.h"

namespace bloom {

class HttpOnlineService;
class OnlineService;

class SignInDialog : public engine::Component {
  public:
    static thread_local SignInDialog* Instance;

    std::string playerName;
    /// Shows why the last attempt failed.
    engine::Ref<engine::Text> message;
    /// The two fields (found as "Image/Name" and "Image/Password" when not set).
    engine::Ref<engine::InputField> nameField, passwordField;
    /// The picture a new account takes, and where it shows ("Image/Avatar").
    int avatar = 0;
    engine::Ref<engine::Image> avatarImage;

    void SetService(HttpOnlineService* service) { service_ = service; }
    /// Opens with the name field focused and the password field empty.
    void Open();
    bool isOpen() const;
    /// The buttons: sends the fields' name and password (a new account with the chosen
    /// avatar for signUp) and closes; the password field is emptied. With a field empty the
    /// dialog stays open and says so. False when nothing was sent.
    bool Submit(bool signUp);
    /// Fills the fields and submits (the command line's `account`). False when it is not
    /// open or a field is empty.
    bool Confirm(const std::string& name, const std::string& password, bool signUp);
    void Cancel();
    /// Steps through the avatar pictures.
    void ChooseAvatar(int step);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void FocusOn(engine::InputField* field);
    HttpOnlineService* service_ = nullptr;
};

/// Puts the online side into the game scene: the facade, the sync, and for the real
/// service the sign-in dialog under "CanvasGlobal". service may be null (offline).
void InstallOnline(engine::World& world, OnlineService* service, HttpOnlineService* http);

}  // namespace bloom
