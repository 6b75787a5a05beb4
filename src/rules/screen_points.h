#pragma once
// Where a display object is in the world: goal flights and bonus flowers start on or fly
// to labels and icons of the screen.

#include "engine/engine.h"

namespace bloom {

/// The world point under the centre of a screen-space UI object; the plain world position
/// of anything else.
engine::Vec3 WorldPointOf(const engine::GameObject& object);

}  // namespace bloom
