#pragma once
// The online screens: the sign-in dialog the login buttons open when the game talks to
// bloomchain-server (its rules: online/sign_in_dialog.h), the invite panel of the friends
// popup (online/invite_panel.h) and the leaderboard of the level-start dialog
// (online/leaderboard.h).

#include "engine/engine.h"

namespace bloom {

/// "SignIn" under the global canvas, closed: a player name, a password, the avatar picture
/// a new account takes, and the buttons "Sign In", "Sign Up" and a close button.
void BuildSignInScreen(engine::World& w, engine::GameObject& global);

/// "FBInviteFriends" on the card of the friends popup (at least 1240 high): the player's
/// own picture with arrows, the select-all box, the scrolling list, the busy indicator,
/// the send button, and the note shown while signed out (with its "Later" button).
void BuildInvitePanel(engine::World& w, engine::GameObject& popup);

/// "Leaderboard" under the card of the level-start dialog: "Leadboard" (the friends' rows)
/// or "Offlineleadboard" (the stored best score).
void BuildLevelLeaderboard(engine::World& w, engine::GameObject& menuPlay);

}  // namespace bloom
