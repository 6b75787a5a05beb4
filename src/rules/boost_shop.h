#pragma once
// The boost shop panel: two packs of one boost for gems. It opens on a boost button whose
// stock is empty; with too few gems nothing is bought and the panel offers gems instead.

#include <array>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "profile/boost_type.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace bloom {

struct BoostProduct {
    std::string icon;
    std::string description;
    std::array<int, 2> count{};
    std::array<int, 2> GemPrices{};
};

class BoostShop : public engine::Component {
  public:
    BoostShop();

    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> description;
    BoostType boostType = BoostType::None;
    /// Indexed by BoostType.
    std::vector<BoostProduct> boostProducts;

    /// Shows the panel with the packs of `type`.
    void SetBoost(BoostType type);
    /// An offer button: buys the pack its "Count" and "Price" texts show.
    void BuyBoost(engine::GameObject& offerButton);
    /// Buys `count` of `type` for `price` gems; false when the gems do not reach.
    bool BuyBoost(BoostType type, int price, int count);

  private:
    engine::GameObject* Child(const std::string& path) const;
    void ShowShortOfGems(bool shown);
};

}  // namespace bloom
