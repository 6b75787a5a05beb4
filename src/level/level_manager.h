#pragma once
// The level controller: the single object that runs a level from the map and back. It owns
// the values of the level file, the cell table and the board objects, the pieces' and the
// chain's bookkeeping, the goals and the score, and the game state.
//
// The class is split over the folders it touches; each section below is one part of it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "level/game_state.h"
#include "level/game_state_events.h"
#include "level/level_data.h"
#include "level/level_loader.h"
#include "level/square_types.h"

namespace engine {
class CanvasScaler;
class Text;
}  // namespace engine

namespace bloom {

class Square;
class Item;
class Line;
class Flower;
enum class ItemsTypes;
class BoostIcon;

class LevelManager final : public engine::Component, public LevelData {
  public:
    static thread_local LevelManager* THIS;
    static thread_local LevelManager* Instance;

    // ==== level and board (src/level) =================================================

    // Notifications raised by the level lifecycle; class-wide like the controller itself.
    static thread_local GameStateEvents OnMapState;
    static thread_local GameStateEvents OnEnterGame;
    static thread_local GameStateEvents OnLevelLoaded;
    static thread_local GameStateEvents OnMenuPlay;
    static thread_local GameStateEvents OnMenuComplete;
    static thread_local GameStateEvents OnStartPlay;
    static thread_local GameStateEvents OnWin;
    static thread_local GameStateEvents OnLose;

    /// Index row * maxCols + col; holes are cells of kind NONE.
    std::vector<engine::Ref<Square>> squaresArray;
    engine::Ref<engine::GameObject> GameField;
    float squareWidth = 1.2f;
    float squareHeight = 1.2f;
    engine::Vec2 firstSquarePosition{};
    /// Where the board's root comes to rest after its slide-in (local to its parent).
    engine::Vec3 fieldRestPosition{};

    // Templates and pictures of the board (the content registers them under these names).
    std::string squarePrefab = "Prefabs/Square";
    std::string squareSprite1 = "cell_dark";
    std::string blockPrefab = "Prefabs/Block";
    std::string wireBlockPrefab = "Prefabs/WireBlock";
    std::string solidBlockPrefab = "Prefabs/SolidBlock";
    std::string undesroyBlockPrefab = "Prefabs/UndestroyableBlock";
    std::string thrivingBlockPrefab = "Prefabs/ThrivingBlock";
    std::string doubleBlock = "block_2";
    std::string doubleSolidBlock = "solid_2";
    std::string outline1 = "outline_edge";   // straight edge
    std::string outline2 = "outline_inner";  // concave corner
    std::string outline3 = "outline_outer";  // convex corner
    engine::Ref<engine::CanvasScaler> cScaler;

    int scoreForItem = 10;
    int scoreForBlock = 100;
    int scoreForWireBlock = 100;
    int scoreForSolidBlock = 100;
    int scoreForThrivingBlock = 100;
    float extraItemEvery = 6.0f;

    // Level lifecycle.
    GameState GameStatus = GameState::Map;
    static thread_local int Score;
    int stars = 0;
    int selectedColor = -1;
    bool goAdOnce = false;
    AD_TYPE adType = AD_TYPE::NONE;
    // Level ends counted towards the next interstitial after a won / lost level.
    int winAdsIncrement = 0;
    int failAdsIncrement = 0;
    /// The prize wheel is spinning: video requests are ignored meanwhile.
    bool spinning = false;
    engine::Ref<engine::GameObject> Level;
    engine::Ref<engine::GameObject> LevelsMap;
    engine::Ref<engine::Text> levelNum;
    engine::Ref<engine::GameObject> blankLoading;
    /// The in-level boost buttons; entry 0 is shown only in MOVES levels, entry 1 only in
    /// TIME levels.
    std::vector<engine::Ref<engine::GameObject>> InGameBoosts;
    /// The row holding them, shown once a level is being prepared.
    engine::Ref<engine::GameObject> boostsRow;
    std::string itemExplPrefab = "Prefabs/Effects/ItemExpl";
    std::string flowerPrefab = "Prefabs/Flower";
    std::vector<engine::Ref<engine::GameObject>> itemExplPool;
    std::vector<engine::Ref<engine::GameObject>> flowersPool;
    std::vector<int> ingrCountTarget;
    int ExtraFailedMoves = 5;
    int ExtraFailedSecs = 30;
    int FailedCost = 0;
    bool tuteEnabled = false;
    std::string gameOverSound = "gameOver[0]";
    /// Why the last level file did not load; empty after a good load.
    std::optional<LoadError> loadError;

    GameState gameStatus() const { return GameStatus; }
    /// Stores the state and runs its entry action, every time, also for the same state.
    void SetGameStatus(GameState state);

    /// Reads "OpenLevel" (0 or absent: level 1) into currentLevel and loads that file.
    bool LoadLevel();
    bool LoadDataFromLocal(int currentLevel);
    /// Reads one level text; on failure the level data is untouched and loadError is set.
    bool ProcessGameDataFromString(const std::string& mapText);

    // Board queries (all lists are new; "clamped" moves outside coordinates to the edge).
    Square* GetSquare(int col, int row, bool safe = false) const {
        if (maxCols <= 0 || maxRows <= 0) return nullptr;
        if (safe) {
            col = std::min(std::max(col, 0), maxCols - 1);
            row = std::min(std::max(row, 0), maxRows - 1);
        } else if (col < 0 || col >= maxCols || row < 0 || row >= maxRows) {
            return nullptr;
        }
        return CellAt(col, row);
    }
    std::vector<Square*> GetSquares() const;
    /// Calls `fn(Square*)` for each cell in the order of GetSquares (null for none), without
    /// making the list.
    template <class F>
    void ForEachSquare(F&& fn) const {
        for (int row = 0; row < maxRows; ++row)
            for (int col = 0; col < maxCols; ++col) fn(CellAt(col, row));
    }
    std::vector<Square*> GetRowSquare(int row) const;
    std::vector<Square*> GetColumnSquare(int col) const;
    std::vector<Item*> GetRow(int row) const;
    std::vector<Item*> GetColumn(int col) const;
    std::vector<Item*> GetItems() const;
    std::vector<Square*> GetSquaresAround(const Square& square) const;
    std::vector<Item*> GetItemsAround(const Square& square) const;
    std::vector<Square*> GetBottomRow() const;
    std::vector<Item*> GetAllExtraItems() const;

    // Board construction.
    void GenerateLevel();
    void CreateSquare(int col, int row, bool chessColor);
    void CreateObstacles(int col, int row, engine::GameObject& square, SquareTypes type);
    void GenerateOutline();
    void SetOutline(int col, int row, float zRot);
    engine::GameObject* CreateOutline(Square& square);
    void AnimateField(engine::Vec3 pos);
    void GamePlayCamera(int size, int col);
    void MapCameras();
    void SetupGameCamera();
    /// Screen height / width in single precision, rounded to two decimals.
    static float AspectValue(int screenWidth, int screenHeight);

    // Level lifecycle steps.
    void PrepareGame();
    void InitLevel();
    void EnableMap(bool enable);
    void MenuPlayEvent();
    /// Whether the pause popup may open now (limit left, playing, no overlay, no boost).
    bool CanPause() const;
    /// Opens "MenuPause" under "CanvasGlobal" when CanPause allows it.
    bool OpenPause();

    // Calls of the level flow into parts still to come (level_manager_pending.cpp holds
    // versions doing the least the flow needs; the owning part replaces them there).
    void ResetLevelDisplay();
    engine::Routine PreWinAnimationsCor();
    engine::Routine NoMatchesCor();
    void CheckPossibleCombines();
    // Advertisements (src/ads/level_ads.cpp).
    void PreloadInterstitial();
    void ShowAdAt_Win();
    void ShowAdAt_Fail();
    void SetMapScrolling(bool enable);
    /// Moves the camera horizontally, keeping its height, within the map's bounds.
    void MoveCameraX(float x);

    // ==== pieces and chains (src/match) ===============================================
    // The match engine's fields and methods go here.

    /// The chain being drawn, then the pieces the falling routine destroys.
    std::vector<engine::Ref<Item>> destroyAnyway;
    /// Kinds of the striped pieces in the chain, in drawing order; kept until the move ends.
    std::vector<ItemsTypes> gatheredTypes;
    /// Distance in cells from the chain's last piece to the piece under the pointer.
    float offset = 0;
    /// Shift of the bonus marker past caged pieces; 0 at the start of every move.
    int extraCageAddItem = 0;
    /// The board is resolving: no chain can be drawn. See SetDragBlocked.
    bool dragBlocked = false;
    engine::Ref<Line> line;
    std::string linePrefab = "Prefabs/Line";
    std::string itemPrefab = "Prefabs/Item";
    /// Per colour, the effect shown when a piece of that colour is destroyed (may be empty).
    std::vector<std::string> itemsEffects{"Prefabs/Effects/ItemExpl0", "Prefabs/Effects/ItemExpl1",
                                          "Prefabs/Effects/ItemExpl2", "Prefabs/Effects/ItemExpl3",
                                          "Prefabs/Effects/ItemExpl4", "Prefabs/Effects/ItemExpl5"};
    /// The tint of a pooled explosion per colour.
    std::vector<engine::Color> itemsEffectColors{{0.95f, 0.45f, 0.4f}, {0.45f, 0.8f, 0.35f},
                                                 {0.35f, 0.6f, 0.95f}, {1.0f, 0.85f, 0.3f},
                                                 {0.7f, 0.45f, 0.9f},  {1.0f, 0.6f, 0.25f}};
    std::string stripesEffect = "Prefabs/Effects/Stripes";
    /// Praise for long chains: good, great, excellent.
    std::vector<engine::Ref<engine::GameObject>> gratzWords;
    /// Every piece that exists, in creation order; the pieces register themselves. The
    /// same pieces, in the same order, as a search for the tag "Item", without the search.
    /// A piece that goes leaves an empty slot (readers skip them); the list is closed up,
    /// in order, once the empty slots are half of it.
    std::vector<engine::Ref<Item>> allItems;
    size_t allItemsGone = 0;  // empty slots in allItems
    /// Sweeps in progress and falling routines running (what the board still waits for).
    int activeSweeps = 0;
    int fallingRoutines = 0;
    /// FindMatchDelay calls still waiting to start the falling routine.
    int delayedMatchSearches = 0;
    /// The chain line has segments on: the input step updates it until they are off.
    bool chainLineShown = false;

    bool DragBlocked() const { return dragBlocked; }
    void SetDragBlocked(bool blocked) { dragBlocked = blocked; }

    /// Fills empty cells with pieces; defined with the pieces (src/match).
    void GenerateNewItems(bool falling);
    /// Distinct random plain pieces off cages, at most as many as there are.
    std::vector<Item*> GetRandomItems(int count);

    /// The per-frame input step: chain line, drawing and releasing chains. Update runs it
    /// after the keys.
    void ChainInputStep();

    /// Starts the falling routine; FindMatchDelay does so after 0.2 seconds.
    void FindMatches();
    void FindMatchDelay();
    engine::Routine FallingDown();
    bool IsAllDestoyFinished() const;
    bool IsAllItemsFallDown() const;
    /// Nothing moves or waits on the board: no falling routine (nor one about to start),
    /// sweep, destruction, fall, flower flight or aimed boost effect.
    bool IsBoardStill() const;

    /// The destroy pass over destroyAnyway (the released chain or queued ingredients).
    void DestroyChainPass();
    void DestroyGatheredExtraItems(Item& item);

    /// The line effect of a sweep.
    void StrippedShow(engine::GameObject& obj, bool horrizontal);
    /// The destruction effect of a piece of colour `color`, from the explosion pool.
    void ShowItemEffect(int color, engine::Vec3 position);
    /// A clip that is not started again while it was started less than 0.2 s ago.
    void PlayLimitSound(const std::string& clip);
    /// Recolours a third of the pieces to one random colour (the colour-mix boost).
    void SetColorToRandomItems();
    void ClearHighlight(bool boost);

    /// A free flower of the pool (the pool grows when all are in flight).
    Flower* GetFlowerFromPool();
    bool CheckFlowerStillFly() const;

    // ==== goals, score and level end (src/rules) ======================================

    // Boosts (src/rules/boosts.cpp).
    engine::Ref<BoostIcon> activatedBoost;
    /// A button of type None standing for "nothing armed".
    engine::Ref<BoostIcon> emptyBoostIcon;
    /// The aimed boost whose effect is playing.
    engine::Ref<BoostIcon> waitingBoost;
    /// 1 when the colour pre-game boost is chosen.
    int BoostColorfullBomb = 0;
    /// Pieces the striped pre-game boost converts: 2 when chosen.
    int BoostStriped = 0;
    int BoostPackage = 0;
    /// Buttons made non-interactive by a boost's first-use tutorial.
    std::vector<engine::Ref<engine::GameObject>> boostItemsblockObj;
    /// The armed button, or emptyBoostIcon when nothing is armed.
    BoostIcon* ActivatedBoost() const;
    /// Arms `boost` (null disarms; disarming a used boost while Playing spends one).
    void SetActivatedBoost(BoostIcon* boost);
    void LockBoosts();
    void UnLockBoosts();
    void PopupScore(int value, engine::Vec3 position, int color);
    void CheckCollectedTarget(engine::GameObject& obj);
    bool ingredientFly = false;
    std::vector<int> bombTimers;
    /// A bomb ran out in this play of the level (the failure popup says so).
    bool lostToBomb = false;
    /// Ingredient pieces on the board; for i >= 0 only those of goal entry i.
    std::vector<Item*> GetIngredients(int i) const;
    /// Queues the ingredients standing on the bottom row for destruction.
    void CheckIngredient();
    void CheckWinLose();
    /// A Bomb, Shovel or Energy boost is armed: the pointer waits for a tap on a cell.
    bool IsAimedBoostArmed() const;
    /// The pointer was released over `square`: aimed boost use and the boost tutorial.
    void BoostTapOnSquare(Square& square);
    void SetPreBoosts();
    void RestartTimer();
    void InitTargets();

    // Goals (src/rules/goals.cpp, goal_flight.cpp).
    /// Goal icons made by the last CreateCollectableTarget.
    std::vector<engine::Ref<engine::GameObject>> listIngredientsGUIObjects;
    engine::Ref<engine::GameObject> ingrObject;
    engine::Ref<engine::GameObject> blocksObject;
    engine::Ref<engine::GameObject> scoreTargetObject;
    engine::Ref<engine::GameObject> cageTargetObject;
    engine::Ref<engine::GameObject> bombTargetObject;
    std::string collectGUIObj = "Prefabs/CollectGUIObj";
    /// Goal flights in the air; ingredientFly stays set until the last one lands.
    int ingredientFlights = 0;
    /// Builds the goal icon strip under `parent`; the level's own goal kind is used.
    void CreateCollectableTarget(engine::GameObject& parent, Target tar, bool ForDialog);
    engine::Routine StartAnimateIngredient(engine::Ref<engine::GameObject> flyer, int i);
    int GetRestIngredients() const;
    int GetActualIngredients() const;

    // Score, stars and limits (src/rules/score.cpp, limits.cpp).
    bool showPopupScores = true;
    std::string popupScore = "Prefabs/PopupScore";
    std::vector<engine::Color> scoresColors;
    std::vector<engine::Color> scoresColorsOutline;
    engine::Ref<engine::GameObject> star1Anim;
    engine::Ref<engine::GameObject> star2Anim;
    engine::Ref<engine::GameObject> star3Anim;
    void UpdateBar();
    void CheckStars();
    /// The threshold a score goal asks for (star1 ... star3 by starsTargetCount).
    int GetScoresOfTargetStars() const;
    engine::Routine TimeTick();
    /// The one running limit timer, 0 when none.
    uint64_t timeTickRoutine = 0;
    /// A piece with a "5sec" child was destroyed in a time level.
    void TimeBonus(engine::GameObject& piece);
    /// Goal descriptions by kind: 1 BLOCKS, 2 COLLECT, 3 ITEMS, 4 CAGES, 5 BOMBS, 6 SCORE.
    std::vector<std::string> targetDiscriptions{"",
                                                "Clear every block",
                                                "Bring the ingredients down",
                                                "Collect the pieces",
                                                "Break every cage",
                                                "Collect the bombs",
                                                "Get %s stars: score %n"};
    /// Keep-playing after a loss: more moves or seconds, and the level resumes.
    void GoOnFailed();
    /// The failure panel's buy button: keep-playing for FailedCost gems.
    bool BuyFailed();

    // Level end (src/rules/level_end.cpp).
    /// Stores stars and best score of the level, never lowering either.
    void SaveLevelResult();

    // Reshuffle (src/rules/reshuffle.cpp).
    void NoMatches();
    void ReGenLevel();
    void DestroyItems(bool withoutEffects);

    // Timed bombs (src/rules/bombs.cpp).
    engine::Routine InitBombs();
    engine::Routine InitRegenBombs();
    /// Places new bombs for those that blew up (keep-playing).
    void RechargeBombs();
    /// The end of a move: every piece of the board counts down, in the order of the
    /// board's object tree (as "BombTick" sent down it from GameField would reach them).
    void TickBombs();
    /// The board refills after a blast: that is no move, so bombs do not tick.
    bool bombBlastRefill = false;

  protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void RunEntryAction(GameState state);
    engine::Routine ShowIntertitials();
    void PlayMusic(int clip);
    void ConnectScene();
    void CreatePools();
    engine::GameObject* OpenPopup(const char* canvas, const char* popup);
    Square* CellAt(int col, int row) const {
        const auto index = static_cast<std::size_t>(row * maxCols + col);
        return index < squaresArray.size() ? squaresArray[index].get() : nullptr;
    }

    std::string loadingFile_;  // names the text being read in load errors
    // The canvas the score popups go on, as last found by name (checked before each use).
    engine::Ref<engine::GameObject> scoreCanvas_;
};

}  // namespace bloom
