/*
 * Turns stored star counts into the state of the map's buttons, marker and camera. UpdateMapLevels
 * reads the stars through Progress(), derives the highest open level into maxNumb and hands each
 * button its stars and lock; the marker and camera are then placed from the buttons. Reset runs
 * that whole sequence when a generated map is enabled, while CompleteLevel saves the stars and
 * refreshes only the buttons. Reset, GoToLevel and CompleteLevel go through _instance and do
 * nothing without it. Listeners, the progress override and maxNumb are thread-local rather than
 * members, so they outlive one map object.
 */
#include "profile/levels_map.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "engine/ui.h"
#include "profile/game_log.h"
#include "profile/init_script.h"
#include "profile/map_camera.h"
#include "profile/waypoints_mover.h"

namespace bloom {

namespace {

using Listeners = std::vector<std::pair<int, LevelsMap::Handler>>;
thread_local Listeners gLevelSelected;
thread_local Listeners gLevelReached;
// Both lists draw ids from this one counter, so an id belongs to one listener only. ResetClassWide
// leaves it running: an id kept from before the reset then cannot remove a newer listener.
thread_local int gNextListener = 1;
thread_local std::shared_ptr<IMapProgressManager> gOverride;
thread_local std::unique_ptr<StoreMapProgressManager> gOnStore;
// The store gOnStore was built for. Progress() compares it with the current world's store and
// rebuilds the manager when they differ, since the manager holds a reference to its store.
thread_local engine::Store* gOnStoreOf = nullptr;

// Because the copy is walked, a listener removed by an earlier one is still called this round, and
// one added meanwhile waits for the next event.
void Raise(const Listeners& listeners, int number) {
    const Listeners copy = listeners;  // a listener may unsubscribe while it runs
    for (const auto& [id, handler] : copy) handler(LevelReachedEventArgs{number});
}

// A press that moved the map further than this is a drag, not a click.
constexpr float kClickSlop = 0.4f;

}  // namespace

// With a profile present the read goes through its LoadLevelStars, so both report the same count;
// otherwise the stored value is clamped here, so 7 reads as 3.
int StoreMapProgressManager::LoadLevelStarsCount(int level) {
    if (InitScript::Instance) return InitScript::Instance->LoadLevelStars(level);
    return std::clamp(store_.GetInt(keys::LevelStarsKey(level)), 0, 3);
}

// Writes the count as given: the 1 to 3 range and the rule that a better result stays are kept by
// CompleteLevelInternal.
void StoreMapProgressManager::SaveLevelStarsCount(int level, int starsCount) {
    store_.SetInt(keys::LevelStarsKey(level), starsCount);
    store_.Flush();
}

void StoreMapProgressManager::ClearLevelProgress(int level) {
    store_.DeleteKey(keys::LevelStarsKey(level));
    store_.Flush();
}

thread_local LevelsMap* LevelsMap::_instance = nullptr;
thread_local int LevelsMap::maxNumb = 1;

void LevelsMap::ResetClassWide() {
    _instance = nullptr;
    maxNumb = 1;
    gLevelSelected.clear();
    gLevelReached.clear();
    gOverride.reset();
    gOnStore.reset();
    gOnStoreOf = nullptr;
}

int LevelsMap::SubscribeLevelSelected(Handler handler) {
    gLevelSelected.emplace_back(gNextListener, std::move(handler));
    return gNextListener++;
}
void LevelsMap::UnsubscribeLevelSelected(int id) {
    std::erase_if(gLevelSelected, [id](const auto& l) { return l.first == id; });
}
int LevelsMap::SubscribeLevelReached(Handler handler) {
    gLevelReached.emplace_back(gNextListener, std::move(handler));
    return gNextListener++;
}
void LevelsMap::UnsubscribeLevelReached(int id) {
    std::erase_if(gLevelReached, [id](const auto& l) { return l.first == id; });
}

// An override wins over the store. Without one, _instance must be set, since the store is reached
// through its world.
IMapProgressManager& LevelsMap::Progress() {
    if (gOverride) return *gOverride;
    engine::Store& store = _instance->world().store();
    if (!gOnStore || gOnStoreOf != &store) {
        gOnStore = std::make_unique<StoreMapProgressManager>(store);
        gOnStoreOf = &store;
    }
    return *gOnStore;
}

void LevelsMap::OverrideMapProgressManager(std::shared_ptr<IMapProgressManager> manager) {
    gOverride = std::move(manager);
}

void LevelsMap::Awake() {
    _instance = this;
    if (!levelsRoot)
        if (engine::Transform* t = transform().Find("Levels")) levelsRoot = &t->gameObject();
}

void LevelsMap::OnDestroy() {
    // Another map may already have taken over _instance, and its registration must survive this
    // one's destruction.
    if (_instance == this) _instance = nullptr;
}

void LevelsMap::OnEnable() {
    _instance = this;
    if (IsGenerated) Reset();
}

// Buttons in ascending number order, which UpdateMapLevels relies on to find the highest open
// level. Empty when there is no map or no levels root.
std::vector<MapLevel*> LevelsMap::GetMapLevels() {
    std::vector<MapLevel*> levels;
    if (!_instance || !_instance->levelsRoot) return levels;
    for (const auto& child : _instance->levelsRoot->children())
        if (auto* level = child->GetComponent<MapLevel>()) levels.push_back(level);
    // The map builds its buttons in order: sorting is then only a check.
    const auto byNumber = [](const MapLevel* a, const MapLevel* b) {
        return a->Number < b->Number;
    };
    if (!std::is_sorted(levels.begin(), levels.end(), byNumber))
        std::stable_sort(levels.begin(), levels.end(), byNumber);
    return levels;
}

MapLevel* LevelsMap::GetLevel(int number) {
    // The first of that number in the sorted list is the first of that number among the
    // buttons: the sort keeps the order of equals.
    if (!_instance || !_instance->levelsRoot) return nullptr;
    for (const auto& child : _instance->levelsRoot->children())
        if (auto* level = child->GetComponent<MapLevel>(); level && level->Number == number)
            return level;
    return nullptr;
}

// Levels below 2 are open whatever is stored, so a player without any stars can start. Without a
// map the rest count as locked.
bool LevelsMap::IsLevelLocked(int number) {
    if (number < 2) return false;
    if (!_instance) return true;
    return Progress().LoadLevelStarsCount(number - 1) == 0;
}

void LevelsMap::Reset() {
    if (!_instance) return;
    LevelsMap& map = *_instance;
    // Must be read before the marker is placed, because TeleportToLevelInternal overwrites this
    // key.
    const int before = map.world().store().GetInt(keys::kCurrentUnlockedLevel);
    map.UpdateMapLevels();
    map.PlaceCharacterToLastUnlockedLevel();
    // A level just won opened the next one: the marker walks on from where it stood.
    MapLevel* from = GetLevel(before);
    if (map.TranslationType == bloom::TranslationType::Walk && from && !from->IsLocked &&
        map.CharacterLevel && map.CharacterLevel->Number > before) {
        const int to = map.CharacterLevel->Number;
        // With 4 stored and level 5 just opened, placing has put the marker on 5; it is set back
        // to 4 quietly and then walks to 5, which also stores 5 again. CharacterLevel is 4 when
        // the walk begins.
        map.TeleportToLevelInternal(before, true);
        map.WalkToLevelInternal(to);
    }
    map.SetCameraToCharacter();
}

void LevelsMap::UpdateMapLevels() {
    const std::vector<MapLevel*> levels = GetMapLevels();
    // Each level's stars are read once: a level's lock is the stars of the one before it
    // (IsLevelLocked), and its buttons show its own.
    constexpr int kUnread = INT_MIN;
    constexpr int kKeptLevels = 4096;
    std::vector<int> stars;
    auto starsOf = [&](int number) {
        // Numbers outside 0 to 4095 are read directly each time, so an odd button number cannot
        // make the vector huge or index below its start.
        if (number < 0 || number >= kKeptLevels) return Progress().LoadLevelStarsCount(number);
        if (stars.size() <= static_cast<size_t>(number))
            stars.resize(static_cast<size_t>(number) + 1, kUnread);
        int& kept = stars[static_cast<size_t>(number)];
        if (kept == kUnread) kept = Progress().LoadLevelStarsCount(number);
        return kept;
    };
    for (MapLevel* level : levels) {
        const int n = level->Number;
        // Same rule as IsLevelLocked, but through the kept counts. For buttons 1 to 10 this pass
        // reads levels 1 to 9 and the next one adds only level 10.
        const bool locked = n >= 2 && (!_instance || starsOf(n - 1) == 0);
        // Ascending order makes the last open level the highest. Stars on 1, 2 and 4 give maxNumb
        // 5, and the second pass then treats level 4 as open too, although level 3 has no stars.
        if (!locked) maxNumb = n;
    }
    for (MapLevel* level : levels) {
        level->UpdateState(starsOf(level->Number), level->Number > maxNumb);
        level->UpdateStarsType(StarsType);
    }
}

// Quiet, so no level-reached event is raised. When no button is open, n stays 0 and the marker is
// left where it is.
void LevelsMap::PlaceCharacterToLastUnlockedLevel() {
    int n = 0;
    for (MapLevel* level : GetMapLevels())
        if (!level->IsLocked) n = std::max(n, level->Number);
    if (n > 0) TeleportToLevelInternal(n, true);
}

void LevelsMap::SetCameraToCharacter() {
    if (!CharacterLevel) return;
    const engine::Vec3 at = CharacterLevel->transform().position();
    if (MapCamera) {
        MapCamera->cameraOnTarget = at.y;
        MapCamera->SetPosition({at.x, at.y});
    }
}

void LevelsMap::SetCameraToCharacterOnPlay() {
    if (_instance) _instance->SetCameraToCharacter();
}

void LevelsMap::TeleportToLevelInternal(int number, bool isQuietly) {
    MapLevel* b = GetLevel(number);
    if (!b) return;
    if (b->IsLocked) {
        GameLog::Write("Can't jump to locked level number " + std::to_string(number) + ".");
        return;
    }
    // A pivot past the end of the path leaves the marker in place, yet the level still becomes the
    // current one below.
    if (WaypointsMover && b->PathPivot < static_cast<int>(WaypointsMover->Path.Waypoints.size()))
        WaypointsMover->transform().SetPosition(
            WaypointsMover->Path.Waypoints[static_cast<std::size_t>(b->PathPivot)]);
    CharacterLevel = b;
    // Holds the level the marker was last sent to, which may be lower than the highest open one.
    // It is stored before listeners run, so they read the new value.
    world().store().SetInt(keys::kCurrentUnlockedLevel, number);
    world().store().Flush();
    if (!isQuietly) RaiseLevelReached(number);
    if (engine::GameObject* cam = world().FindWithTag("MainCamera")) {
        const engine::Vec3 at = b->transform().position();
        // Only x and y follow the button; the camera keeps its own z.
        cam->transform().SetPosition({at.x, at.y, cam->transform().position().z});
        if (auto* mc = cam->GetComponent<bloom::MapCamera>()) mc->cameraOnTarget = at.y;
    }
}

void LevelsMap::WalkToLevelInternal(int number) {
    MapLevel* b = GetLevel(number);
    if (!b) return;
    if (b->IsLocked) {
        GameLog::Write("Can't go to locked level number " + std::to_string(number) + ".");
        return;
    }
    if (WaypointsMover && CharacterLevel) {
        engine::Ref<MapLevel> target(b);
        // The callback runs on arrival, so the button is held in a Ref and tested before use.
        // Listeners are called while CharacterLevel is still the level the walk started from.
        WaypointsMover->Move(CharacterLevel->PathPivot, b->PathPivot, [this, target, number] {
            RaiseLevelReached(number);
            if (target) CharacterLevel = target;
        });
    }
    // Stored without waiting for arrival: if the map is reset during the walk, it takes the target
    // as the starting level and does not repeat the walk.
    world().store().SetInt(keys::kCurrentUnlockedLevel, number);
    world().store().Flush();
}

void LevelsMap::RaiseLevelReached(int number) {
    Raise(gLevelReached, number);
}

void LevelsMap::OnLevelSelected(int number) {
    // Listeners hear only of levels up to maxNumb. A locked number can still reach GoToLevel
    // below, where the walk or teleport refuses it and logs.
    if (!gLevelSelected.empty() && maxNumb >= number) Raise(gLevelSelected, number);
    if (!GetIsConfirmationEnabled()) GoToLevel(number);
}

void LevelsMap::GoToLevel(int number) {
    if (!_instance) return;
    if (_instance->TranslationType == bloom::TranslationType::Walk) {
        _instance->WalkToLevelInternal(number);
    } else {
        _instance->TeleportToLevelInternal(number, false);
    }
}

void LevelsMap::CompleteLevel(int number) {
    // One star is the least that opens the next level.
    CompleteLevel(number, 1);
}

void LevelsMap::CompleteLevel(int number, int starsCount) {
    if (_instance) _instance->CompleteLevelInternal(number, starsCount);
}

void LevelsMap::CompleteLevelInternal(int number, int starsCount) {
    if (IsLevelLocked(number)) {
        GameLog::Write("Can't complete locked level " + std::to_string(number) + ".");
    } else if (starsCount < 1 || starsCount > 3) {
        GameLog::Write("Can't complete level " + std::to_string(number) + ". Invalid stars count " +
                       std::to_string(starsCount) + ".");
    } else {
        // Keeps the best result: replaying a 3-star level for 2 stars leaves 3.
        Progress().SaveLevelStarsCount(
            number, std::max(Progress().LoadLevelStarsCount(number), starsCount));
        // Refreshes the locks so the next level opens at once; the marker stays until Reset or
        // GoToLevel moves it.
        UpdateMapLevels();
    }
}

void LevelsMap::ClearAllProgress() {
    if (!_instance) return;
    // Covers only levels that have a button on the map. The Reset afterwards brings the marker
    // back to the highest level still open.
    for (MapLevel* level : GetMapLevels()) Progress().ClearLevelProgress(level->Number);
    Reset();
}

bool LevelsMap::IsStarsEnabled() {
    return _instance && _instance->StarsEnabled;
}
bool LevelsMap::GetIsClickEnabled() {
    return _instance && _instance->IsClickEnabled;
}
bool LevelsMap::GetIsConfirmationEnabled() {
    return _instance && _instance->IsConfirmationEnabled;
}

void LevelsMap::SetStarsType(bloom::StarsType type) {
    if (!_instance) return;
    // Kept on the map as well, because UpdateMapLevels applies this field to the buttons at each
    // refresh.
    _instance->StarsType = type;
    for (MapLevel* level : GetMapLevels()) level->UpdateStarsType(type);
}

void LevelsMap::Update() {
    PointerStep();
}

void LevelsMap::PointerStep() {
    if (!IsClickEnabled) return;
    engine::Camera* camera = engine::Camera::main(world());
    if (!camera) return;
    engine::Input& input = world().input();
    const engine::Vec3 p = camera->ScreenToWorldPoint(input.mousePosition());
    MapLevel* over = nullptr;
    if (!engine::IsPointerOverUI(world()))
        for (MapLevel* level : GetMapLevels())
            if (level->Contains({p.x, p.y})) over = level;
    if (over != hovered_.get()) {
        if (hovered_) hovered_->OnPointerExit();
        hovered_ = over;
        if (over) over->OnPointerEnter();
    }
    if (input.GetMouseButtonDown() && over) {
        pressed_ = over;
        cameraAtPress_ = camera->transform().position();
        over->OnPointerDown();
    }
    if (input.GetMouseButtonUp() && pressed_) {
        MapLevel* pressed = pressed_.get();
        // Cleared before OnClick, so whatever the click sets off finds no press pending.
        pressed_.reset();
        // Measures the camera's travel, not the pointer's: dragging the map can keep the same
        // button under the pointer. A camera moved from y 2.0 to 2.5 went 0.5, over the 0.4 limit,
        // so the release is no click.
        const float moved = engine::Distance(camera->transform().position(), cameraAtPress_);
        if (pressed == over && moved < kClickSlop) {
            pressed->OnClick();
        } else {
            pressed->OnPointerExit();
        }
    }
}

}  // namespace bloom
