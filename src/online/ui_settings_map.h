#pragma once
// The login and logout buttons of the map and of the settings panel: which pair shows, the
// network check before the service is called, the one-second guard against double taps and
// the logout confirmation.

#include "engine/engine.h"

namespace bloom {

class UISettingsMap : public engine::Component {
  public:
    static thread_local UISettingsMap* instance;

    engine::Ref<engine::GameObject> facebookButton, facebookLogoutButton;
    engine::Ref<engine::GameObject> facebookButtonSettings, facebookLogoutButtonSettings;
    bool clicking = false;
    bool clicking2 = false;

    /// Shows the logout pair when the device profile is joined to an online one, otherwise
    /// the login pair.
    void FacebookInteractions(bool fblogin);
    void FB_LoginClick();
    void FBLogOut();
    void NativeFBLogOut();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    /// Clears flag one second later.
    void ReleaseAfterASecond(bool& flag, const char* name);
    bool Offline();
};

}  // namespace bloom
