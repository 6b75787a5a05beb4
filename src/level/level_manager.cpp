// The level controller's own part: identity, the level file, the board queries and the
// level lifecycle (game state, entering a level, switching between map and level).

#include "level/level_manager.h"

#include <algorithm>

#include "engine/text_file.h"
#include "engine/ui.h"
#include "level/square.h"
#include "match/item.h"
#include "online/social_controller.h"
#include "profile/init_script.h"
#include "rules/object_names.h"

namespace bloom {

// Connects the level controller to its scene objects, reads level files into its inherited level
// data and answers questions about the board. Loading runs from LoadLevel through
// LoadDataFromLocal to ProcessGameDataFromString, which also sizes the cell table squaresArray.
// The queries reach that table through maxCols and maxRows, so they depend on a size having been
// read, and until squares are put in they find null cells.
thread_local LevelManager* LevelManager::THIS = nullptr;
// Each thread has its own copy of these statics, so a controller set on one thread is not seen
// from another.
thread_local LevelManager* LevelManager::Instance = nullptr;
thread_local int LevelManager::Score = 0;
thread_local GameStateEvents LevelManager::OnMapState;
thread_local GameStateEvents LevelManager::OnEnterGame;
thread_local GameStateEvents LevelManager::OnLevelLoaded;
thread_local GameStateEvents LevelManager::OnMenuPlay;
thread_local GameStateEvents LevelManager::OnMenuComplete;
thread_local GameStateEvents LevelManager::OnStartPlay;
thread_local GameStateEvents LevelManager::OnWin;
thread_local GameStateEvents LevelManager::OnLose;

namespace {

constexpr int kPoolSize = 20;

// Hides every picture of an effect kept in a pool until it is taken out.
void HidePictures(engine::GameObject& object) {
    // Only the renderers are switched off here; the object's own active state is left alone.
    std::vector<engine::SpriteRenderer*> sprites;
    object.GetComponentsInChildren<engine::SpriteRenderer>(sprites, true);
    for (engine::SpriteRenderer* s : sprites) s->SetEnabled(false);
}

}  // namespace

// --- identity and start-up ---------------------------------------------------------------

void LevelManager::Awake() {
    THIS = this;
    Instance = this;
    ConnectScene();
    // The clamp matters: a negative count cast to size_t would ask for an enormous vector.
    ingrCountTarget.assign(static_cast<std::size_t>(std::max(NumIngredients, 0)), 0);
    // Needs ConnectScene first, since Level may only just have been found by name.
    if (Level && Level->activeSelf()) Level->SetActive(false);
    CreatePools();
}

void LevelManager::OnEnable() {
    THIS = this;
    Instance = this;
}

// Clears only pointers that still name this object, so destroying an old controller cannot wipe
// out a newer one that has taken over.
void LevelManager::OnDestroy() {
    if (THIS == this) THIS = nullptr;
    if (Instance == this) Instance = nullptr;
}

void LevelManager::ConnectScene() {
    // The scene normally wires these; an object found by name serves as well.
    engine::World& w = world();
    if (!GameField) GameField = w.FindIncludingInactive(names::kGameField);
    if (!Level) Level = w.FindIncludingInactive(names::kLevel);
    if (!LevelsMap) LevelsMap = w.FindIncludingInactive(names::kLevelsMap);
}

void LevelManager::CreatePools() {
    // One filled pool is enough to stop a second fill.
    if (!itemExplPool.empty() || !flowersPool.empty()) return;
    const engine::Vec3 at = transform().position();
    for (int i = 0; i < kPoolSize; ++i) {
        // A template that yields no object is skipped, so a pool may hold fewer than kPoolSize
        // entries.
        if (engine::GameObject* e = world().Instantiate(itemExplPrefab, at)) {
            HidePictures(*e);
            itemExplPool.emplace_back(e);
        }
    }
    for (int i = 0; i < kPoolSize; ++i) {
        if (engine::GameObject* f = world().Instantiate(flowerPrefab, at)) {
            HidePictures(*f);
            flowersPool.emplace_back(f);
        }
    }
}

// --- level file --------------------------------------------------------------------------

bool LevelManager::LoadLevel() {
    int level = world().store().GetInt(keys::kOpenLevel, 0);
    if (level == 0) level = 1;
    currentLevel = level;
    const bool ok = LoadDataFromLocal(level);
    // Also right after a failed load: ingrTarget is then unchanged, so the count still fits the
    // data that was kept.
    NumIngredients = static_cast<int>(ingrTarget.size());
    return ok;
}

bool LevelManager::LoadDataFromLocal(int level) {
    const std::string path = "Levels/" + std::to_string(level);
    std::string why;
    const std::optional<std::string> text =
        world().resources().LoadText(path, kMaxLevelFileBytes, &why);
    const std::string source = world().resources().TextSource(path);
    // Kept in a member because ProcessGameDataFromString takes only the text, yet its errors must
    // name the file.
    loadingFile_ = source.empty() ? path : source;
    if (!text) {
        loadError =
            LoadError{loadingFile_, 0, why == engine::kNoSuchFile ? "no level file " + path : why};
        return false;
    }
    return ProcessGameDataFromString(*text);
}

bool LevelManager::ProcessGameDataFromString(const std::string& mapText) {
    static const std::vector<IngredientKind> kNoCatalogue;
    const std::vector<IngredientKind>& catalogue =
        InitScript::Instance ? InitScript::Instance->collectedIngredients : kNoCatalogue;
    LoadInfo info;
    const std::string file = loadingFile_.empty() ? std::string("level") : loadingFile_;
    // The bloom:: prefix is required, as this method hides the free function of the same name. A
    // good read returns no error and so clears the previous one.
    loadError = bloom::ProcessGameDataFromString(*this, mapText, catalogue, file, &info);
    loadingFile_.clear();
    if (loadError) return false;
    // Without a size line the existing cells stay. With one, 9 columns by 11 rows give 99 null
    // entries, and column 2, row 3 is entry 3 * 9 + 2 = 29.
    if (info.sizeRead) {
        squaresArray.assign(static_cast<std::size_t>(maxCols * maxRows), nullptr);
    }
    return true;
}

// --- board queries -----------------------------------------------------------------------

std::vector<Square*> LevelManager::GetSquares() const {
    std::vector<Square*> out;
    out.reserve(squaresArray.size());
    ForEachSquare([&out](Square* s) { out.push_back(s); });
    return out;
}

// A row outside the board is clamped, not refused: with 8 rows, row 9 returns row 7.
std::vector<Square*> LevelManager::GetRowSquare(int row) const {
    std::vector<Square*> out;
    for (int col = 0; col < maxCols; ++col) out.push_back(GetSquare(col, row, true));
    return out;
}

std::vector<Square*> LevelManager::GetColumnSquare(int col) const {
    std::vector<Square*> out;
    for (int row = 0; row < maxRows; ++row) out.push_back(GetSquare(col, row, true));
    return out;
}

namespace {
// Keeps one entry per cell, null where there is no cell or no piece, so positions still match the
// input list.
std::vector<Item*> ItemsOf(const std::vector<Square*>& cells) {
    std::vector<Item*> out;
    out.reserve(cells.size());
    for (Square* s : cells) out.push_back(s ? s->item.get() : nullptr);
    return out;
}
}  // namespace

std::vector<Item*> LevelManager::GetRow(int row) const {
    return ItemsOf(GetRowSquare(row));
}

std::vector<Item*> LevelManager::GetColumn(int col) const {
    return ItemsOf(GetColumnSquare(col));
}

// Unlike GetRow and GetColumn, empty cells are dropped, so an index here says nothing about the
// position on the board.
std::vector<Item*> LevelManager::GetItems() const {
    std::vector<Item*> out;
    out.reserve(squaresArray.size());
    ForEachSquare([&out](Square* s) {
        if (s && s->item) out.push_back(s->item.get());
    });
    return out;
}

// Returns nine entries, row by row, with the square itself at index 4. Clamping repeats cells at
// the edges: around column 0, row 0 that cell appears four times, its right and lower neighbours
// twice each and the diagonal one once. Callers that count or change cells must allow for this.
std::vector<Square*> LevelManager::GetSquaresAround(const Square& square) const {
    std::vector<Square*> out;
    out.reserve(9);
    for (int row = square.row - 1; row <= square.row + 1; ++row)
        for (int col = square.col - 1; col <= square.col + 1; ++col)
            out.push_back(GetSquare(col, row, true));
    return out;
}

std::vector<Item*> LevelManager::GetItemsAround(const Square& square) const {
    return ItemsOf(GetSquaresAround(square));
}

// Takes the lowest cell of each column that is not a hole; if rows 7 and 6 are holes, row 5 counts
// as the bottom. A column of holes adds nothing, so an index in the result need not equal the
// column.
std::vector<Square*> LevelManager::GetBottomRow() const {
    std::vector<Square*> out;
    for (int col = 0; col < maxCols; ++col) {
        for (int row = maxRows - 1; row >= 0; --row) {
            Square* s = CellAt(col, row);
            if (s && !s->IsNone()) {
                out.push_back(s);
                break;
            }
        }
    }
    return out;
}

std::vector<Item*> LevelManager::GetAllExtraItems() const {
    std::vector<Item*> out;
    // Searches by tag instead of through the cells, so a piece that no cell refers to can be found
    // too.
    for (engine::GameObject* obj : world().FindGameObjectsWithTag("Item")) {
        Item* item = obj->GetComponent<Item>();
        if (item && item->currentType() != ItemsTypes::NONE) out.push_back(item);
    }
    return out;
}

}  // namespace bloom
