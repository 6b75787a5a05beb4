#pragma once
// One boost button: the pre-game choices of the level-start dialog and the in-level row
// below the board. It shows the stock, a tick for a chosen pre-game boost, a plus sign when
// the stock is empty and a lock until the boost unlocks on the map; a click chooses, arms,
// disarms or opens the boost shop.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "profile/boost_type.h"
#include "rules/figure_label.h"

namespace engine {
class Text;
}

namespace bloom {

class BoostIcon : public engine::Component {
  public:
    BoostIcon();

    /// The last button that became active.
    static thread_local BoostIcon* Instance;

    engine::Ref<engine::Text> boostCount;
    BoostType type = BoostType::None;
    /// Pre-game boosts: chosen for the next level.
    bool check = false;
    engine::Ref<engine::Text> price;
    engine::Ref<engine::GameObject> lockImage;
    /// The map level at which the boost unlocks.
    int unlockLevelnum = 0;
    engine::Ref<engine::GameObject> arrowImage;
    engine::Ref<engine::Text> describeText;
    engine::Ref<engine::GameObject> tuteImage;
    /// Buttons made non-interactive while the boost's first-use tutorial runs.
    std::vector<engine::Ref<engine::GameObject>> boostItemsblock;

    /// The button's click.
    void ActivateBoost();
    /// Disarms without spending.
    void UnCheckBoost();
    void Check();
    void UnCheck();
    void LockBoost();
    void UnLockBoost();
    /// The stock as the button shows it.
    int BoostCount() const;
    void OpenBoostShop(BoostType boostType);
    void ShowPlus(bool show);
    void InitBoost();
    void UnlockBoostItems();
    /// false starts the first-use tutorial's freeze of the other buttons, true ends it.
    void boostDataEnebale(bool enable);
    bool IsLocked() const { return false; }

    static bool IsPreGame(BoostType t) {
        return t == BoostType::Stripes || t == BoostType::Colorful_bomb;
    }
    static bool IsAimed(BoostType t) {
        return t == BoostType::Bomb || t == BoostType::Shovel || t == BoostType::Energy;
    }
    static bool IsInstant(BoostType t) {
        return t == BoostType::ExtraMoves || t == BoostType::ExtraTime;
    }

  protected:
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

  private:
    engine::GameObject* Child(const char* path) const;
    void ShowChild(const char* path, bool show) const;
    int StoredStock() const;

    // A child shown every frame, looked up once, and again only if the one found is gone (a
    // button without it is not searched every frame).
    struct KeptChild {
        engine::Ref<engine::GameObject> object;
        bool looked = false, found = false;
    };
    engine::GameObject* Kept(KeptChild& kept, const char* path) const {
        engine::GameObject* child = kept.object.get();
        if (child || (kept.looked && !kept.found)) return child;
        return LookUp(kept, path);
    }
    engine::GameObject* LookUp(KeptChild& kept, const char* path) const;

    KeptChild plus_, count_;  // "Indicator/Plus", "Indicator/Count"
    // What the stock label was last given, and for which stock.
    FigureLabel shown_;
    // The stock last read, for which kind and store generation: read again only after a write.
    int readStock_ = 0;
    BoostType readFor_ = BoostType::None;
    std::uint64_t readAt_ = 0;      // no store has generation 0
    mutable std::string stockKey_;  // the store's key of the stock, for stockKeyFor_
    mutable BoostType stockKeyFor_ = BoostType::None;
};

}  // namespace bloom
