/*
 * Teaches a chain of pieces on level 1, driven by three level events. A loaded level starts a
 * coroutine that waits for the hint finder, copies its chain into `items`, sorts it and shows the
 * overlay; the start of play sets `showed`, after which no new wait begins. Both the layer changes
 * and the hand's path read `items`, so it has to be filled before the overlay goes up. The hand
 * runs its own coroutine and asks for the positions again on each pass.
 */
#include "rules/tutorial_manager.h"

#include <algorithm>

#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"
#include "rules/tips_manager.h"

namespace bloom {

thread_local TutorialManager* TutorialManager::Instance = nullptr;

namespace {

constexpr int kTaughtLevel = 1;
constexpr int kRaisedOrder = 4;  // above the overlay
constexpr int kRestingOrder = 0;

bool OnTaughtLevel() {
    return LevelManager::THIS && LevelManager::THIS->currentLevel == kTaughtLevel;
}

// The hint finder's chain, once it holds pieces of the board in play.
bool HintReady(const TipsManager* tips) {
    if (!tips || tips->nextMoveItems.empty()) return false;
    // The empty chain is refused above because all_of is true for an empty range. One missing
    // piece, or one without a square, keeps the whole chain waiting.
    return std::all_of(tips->nextMoveItems.begin(), tips->nextMoveItems.end(),
                       [](const engine::Ref<Item>& p) { return p && p->square; });
}

}  // namespace

void TutorialManager::Awake() {
    Instance = this;
}

void TutorialManager::OnEnable() {
    Instance = this;
    loadedId_ = LevelManager::OnLevelLoaded.Add([this] { CheckNewTarget(); });
    startId_ = LevelManager::OnStartPlay.Add([this] { DisableTutorial(); });
    // The overlay dims the view, so it never stays over the map.
    mapId_ = LevelManager::OnMapState.Add([this] { Hide(); });
}

void TutorialManager::OnDisable() {
    // The callbacks capture `this`, so they are removed by the ids kept in OnEnable before the
    // component can go away.
    LevelManager::OnLevelLoaded.Remove(loadedId_);
    LevelManager::OnStartPlay.Remove(startId_);
    LevelManager::OnMapState.Remove(mapId_);
}

void TutorialManager::OnDestroy() {
    // Another manager may have taken over `Instance` by now; its pointer is left alone.
    if (Instance == this) Instance = nullptr;
}

bool TutorialManager::shown() const {
    return tutorial && tutorial->activeInHierarchy();
}

void TutorialManager::Hide() {
    // Stopped before the test below: a wait can be pending while no overlay is up, and it would
    // otherwise still show one later.
    StopCoroutine("WaitForHint");
    if (!shown()) return;
    ChangeLayerNum(kRestingOrder);
    tutorial->SetActive(false);
}

void TutorialManager::CheckNewTarget() {
    Hide();  // an overlay left up by an earlier play of the level
    if (!OnTaughtLevel() || showed) return;
    StopCoroutine("WaitForHint");
    StartCoroutine(WaitForHint(), "WaitForHint");
}

engine::Routine TutorialManager::WaitForHint() {
    while (!HintReady(TipsManager::THIS)) co_await engine::NextFrame();
    items = TipsManager::THIS->nextMoveItems;
    if (items.empty()) co_return;
    // Sorted as a copy: the distances are taken from the first piece as found.
    std::vector<engine::Ref<Item>> sorted = items;
    // Pieces at 0, 2 and 1 along a line come out as 0, 1, 2. The first piece has distance 0 and
    // the sort is stable, so it stays first and ties keep the finder's order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](const engine::Ref<Item>& a, const engine::Ref<Item>& b) {
                         return SortByDistance(a.get(), b.get()) < 0;
                     });
    items = std::move(sorted);
    // The wait may have lasted many frames, so the level and the flag are tested again.
    if (OnTaughtLevel() && !showed) ShowStarsTutorial();
}

int TutorialManager::SortByDistance(const Item* a, const Item* b) const {
    if (!a || !b || items.empty() || !items.front()) return 0;
    const engine::Vec3 from = items.front()->transform().position();
    const float da = engine::Distance(from, a->transform().position());
    const float db = engine::Distance(from, b->transform().position());
    return da < db ? -1 : da > db ? 1 : 0;
}

void TutorialManager::ShowStarsTutorial() {
    if (tutorial) tutorial->SetActive(true);
    ChangeLayerNum(kRaisedOrder);
}

void TutorialManager::ChangeLayerNum(int num) {
    for (const engine::Ref<Item>& piece : items) {
        if (!piece) continue;
        if (piece->square)
            if (engine::SpriteRenderer* cell = piece->square->sprite()) cell->sortingOrder = num;
        // Raised with 4, cells draw at 4 and pieces at 6; at rest with 0, they draw at 0 and 2, so
        // a piece stays above its cell.
        if (piece->sprRenderer) piece->sprRenderer->sortingOrder = num + 2;
    }
}

std::vector<engine::Vec3> TutorialManager::GetItemsPositions() const {
    std::vector<engine::Vec3> out;
    for (const engine::Ref<Item>& piece : items) {
        if (!piece) continue;
        const engine::Vec3 p = piece->transform().position();
        out.push_back({p.x + 1, p.y - 1, p.z});
    }
    return out;
}

void TutorialManager::DisableTutorial() {
    if (showed || !OnTaughtLevel()) return;
    StopCoroutine("WaitForHint");
    ChangeLayerNum(kRestingOrder);
    if (tutorial) tutorial->SetActive(false);
    // Set even when the overlay never came up, so an early press also ends the lesson.
    showed = true;
}

void HandTutorial::OnEnable() {
    PrepareAnimateHand();
}

void HandTutorial::PrepareAnimateHand() {
    StopCoroutine("AnimateHand");
    StartCoroutine(AnimateHand(), "AnimateHand");
}

engine::Routine HandTutorial::AnimateHand() {
    for (;;) {
        const std::vector<engine::Vec3> points =
            tutorialManager ? tutorialManager->GetItemsPositions() : std::vector<engine::Vec3>{};
        if (points.empty()) co_return;
        transform().SetPosition(points.front());
        if (points.size() == 1) co_return;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const double start = world().clock().time;
            const float distance = engine::Distance(points[i], points[i + 1]);
            float t = 0;
            while (t < 1) {
                co_await engine::NextFixedStep();
                const float moved = static_cast<float>(world().clock().time - start) * kSpeed;
                // At 3 units a second a leg of 1.5 takes half a second; the clamp stops a late
                // step from overshooting. A leg of no length counts as done at once, which avoids
                // dividing by zero, yet it has still waited one step, so the endless loop always
                // yields.
                t = distance > 0 ? std::clamp(moved / distance, 0.0f, 1.0f) : 1.0f;
                transform().SetPosition(points[i] + (points[i + 1] - points[i]) * t);
            }
        }
    }
}

}  // namespace bloom
