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

    void SetService(HttpOnlineService* service) { service_ = service; }
    void Open();
    bool isOpen() const;
    /// Sends the name and password; the dialog closes. Fails (false) when it is not open.
    bool Confirm(const std::string& name, const std::string& password, bool signUp);
    void Cancel();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    HttpOnlineService* service_ = nullptr;
};

/// Puts the online side into the game scene: the facade, the sync, and for the real
/// service the sign-in dialog under "CanvasGlobal". service may be null (offline).
void InstallOnline(engine::World& world, OnlineService* service, HttpOnlineService* http);

}  // namespace bloom
