#pragma once
// The boosts a player can own. The stock of each is the integer stored under its member's
// name ("Bomb"); reports to the online profile use its number ("Boost_3").

#include <optional>
#include <string_view>

namespace bloom {

enum class BoostType {
    ExtraMoves = 0,
    Stripes,
    ExtraTime,
    Bomb,
    Colorful_bomb,
    Shovel,
    Energy,
    None
};

inline constexpr BoostType kAllBoosts[] = {
    BoostType::ExtraMoves,    BoostType::Stripes, BoostType::ExtraTime, BoostType::Bomb,
    BoostType::Colorful_bomb, BoostType::Shovel,  BoostType::Energy};

/// The member's name, which is also its store key; "None" for None.
const char* ToString(BoostType type);
std::optional<BoostType> BoostTypeFromName(std::string_view name);

}  // namespace bloom
