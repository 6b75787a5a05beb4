#pragma once
// The names of the scene's objects that code looks up: the screens are built under these
// names, and the rules, the profile and the host find them by them.

namespace bloom::names {

inline constexpr const char* kCanvasGlobal = "CanvasGlobal";
inline constexpr const char* kGameField = "GameField";
inline constexpr const char* kLevel = "Level";
inline constexpr const char* kLevelCanvas = "Canvas";  // under "Level"
inline constexpr const char* kLevelsMap = "LevelsMap";

// Popups under "CanvasGlobal" (PrePlay is under the level's "Canvas").
inline constexpr const char* kMenuPlay = "MenuPlay";
inline constexpr const char* kMenuPause = "MenuPause";
inline constexpr const char* kMenuFailed = "MenuFailed";
inline constexpr const char* kMenuComplete = "MenuComplete";
inline constexpr const char* kLiveShop = "LiveShop";
inline constexpr const char* kBoostShop = "BoostShop";
inline constexpr const char* kPrePlay = "PrePlay";
inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kSettings = "Settings";  // sound, music, reduced motion
inline constexpr const char* kQuitGame = "QuitGame";  // the main menu's quit dialog
inline constexpr const char* kLoading = "Loading";    // the loading screen's canvas

}  // namespace bloom::names
