#pragma once
// What the star chests and the prize wheel pay.

#include "profile/boost_type.h"

namespace bloom {

/// Levels in one block of chests.
inline constexpr int kChestBlock = 15;

struct BoostPrize {
    BoostType type = BoostType::None;
    int count = 0;
};

struct ChestReward {
    int stars;  // earned when the block's stars reach this
    int gems;
    BoostPrize boosts[2];
};

inline constexpr ChestReward kChests[4] = {
    {15, 1, {}},
    {25, 2, {{BoostType::Shovel, 1}}},
    {35, 3, {{BoostType::Shovel, 1}, {BoostType::Bomb, 1}}},
    {45, 4, {{BoostType::Bomb, 2}, {BoostType::Energy, 2}}},
};

/// How many chests a block with this many stars has earned (0 ... 4).
int ChestsEarned(int stars);

struct WheelSlot {
    const char* name;
    const char* icon;
    int gems;
    BoostPrize boost;
};

/// The prize wheel's slots, in the order they stand on the wheel.
inline constexpr WheelSlot kWheelSlots[8] = {
    {"Energy", "boost_energy", 0, {BoostType::Energy, 1}},
    {"Shovel", "boost_shovel", 0, {BoostType::Shovel, 1}},
    {"6 Gems", "icon_gem", 6, {}},
    {"Bomb", "boost_bomb", 0, {BoostType::Bomb, 1}},
    {"4 Gems", "icon_gem", 4, {}},
    {"Stripes", "boost_stripes", 0, {BoostType::Stripes, 1}},
    {"10 Gems", "icon_gem", 10, {}},
    {"Colorful bomb", "boost_colorful_bomb", 0, {BoostType::Colorful_bomb, 1}},
};

}  // namespace bloom
