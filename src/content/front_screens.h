#pragma once
// The front end's screens: the loading screen shown while the game scene is installed,
// and in "CanvasGlobal" the main menu and its quit dialog.

#include <memory>

#include "engine/engine.h"

namespace bloom {

class SceneLoad;

/// "MainMenu" (title, Play, the settings button) and "QuitGame" (Yes, Rate us, No) under
/// `global`, and the sound bank and the music player.
void BuildFrontScreens(engine::World& world, engine::GameObject& global);

/// On the settings panel: the reduced-motion switch ("Image/Motion", its sign "Tick") and
/// the screen's size.
void AddMotionSwitch(engine::World& world, engine::GameObject& settings);

/// The map's parallax: layers of petals moved against the map camera's motion.
void BuildMapParallax(engine::World& world, engine::GameObject& map, engine::GameObject& camera);

/// The loading screen ("Loading": a cover, the progress fill and its label) running `load`.
/// It needs no picture, since the pictures are among what it loads.
engine::GameObject& BuildLoadingScreen(engine::World& world, std::shared_ptr<SceneLoad> load);

}  // namespace bloom
