/*
 * Starts a headless session for a test and gives it shortcuts to the level controller, the scene
 * objects and the stored level texts. A test can go one of two ways from there: BuildBoard loads a
 * text straight into the controller, while StartLevel goes through the map and the level-start
 * dialog and steps frames until play begins. Both work on the one world that the session owns.
 */
#include "support/game_fixture.h"

#include "profile/init_script.h"

namespace bloom::test {

namespace {

SessionOptions Options(uint64_t seed, int screenWidth, int screenHeight) {
    SessionOptions options;
    options.seed = seed;
    options.screenWidth = screenWidth;
    options.screenHeight = screenHeight;
    return options;
}

}  // namespace

GameWorld::GameWorld(uint64_t seed, int screenWidth, int screenHeight)
    : session(Options(seed, screenWidth, screenHeight)), world(session.world()) {
    // The session's start, short of its first frame and the main menu's play button.
    for (const auto& step : session.StartSteps()) step();
    // The controller sits on the main camera's object and is looked up once, after the start steps
    // have run. level() hands out this pointer for the rest of the object's life.
    if (engine::Camera* camera = engine::Camera::main(world))
        level_ = camera->gameObject().GetComponent<LevelManager>();
}

engine::NullAudio& GameWorld::audio() const {
    // The cast is unchecked and relies on the headless session using NullAudio.
    return static_cast<engine::NullAudio&>(const_cast<engine::World&>(world).audio());
}

engine::GameObject* GameWorld::Object(const std::string& path) const {
    return world.FindIncludingInactive(path);
}

bool GameWorld::IsActive(const std::string& path) const {
    const engine::GameObject* obj = Object(path);
    return obj && obj->activeInHierarchy();
}

void GameWorld::SetLevelText(int n, const std::string& text) {
    world.resources().SetText("Levels/" + std::to_string(n), text);
}

// Goals are cleared before parsing so that those of an earlier board don't carry over. If the text
// fails to load, the old board's objects stay but the goals are already reset.
bool GameWorld::BuildBoard(const std::string& text) {
    LevelManager& lm = level();
    lm.collectItems.fill(CollectItems::None);
    lm.targetBlocks = lm.TargetCages = lm.TargetBombs = 0;
    if (!lm.ProcessGameDataFromString(text)) return false;
    if (lm.GameField) {
        lm.GameField->SetActive(true);
        for (const auto& child : lm.GameField->children()) world.Destroy(child.get());
    }
    lm.GenerateLevel();
    lm.GenerateOutline();
    return true;
}

Square& GameWorld::Cell(int col, int row) const {
    Square* s = level().GetSquare(col, row, false);
    EXPECT_NE(s, nullptr) << "no cell at " << col << "," << row;
    return *s;
}

void GameWorld::ShowMap() {
    level().SetGameStatus(GameState::Map);
}

bool GameWorld::RunUntilState(GameState state, float maxSeconds) {
    // Already being in the state counts as success without stepping a frame.
    if (level().gameStatus() == state) return true;
    return world.RunUntil([&] { return level().gameStatus() == state; }, maxSeconds);
}

// The text and the chosen level number are stored before the dialog opens, so both are in place
// when Play is sent.
bool GameWorld::StartLevel(int n, const std::string& text, float maxSeconds) {
    SetLevelText(n, text);
    world.store().SetInt(keys::kOpenLevel, n);
    if (level().gameStatus() != GameState::Map) ShowMap();
    // Levels are chosen on the map: the main menu the game starts on has been left.
    if (engine::GameObject* mainMenu = Object("CanvasGlobal/MainMenu")) mainMenu->SetActive(false);
    engine::GameObject* menuPlay = Object("CanvasGlobal/MenuPlay");
    if (!menuPlay) return false;
    menuPlay->SetActive(true);
    // The dialog gets one frame while active before it receives Play.
    world.Step();
    menuPlay->SendMessage("Play");
    return RunUntilState(GameState::Playing, maxSeconds);
}

}  // namespace bloom::test
