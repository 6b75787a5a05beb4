#pragma once
// The game's assets made in code: sprite infos, level texts, templates, and the game
// scene with the objects the rules look up by name.

#include <string>

#include "engine/engine.h"

namespace bloom {

struct ContentOptions {
    /// The assets folder: $BLOOM_ASSETS if set, else the one the build was made from.
    std::string assetsDir = DefaultAssetsDir();
    int screenWidth = 1080;
    int screenHeight = 1920;

    static std::string DefaultAssetsDir();
};

/// World units per sprite pixel: a 128-pixel cell picture spans one cell (1.2 units).
inline constexpr float kUnitsPerPixel = 1.2f / 128.0f;

/// Registers the sprites of <assets>/art/manifest.txt (if present), the level texts
/// "Levels/N" = <assets>/levels/N.txt and the templates of the board.
void InstallContent(engine::World& world, const ContentOptions& options = {});

/// Builds the game scene: the main camera with the level controller, "GameField",
/// "Level" with its "Canvas", "LevelsMap", "CanvasGlobal" with the popups, the profile and
/// the event listener. Returns the main camera's object. The state is Map, not yet shown.
engine::GameObject& BuildGameScene(engine::World& world);

}  // namespace bloom
