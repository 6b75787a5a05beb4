/*
 * Runs a list of load steps, one per frame, and drives the loading screen from their progress.
 * Starting the load launches a coroutine that creates it and holds back its activation until the
 * steps have run. Update does the actual advancing and destroys the screen's object once the load
 * is complete. The two meet in `myLoad`, with `allowSceneActivation` as the signal between them.
 */
#include "frontend/loading_progress.h"

#include <cmath>

namespace bloom {

thread_local LoadingProgress* LoadingProgress::Instance = nullptr;

SceneLoad::SceneLoad(std::vector<std::function<void()>> steps, std::function<void()> activation)
    : steps_(std::move(steps)), activation_(std::move(activation)) {}

void SceneLoad::Advance() {
    if (done_) return;
    if (next_ < steps_.size()) {
        // The index moves first: a step that throws is not run again.
        const size_t step = next_++;
        if (steps_[step]) steps_[step]();
        return;
    }
    if (!allowSceneActivation) return;
    done_ = true;
    if (activation_) activation_();
}

float SceneLoad::progress() const {
    if (done_) return 1;
    if (steps_.empty()) return 0.9f;
    // Steps fill only the first 0.9: two of four steps give 0.45, and the last 0.1 arrives with
    // activation.
    return 0.9f * static_cast<float>(next_) / static_cast<float>(steps_.size());
}

std::string LoadingLabel(float progress) {
    const double percent = std::nearbyint(static_cast<double>(progress) * 100.0);
    return "Loading " + std::to_string(static_cast<long long>(percent)) + "%";
}

void LoadingProgress::Awake() {
    Instance = this;
}

void LoadingProgress::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void LoadingProgress::Start() {
    world().device().KeepScreenOn(true);
    if (loadingMask) loadingMask->fillAmount = 0;
    if (playButton) playButton->SetActive(true);
    if (loadingObj) loadingObj->SetActive(false);
    StartLoading();
}

void LoadingProgress::StartLoading() {
    if (playButton) playButton->SetActive(false);
    if (loadingObj) loadingObj->SetActive(true);
    StartCoroutine(Loading(), "Loading");
}

engine::Routine LoadingProgress::Loading() {
    if (loadingStatus) loadingStatus->text = LoadingLabel(0);
    if (beginLoad) myLoad = beginLoad();
    if (!myLoad) co_return;
    // Withheld so that progress rests at 0.9 after the last step, just above the 0.89 the wait
    // below looks for.
    myLoad->allowSceneActivation = false;
    while (!myLoad->isDone() && myLoad->progress() < 0.89f) co_await engine::NextFrame();
    if (!doLoadNextFrame) co_await engine::Seconds(1);
    if (loadingStatus) loadingStatus->text = LoadingLabel(1);
    if (loadingMask) loadingMask->fillAmount = 1;
    myLoad->allowSceneActivation = true;
    while (!myLoad->isDone()) co_await engine::NextFrame();
}

void LoadingProgress::Update() {
    if (!myLoad) return;
    // The load itself runs a step a frame, as a background load would progress.
    myLoad->Advance();
    const float progress = myLoad->progress();
    if (loadingStatus) loadingStatus->text = LoadingLabel(progress);
    // Progress reaches 1 only after activation has run, so the screen is not destroyed while steps
    // remain.
    if (progress * 100 >= 100) {
        myLoad->allowSceneActivation = true;
        world().Destroy(&gameObject());
    } else if (progress * 100 >= 50 && eventSys) {
        // Cleared right after, so later frames past the halfway mark do not destroy it again.
        world().Destroy(eventSys.get());
        eventSys.reset();
    }
    if (loadingMask) loadingMask->fillAmount = progress;
}

}  // namespace bloom
