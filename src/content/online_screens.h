#pragma once
// The online screens: the sign-in dialog the login buttons open when the game talks to
// bloomchain-server (its rules: online/sign_in_dialog.h).

#include "engine/engine.h"

namespace bloom {

/// "SignIn" under the global canvas, closed: a player name, a password, the avatar picture
/// a new account takes, and the buttons "Sign In", "Sign Up" and a close button.
void BuildSignInScreen(engine::World& w, engine::GameObject& global);

}  // namespace bloom
