#pragma once
// The loading screen: the game scene is installed step by step, one step a frame, behind a
// progress fill and its "Loading N%" label, so the window shows something from its first
// frame. The load reports progress as a scene load does: up to 0.9 while it loads, 1 once
// it was allowed to finish and has.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace bloom {

/// A load run in steps. `Advance` runs the next step; the last one (activation) waits until
/// `allowSceneActivation` is set.
class SceneLoad {
  public:
    explicit SceneLoad(std::vector<std::function<void()>> steps,
                       std::function<void()> activation = {});
    /// Runs one step, or the activation when every step ran and it is allowed.
    void Advance();
    float progress() const;
    bool isDone() const { return done_; }
    bool allowSceneActivation = false;

  private:
    std::vector<std::function<void()>> steps_;
    std::function<void()> activation_;
    size_t next_ = 0;
    bool done_ = false;
};

/// "Loading " + the progress in percent, rounded half to even ("Loading 12%" at 0.125).
std::string LoadingLabel(float progress);

class LoadingProgress : public engine::Component {
  public:
    static thread_local LoadingProgress* Instance;

    std::shared_ptr<SceneLoad> myLoad;  // absent until loading starts
    engine::Ref<engine::Text> loadingStatus;
    engine::Ref<engine::Image> loadingMask;  // its fill amount shows the progress
    engine::Ref<engine::GameObject> eventSys, playButton, loadingObj;
    bool doLoadNextFrame = false;
    /// What starting the load makes (set by the host); called by StartLoading.
    std::function<std::shared_ptr<SceneLoad>()> beginLoad;

    void StartLoading();

  protected:
    void Awake() override;
    void OnDestroy() override;
    void Start() override;
    void Update() override;

  private:
    engine::Routine Loading();
};

}  // namespace bloom
