#pragma once
// The front end's screens: the loading screen shown while the game scene is installed,
// and in "CanvasGlobal" the main menu and its quit dialog.

#include <memory>

#include "engine/engine.h"

namespace bloom {

class SceneLoad;

/// "MainMenu" (title and Play) and "QuitGame" (Yes, Rate us, No) under `global`.
void BuildFrontScreens(engine::World& world, engine::GameObject& global);

/// The loading screen ("Loading": a cover, the progress fill and its label) running `load`.
/// It needs no picture, since the pictures are among what it loads.
engine::GameObject& BuildLoadingScreen(engine::World& world, std::shared_ptr<SceneLoad> load);

}  // namespace bloom
