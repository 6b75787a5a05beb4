#pragma once
// The level map: one button per level along a winding path, locked until the level before
// has a star, with the player's marker standing on the highest unlocked level. A click on
// a button raises LevelSelected (the profile opens the level's start dialog) and walks or
// teleports the marker there.

#include <functional>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "profile/map_level.h"

namespace bloom {

class WaypointsMover;
class MapCamera;

class IMapProgressManager {
  public:
    virtual ~IMapProgressManager() = default;
    virtual int LoadLevelStarsCount(int level) = 0;
    virtual void SaveLevelStarsCount(int level, int starsCount) = 0;
    virtual void ClearLevelProgress(int level) = 0;
};

/// The per-level star keys of the profile store.
class StoreMapProgressManager : public IMapProgressManager {
  public:
    explicit StoreMapProgressManager(engine::Store& store) : store_(store) {}
    int LoadLevelStarsCount(int level) override;
    void SaveLevelStarsCount(int level, int starsCount) override;
    void ClearLevelProgress(int level) override;

  private:
    engine::Store& store_;
};

struct LevelReachedEventArgs {
    int Number;
};

enum class TranslationType { Teleportation = 0, Walk = 1 };

class LevelsMap : public engine::Component {
  public:
    using Handler = std::function<void(const LevelReachedEventArgs&)>;

    static thread_local LevelsMap* _instance;
    static thread_local int maxNumb;

    bool IsGenerated = true;
    int Count = 10;
    engine::Ref<bloom::WaypointsMover> WaypointsMover;
    engine::Ref<MapLevel> CharacterLevel;
    bloom::TranslationType TranslationType = bloom::TranslationType::Walk;
    bool StarsEnabled = true;
    bloom::StarsType StarsType = bloom::StarsType::Separated;
    bool ScrollingEnabled = true;
    engine::Ref<bloom::MapCamera> MapCamera;
    bool IsClickEnabled = true;
    bool IsConfirmationEnabled = false;
    /// The object holding the buttons ("Levels").
    engine::Ref<engine::GameObject> levelsRoot;

    static int SubscribeLevelSelected(Handler handler);
    static void UnsubscribeLevelSelected(int id);
    static int SubscribeLevelReached(Handler handler);
    static void UnsubscribeLevelReached(int id);

    static void Reset();
    static bool IsLevelLocked(int number);
    static std::vector<MapLevel*> GetMapLevels();
    static MapLevel* GetLevel(int number);
    static void OnLevelSelected(int number);
    static void GoToLevel(int number);
    static void CompleteLevel(int number);
    static void CompleteLevel(int number, int starsCount);
    static void ClearAllProgress();
    static void OverrideMapProgressManager(std::shared_ptr<IMapProgressManager> manager);
    static bool IsStarsEnabled();
    static bool GetIsClickEnabled();
    static bool GetIsConfirmationEnabled();
    static void SetCameraToCharacterOnPlay();
    static void SetStarsType(bloom::StarsType type);
    /// Back to a new process's map state: no map, no listeners, no progress override.
    static void ResetClassWide();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

  private:
    static IMapProgressManager& Progress();
    void UpdateMapLevels();
    void PlaceCharacterToLastUnlockedLevel();
    void SetCameraToCharacter();
    void TeleportToLevelInternal(int number, bool isQuietly);
    void WalkToLevelInternal(int number);
    void CompleteLevelInternal(int number, int starsCount);
    void RaiseLevelReached(int number);
    void PointerStep();

    engine::Ref<MapLevel> hovered_;
    engine::Ref<MapLevel> pressed_;
    engine::Vec3 cameraAtPress_{};
};

}  // namespace bloom
