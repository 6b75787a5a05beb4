#pragma once
// A picture drawn in the world, tinted, in the order of its sorting layer and order.

#include <limits>
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class SpriteRenderer final : public Component {
  public:
    std::string sprite;  // sprite name (resources), empty draws nothing
    Color color = Color::White();
    int sortingLayer = 0;  // higher layers are drawn on top
    int sortingOrder = 0;  // within a layer, higher is drawn on top
    Vec2 size{0, 0};       // world size; zero takes the sprite's own size
    bool flipX = false, flipY = false;
    /// World height above which nothing of the picture shows (an unturned picture is cut
    /// there): what falls into a board from above comes out from behind its edge.
    float clipTop = std::numeric_limits<float>::infinity();
};

}  // namespace engine
