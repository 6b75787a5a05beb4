#pragma once
// The game's own dialogs made in code: the level's end ("MenuComplete" with its stars and
// score, "MenuFailed" with the reason, the player's gems and the retry buttons), the sound
// and music switches ("Settings", and the same on the pause dialog), and the map's panels
// for friends ("InvitePannel"), a lost connection ("NoNetwork") and our other games
// ("CrossPromotion"), with the map's buttons that open them.

#include "engine/engine.h"

namespace bloom {

/// "MenuComplete" and "MenuFailed" under `global`.
void BuildLevelEndPopups(engine::World& w, engine::GameObject& global);
/// The sound and music switches on a popup's card, at height `y`: "Image/Sound" with its
/// off sign "SoundOff", "Image/Music" with "MusicOff".
void AddSoundSwitches(engine::World& w, engine::GameObject& popup, float y);
/// "Settings", "InvitePannel", "NoNetwork", "CrossPromotion" under `global`, and the map's
/// buttons for them on `mapCanvas`.
void BuildMapPopups(engine::World& w, engine::GameObject& global, engine::GameObject& mapCanvas);

/// The first level's chain lesson: "TutorialManager" with its dimming overlay and hand.
void BuildChainLesson(engine::World& w);

}  // namespace bloom
