/*
 * Runs one boost button: each frame it brings the stock from the store to the label, and on a
 * click it picks, arms, disarms or opens the shop. A pre-game pick only sets a counter on
 * LevelManager, and an in-level boost is handed to SetActivatedBoost; neither path takes from the
 * stock here. On enabling, the button settles its unlock, which can give one free boost and start
 * a tutorial that blocks dragging on the board. That tutorial ends when boostDataEnebale(true) is
 * called after the boost has been used on a cell.
 */
#include "rules/boost_icon.h"

#include "engine/ui.h"
#include "level/level_manager.h"
#include "profile/init_script.h"
#include "rules/boost_shop.h"

namespace bloom {

namespace {

constexpr const char* kSelectHint = "Tap to select power";
constexpr const char* kUseHint = "Tap on items to use power";
// The pre-game Stripes boost turns this many plain pieces striped when play starts.
constexpr int kStripedPieces = 2;

// A reference that is not set is skipped, so buttons without a pointer or tutorial picture run the
// same code.
void SetShown(const engine::Ref<engine::GameObject>& obj, bool shown) {
    if (engine::GameObject* o = obj.get()) o->SetActive(shown);
}

bool Shown(const engine::Ref<engine::GameObject>& obj) {
    return obj && obj->activeSelf();
}

}  // namespace

thread_local BoostIcon* BoostIcon::Instance = nullptr;

BoostIcon::BoostIcon() {
    Bind("ActivateBoost", [this] { ActivateBoost(); });
}

// The path is relative to this button, and null means there is no such child, which callers must
// test.
engine::GameObject* BoostIcon::Child(const char* path) const {
    engine::Transform* t = transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

void BoostIcon::ShowChild(const char* path, bool show) const {
    if (engine::GameObject* obj = Child(path)) obj->SetActive(show);
}

int BoostIcon::StoredStock() const {
    if (type == BoostType::None) return 0;
    // Read every frame: the key is spelled out once (again if the button's kind changes).
    if (stockKeyFor_ != type || stockKey_.empty()) {
        stockKey_ = ToString(type);
        stockKeyFor_ = type;
    }
    return world().store().GetInt(stockKey_);
}

int BoostIcon::BoostCount() const {
    // What the label shows is the stored stock, refreshed every frame.
    return StoredStock();
}

void BoostIcon::OnEnable() {
    // Set before the camera check below, so the empty button can become Instance too.
    Instance = this;
    if (!boostCount)
        if (engine::GameObject* count = Child("Indicator/Count/Count"))
            boostCount = count->GetComponent<engine::Text>();
    // The empty button that stands for "nothing armed" sits on the camera and does nothing.
    if (gameObject().name == "Main Camera") return;
    if (LevelManager::THIS && LevelManager::THIS->gameStatus() == GameState::Map)
        ShowChild("Indicator/Count/Check", false);
    UnlockBoostItems();
}

void BoostIcon::OnDestroy() {
    // A button enabled later has already taken Instance over, and that one must stay registered.
    if (Instance == this) Instance = nullptr;
}

void BoostIcon::Update() {
    // The store says when anything in it changed: the stock is looked up only then.
    const std::uint64_t generation = world().store().generation();
    // The kind is compared as well, because changing type alone writes nothing to the store and
    // leaves its generation as it was.
    if (generation != readAt_ || type != readFor_) {
        readStock_ = StoredStock();
        readFor_ = type;
        readAt_ = generation;
    }
    const int stock = readStock_;
    engine::Text* label = boostCount.get();
    if (shown_.Needs(label, stock)) shown_.Show(*label, std::to_string(stock));
    // A ticked button is left alone, so its tick, which sits under Indicator/Count, stays visible
    // whatever the stock is. Otherwise stock 0 shows the plus and hides the count, and stock 3
    // does the opposite.
    if (!check) ShowPlus(stock < 1);
}

// Records failure as well as success. With looked true and found false, Kept returns null without
// another search; a child that was found and later destroyed still has found true, so it is
// searched for again.
engine::GameObject* BoostIcon::LookUp(KeptChild& kept, const char* path) const {
    engine::GameObject* child = Child(path);
    kept.object = child;
    kept.looked = true;
    kept.found = child != nullptr;
    return child;
}

void BoostIcon::ShowPlus(bool show) {
    // Asked every frame: SetActive does nothing where nothing changes.
    if (engine::GameObject* plus = Kept(plus_, "Indicator/Plus")) plus->SetActive(show);
    if (engine::GameObject* count = Kept(count_, "Indicator/Count")) count->SetActive(!show);
}

// Changes only the flag and the picture. The counter on LevelManager is set by ActivateBoost, and
// the two must be kept in step.
void BoostIcon::Check() {
    check = true;
    ShowChild("Indicator/Count/Check", true);
    ShowChild("Indicator/Count/Count", false);
}

void BoostIcon::UnCheck() {
    check = false;
    ShowChild("Indicator/Count/Check", false);
    ShowChild("Indicator/Count/Count", true);
}

// Clears the counters of all three pre-game boosts, not just this button's, while only this
// button's own tick is removed.
void BoostIcon::InitBoost() {
    ShowChild("Indicator/Count/Check", false);
    ShowChild("Indicator/Count/Count", true);
    if (LevelManager* lm = LevelManager::THIS) {
        lm->BoostColorfullBomb = 0;
        lm->BoostPackage = 0;
        lm->BoostStriped = 0;
    }
    check = false;
}

void BoostIcon::LockBoost() {
    if (auto* image = GetComponent<engine::Image>()) image->color.a = 0.5f;
    ShowChild("Indicator", false);
}

void BoostIcon::UnLockBoost() {
    // Sets plain opaque white rather than restoring an earlier colour, so a tint given to the
    // image does not survive unlocking.
    if (auto* image = GetComponent<engine::Image>()) image->color = engine::Color{1, 1, 1, 1};
    ShowChild("Indicator", true);
    if (Shown(tuteImage)) tuteImage->SetActive(false);
}

// Resets the reference directly, because SetActivatedBoost(nullptr) would spend one from the stock
// during play.
void BoostIcon::UnCheckBoost() {
    if (LevelManager* lm = LevelManager::THIS) {
        lm->activatedBoost.reset();
        lm->UnLockBoosts();
    }
}

void BoostIcon::ActivateBoost() {
    LevelManager* lm = LevelManager::THIS;
    if (!lm) return;
    // Tested before the game state and the stock, so an armed boost can be taken back in any
    // state.
    if (lm->activatedBoost.get() == this) {
        UnCheckBoost();
        // Arming during the tutorial hid the arrow, so a hidden arrow on a blocked board means the
        // tutorial went back a step.
        if (lm->DragBlocked() && arrowImage && !arrowImage->activeSelf()) {
            // Disarmed during its first-use tutorial: the pointer comes back.
            SetShown(arrowImage, true);
            SetShown(tuteImage, true);
            if (describeText) describeText->text = kSelectHint;
            lm->tuteEnabled = true;
        }
        return;
    }
    const GameState state = lm->gameStatus();
    if (state != GameState::Map && state != GameState::Playing) return;
    // Unticking comes before the stock test, so a second click removes the pick instead of opening
    // the shop.
    if (check) {
        UnCheck();
        if (type == BoostType::Colorful_bomb) lm->BoostColorfullBomb = 0;
        if (type == BoostType::Stripes) lm->BoostStriped = 0;
        return;
    }
    if (BoostCount() < 1) {
        OpenBoostShop(type);
        return;
    }
    if (type == BoostType::Stripes) {
        // Only notes how many pieces to stripe; SetPreBoosts spends the boost when play starts.
        lm->BoostStriped = kStripedPieces;
        Check();
    } else if (type == BoostType::Colorful_bomb) {
        lm->BoostColorfullBomb = 1;
        Check();
    } else if (type != BoostType::None) {
        const bool frozen = lm->DragBlocked();
        // For ExtraMoves and ExtraTime the effect happens inside this call, and nothing is left
        // armed when it returns.
        lm->SetActivatedBoost(this);
        if (frozen && Shown(arrowImage)) {
            if (describeText) describeText->text = kUseHint;
            arrowImage->SetActive(false);
        }
    }
}

void BoostIcon::OpenBoostShop(BoostType boostType) {
    world().audio().PlayOneShot("click");
    // The search includes inactive objects because the panel may be hidden until SetBoost
    // activates it.
    engine::GameObject* global = world().FindIncludingInactive("CanvasGlobal");
    engine::Transform* shop = global ? global->transform().Find("BoostShop") : nullptr;
    if (!shop) return;
    if (auto* panel = shop->gameObject().GetComponent<BoostShop>()) panel->SetBoost(boostType);
}

// Pre-game and aimed boosts unlock differently. With unlockLevelnum 5, a pre-game boost first seen
// at open level 7 is unlocked with a free one. An aimed boost gets the free one and the tutorial
// only at level 5 exactly; at 7 it is just marked unlocked.
void BoostIcon::UnlockBoostItems() {
    engine::Store& store = world().store();
    LevelManager* lm = LevelManager::THIS;
    InitScript* profile = InitScript::Instance;
    const int level = store.GetInt(keys::kOpenLevel);
    const std::string key = std::string("Unlock_") + ToString(type);
    // The mark is stored and flushed before the gift is given, so the next enabling finds 1 and
    // gives nothing more.
    auto unlock = [&] {
        store.SetInt(key, 1);
        store.Flush();
    };

    if (IsPreGame(type)) {
        if (level >= unlockLevelnum && store.GetInt(key) == 0) {
            unlock();
            if (profile) profile->BuyBoost(type, 0, 1);
            // The free boost is not armed as well: nothing reads an armed pre-game boost,
            // and an armed button would keep the pause dialog shut.
        }
    } else if (IsAimed(type)) {
        if (level > unlockLevelnum && store.GetInt(key) == 0) unlock();
        if (level == unlockLevelnum) {
            if (store.GetInt(key) == 0) {
                unlock();
                if (profile) profile->BuyBoost(type, 0, 1);
                SetShown(arrowImage, true);
                SetShown(tuteImage, true);
                if (describeText) describeText->text = kSelectHint;
                if (lm) {
                    lm->SetDragBlocked(true);  // the board waits until the boost is used
                    lm->tuteEnabled = true;
                }
                boostDataEnebale(false);
            } else {
                SetShown(arrowImage, false);
            }
        } else {
            SetShown(arrowImage, false);
        }
    }

    if (lockImage && type != BoostType::ExtraMoves && type != BoostType::ExtraTime &&
        type != BoostType::None) {
        // Read again after the branches above, so a boost unlocked a moment ago shows no lock.
        const bool locked = store.GetInt(key) == 0;
        lockImage->SetActive(locked);
        if (IsAimed(type) && locked) {
            if (level == unlockLevelnum) {
                SetShown(tuteImage, true);
                if (describeText) describeText->text = kSelectHint;
                if (lm) lm->tuteEnabled = true;
            } else {
                lockImage->SetActive(true);
            }
        }
    }
}

void BoostIcon::boostDataEnebale(bool enable) {
    LevelManager* lm = LevelManager::THIS;
    if (enable) {
        if (lm) lm->tuteEnabled = false;
        SetShown(tuteImage, false);
        SetShown(arrowImage, false);
        if (describeText) describeText->text.clear();
        return;
    }
    for (const engine::Ref<engine::GameObject>& obj : boostItemsblock) {
        // This button must stay clickable, since the tutorial asks the player to press it.
        if (!obj || obj.get() == &gameObject()) continue;
        if (auto* button = obj->GetComponent<engine::Button>()) button->interactable = false;
    }
    // LevelManager keeps the list so that BoostTapOnSquare can make these buttons interactable
    // again once tuteEnabled is false.
    if (lm) lm->boostItemsblockObj = boostItemsblock;
}

}  // namespace bloom
