#pragma once
// The game's headless host (Session) with the content installed and the game scene built
// (the level controller, the popups, the profile, the ads and the online facades) but not
// yet started: ready to load and build level texts, or to play from the map.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "level/level_manager.h"
#include "level/square.h"
#include "session/session.h"

namespace bloom::test {

class GameWorld {
  public:
    explicit GameWorld(uint64_t seed = 1, int screenWidth = 1080, int screenHeight = 1920);
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    Session session;
    engine::World& world;

    LevelManager& level() const { return *level_; }
    engine::NullAudio& audio() const;
    /// The object at a path from a scene root ("CanvasGlobal/MenuPause"), inactive ones
    /// included; null if there is none.
    engine::GameObject* Object(const std::string& path) const;
    /// Whether the object at `path` exists and is active in the hierarchy.
    bool IsActive(const std::string& path) const;

    /// Makes "Levels/n" read `text`.
    void SetLevelText(int n, const std::string& text);
    /// Reads `text` into the controller as the level start does (goal counters cleared,
    /// empty board root) and builds the board and its outline, without pieces. Returns
    /// whether the text loaded.
    bool BuildBoard(const std::string& text);
    Square& Cell(int col, int row) const;

    /// The main menu's play button: the map shows (state Map with its entry action).
    void ShowMap();
    /// Chooses level n on the map, presses Play on the level-start dialog and steps until
    /// the state is Playing. Returns whether it got there within `maxSeconds`.
    bool StartLevel(int n, const std::string& text, float maxSeconds = 10);
    /// Steps frames until `state` or `maxSeconds` of game time pass.
    bool RunUntilState(GameState state, float maxSeconds = 10);

  private:
    LevelManager* level_ = nullptr;
};

/// A gtest fixture owning a GameWorld.
class GameFixture : public ::testing::Test {
  protected:
    GameWorld game;
    LevelManager& level() { return game.level(); }
};

}  // namespace bloom::test
