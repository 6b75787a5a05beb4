#pragma once
// Runs the failure animation of a timed bomb that ran out: it flies to the centre, shakes,
// and blasts its light over the board.

#include <functional>

#include "engine/engine.h"

namespace bloom {

class AnimatorHelper : public engine::Component {
  public:
    static thread_local AnimatorHelper* Instance;

    void BombFailed(engine::GameObject& obj, engine::Vec3 startPos, engine::Vec3 endPos,
                    float speed, std::function<void()> callback);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

  private:
    engine::Routine BombFailedCor(engine::Ref<engine::GameObject> obj, engine::Vec3 startPos,
                                  engine::Vec3 endPos, float speed, std::function<void()> callback);
};

}  // namespace bloom
