// The flight of a collected piece or block to its goal icon.
#include "engine/animation.h"
#include "level/level_manager.h"
#include "rules/screen_points.h"

namespace bloom {

namespace {

constexpr float kSpinPerSecond = 1000;
constexpr float kFlightEnd = 0.5f;

// Counts the flights in the air in the routine's frame, so that a flight cut short still
// lands in the count: ingredientFly clears when the last one is down.
class FlightGuard {
  public:
    explicit FlightGuard(LevelManager* lm) : lm_(lm) {
        ++lm->ingredientFlights;
        lm->ingredientFly = true;
    }
    ~FlightGuard() {
        if (LevelManager* lm = lm_.get()) {
            if (lm->ingredientFlights > 0) --lm->ingredientFlights;
            lm->ingredientFly = lm->ingredientFlights > 0;
        }
    }
    FlightGuard(const FlightGuard&) = delete;
    FlightGuard& operator=(const FlightGuard&) = delete;

  private:
    engine::Ref<LevelManager> lm_;
};

}  // namespace

engine::Routine LevelManager::StartAnimateIngredient(engine::Ref<engine::GameObject> flyer, int i) {
    FlightGuard guard(this);
    engine::World& w = world();

    engine::GameObject* destination = nullptr;
    if (target == Target::COLLECT || target == Target::ITEMS) {
        if (ingrObject) {
            if (engine::Transform* icon = ingrObject->transform().Find("Ingr" + std::to_string(i)))
                destination = &icon->gameObject();
        }
    } else if (target == Target::BLOCKS) {
        destination = blocksObject.get();
    } else if (target == Target::BOMBS) {
        destination = bombTargetObject.get();
    }

    const engine::Vec3 from = flyer ? flyer->transform().position() : engine::Vec3{};
    // Without an icon to head for the flyer stays where it is, but it still counts.
    const engine::Vec3 to = destination ? WorldPointOf(*destination) : from;
    const engine::AnimationCurve xCurve{{0, from.x}, {0.4f, to.x}};
    const engine::AnimationCurve yCurve{
        {0, from.y}, {0.2f, from.y + w.random().Range(-2.0f, 0.5f)}, {0.5f, to.y}};
    const float speed = w.random().Range(0.4f, 0.6f);
    const double start = w.clock().time;
    float d = 0;

    if (!ingrTarget.empty() && i >= 0 && static_cast<size_t>(i) < ingrTarget.size() &&
        ingrTarget[static_cast<size_t>(i)].count >= 1)
        --ingrTarget[static_cast<size_t>(i)].count;

    while (d < kFlightEnd) {
        d = static_cast<float>(w.clock().time - start) * speed;
        if (engine::GameObject* f = flyer.get()) {
            f->transform().SetPosition({xCurve.Evaluate(d), yCurve.Evaluate(d), 0});
            f->transform().localRotation += kSpinPerSecond * engine::Clock::fixedDeltaTime;
        }
        co_await engine::NextFixedStep();
    }

    if (target == Target::BOMBS) ++TargetBombs;
    if (flyer) w.Destroy(flyer.get());
    // The guard clears ingredientFly once the last flight is down.
    if (GameStatus == GameState::Playing) CheckWinLose();
}

}  // namespace bloom
