#include "rules/boost_shop.h"

#include <cstdlib>

#include "ads/analytics.h"
#include "engine/ui.h"
#include "level/level_manager.h"
#include "profile/init_script.h"

namespace bloom {

namespace {

// The number in a label, ignoring everything but digits and a leading minus ("x 3" -> 3).
int NumberIn(const std::string& text) {
    std::string digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || (c == '-' && digits.empty())) digits += c;
    return std::atoi(digits.c_str());
}

// The pack a purchase is reported as: by its size, empty for a size the shop does not sell.
const char* PackName(int count) {
    switch (count) {
        case 3:
            return "Pack_1";
        case 5:
            return "Pack_2";
        case 10:
            return "Pack_3";
        default:
            return "";
    }
}

}  // namespace

BoostShop::BoostShop() {
    // From a control: "BuyBoost 1" is offer 1 of the panel; "BuyBoost Bomb 7 2" buys two
    // bombs for seven gems.
    Bind("BuyBoost", [this](const std::vector<std::string>& args) {
        if (args.size() == 1) {
            if (engine::GameObject* offer = Child("Image/BuyBoost" + args[0])) BuyBoost(*offer);
        } else if (args.size() >= 3) {
            if (auto type = BoostTypeFromName(args[0]))
                BuyBoost(*type, std::atoi(args[1].c_str()), std::atoi(args[2].c_str()));
        }
    });
    Bind("SetBoost", [this](const std::vector<std::string>& args) {
        if (args.empty()) return;
        if (auto type = BoostTypeFromName(args[0])) SetBoost(*type);
    });
}

engine::GameObject* BoostShop::Child(const std::string& path) const {
    engine::Transform* t = transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

void BoostShop::ShowShortOfGems(bool shown) {
    if (engine::GameObject* note = Child("Image/NotEnough")) note->SetActive(shown);
}

void BoostShop::SetBoost(BoostType type) {
    boostType = type;
    ShowShortOfGems(false);
    gameObject().SetActive(true);
    const auto index = static_cast<std::size_t>(type);
    if (index >= boostProducts.size()) return;
    const BoostProduct& product = boostProducts[index];
    if (icon) icon->sprite = product.icon;
    if (description) description->text = product.description;
    for (std::size_t k = 0; k < 2; ++k) {
        const std::string offer = "Image/BuyBoost" + std::to_string(k + 1);
        if (engine::GameObject* count = Child(offer + "/Count"))
            if (auto* text = count->GetComponent<engine::Text>())
                text->text = "x " + std::to_string(product.count[k]);
        if (engine::GameObject* price = Child(offer + "/Price"))
            if (auto* text = price->GetComponent<engine::Text>())
                text->text = std::to_string(product.GemPrices[k]);
    }
}

void BoostShop::BuyBoost(engine::GameObject& offerButton) {
    auto number = [&](const char* child) {
        engine::Transform* t = offerButton.transform().Find(child);
        auto* text = t ? t->gameObject().GetComponent<engine::Text>() : nullptr;
        return text ? NumberIn(text->text) : 0;
    };
    BuyBoost(boostType, number("Price"), number("Count"));
}

bool BoostShop::BuyBoost(BoostType type, int price, int count) {
    engine::World& w = world();
    w.audio().PlayOneShot("click");
    InitScript* profile = InitScript::Instance;
    if (!profile || type == BoostType::None || count < 1 || price < 0) return false;
    if (InitScript::Gems < price) {
        // Nothing is bought; the panel stays open (the level stays paused under it) and
        // offers gems for a video instead.
        ShowShortOfGems(true);
        return false;
    }
    profile->SpendGems(price);  // plays the cash sound
    profile->BuyBoost(type, price, count);
    if (price >= 1) GameAnalytics::BoosterBought(ToString(type), PackName(count));
    gameObject().SendMessage("CloseMenu");
    return true;
}

}  // namespace bloom
