#pragma once
// The screens of rewarded videos: the reward popup "CanvasGlobal/Reward" and the video
// buttons ("Image/Video") of the panels that offer a video.

#include "engine/engine.h"

namespace bloom {

void BuildAdScreens(engine::World& w, engine::GameObject& global);

}  // namespace bloom
