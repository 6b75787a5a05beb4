// The piece: start, colour choice, kind changes, looks and the idle animation.
#include "match/item.h"

#include <algorithm>
#include <cassert>

#include "engine/animation.h"
#include "level/level_manager.h"
#include "level/square.h"
#include "match/match_sounds.h"

namespace bloom {

const char* ToString(ItemsTypes type) {
    switch (type) {
        case ItemsTypes::NONE:
            return "NONE";
        case ItemsTypes::VERTICAL_STRIPPED:
            return "VERTICAL_STRIPPED";
        case ItemsTypes::HORIZONTAL_STRIPPED:
            return "HORIZONTAL_STRIPPED";
        case ItemsTypes::PACKAGE:
            return "PACKAGE";
        case ItemsTypes::CHOCOBOMB:
            return "CHOCOBOMB";
        case ItemsTypes::INGREDIENT:
            return "INGREDIENT";
        case ItemsTypes::BOMB:
            return "BOMB";
    }
    return "UNKNOWN";
}

namespace {

template <class T>
const T* At(const std::vector<T>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(index)];
}

}  // namespace

const PieceLooks& Item::Looks() const {
    static const PieceLooks kNone;
    return looks ? *looks : kNone;
}

LevelManager* Item::owner() const {
    // The controller the piece registered with; one made outside a level asks the class.
    LevelManager* lm = owner_.get();
    return lm ? lm : LevelManager::THIS;
}

LevelManager& Item::level() const {
    return *owner();
}

engine::Vec3 Item::RestPosition(const Square& cell) {
    engine::Vec3 p = cell.transform().position();
    p.z -= 0.2f;
    return p;
}

void Item::Awake() {
    if (!sprRenderer) {
        if (engine::Transform* s = transform().Find("Sprite"))
            sprRenderer = s->gameObject().GetComponent<engine::SpriteRenderer>();
    }
    if (!anim) {
        if (engine::Transform* s = transform().Find("Sprite"))
            anim = s->gameObject().GetComponent<engine::Animator>();
    }
    Bind("SetAppeared", [this] { SetAppeared(); });
    Bind("SetAnimationDestroyingFinished", [this] { SetAnimationDestroyingFinished(); });
    Bind("BombTick", [this] { BombTick(); });
    bound_ = true;
    if (LevelManager* lm = LevelManager::THIS) {
        owner_ = lm;
        slot_ = lm->allItems.size();
        lm->allItems.emplace_back(this);
    }
    WakeUpdateIfNeeded();
}

void Item::OnDestroy() {
    tornDown_ = true;
    StopIdle();
    if (LevelManager* lm = owner_.get()) {
        auto& list = lm->allItems;
        if (slot_ >= list.size() || list[slot_] != this) return;
        list[slot_].reset();
        if (++lm->allItemsGone * 2 < list.size()) return;
        // Close up the list, in order; the pieces left learn their new places.
        size_t kept = 0;
        for (engine::Ref<Item>& r : list) {
            Item* p = r.get();
            if (!p) continue;
            p->slot_ = kept;
            if (&list[kept] != &r) list[kept] = std::move(r);
            ++kept;
        }
        list.resize(kept);
        lm->allItemsGone = 0;
    }
}

void Item::Start() {
    item = this;
    if (preset_) {
        falling = false;
        xScale = transform().localScale.x;
        yScale = transform().localScale.y;
        return;
    }
    falling = true;
    GenColor(-1, false);
    if (NextType != ItemsTypes::NONE) {
        SetCurrentType(NextType);
        NextType = ItemsTypes::NONE;
        if (square) transform().SetPosition(RestPosition(*square));
        falling = false;
    }
    xScale = transform().localScale.x;
    yScale = transform().localScale.y;
    if (CurrentType == ItemsTypes::INGREDIENT) {
        if (engine::GameObject* arrow =
                world().Instantiate("Prefabs/arrow_ingredients", {}, &gameObject())) {
            arrow->transform().localPosition = {0.66f, -0.53f, 0};
            arrow->transform().localScale = {0.6f, 0.6f, 0.6f};
        }
    }
}

void Item::GenColor(int exceptColor, bool onlyNONEType) {
    LevelManager& lm = level();
    if (!square) return;
    const int col = square->col;
    const int row = square->row;

    // Keep a new piece from matching its left, right and lower neighbours where it can.
    auto neighbourColor = [&](int c, int r) -> int {
        Square* s = lm.GetSquare(c, r, false);
        return s && s->item ? s->item->COLOR : -1;
    };
    int left = -1, right = -1, below = -1;
    if (col >= 2) {
        if (Square* s = lm.GetSquare(col - 1, row, false); s && s->CanGoInto())
            left = neighbourColor(col - 1, row);
    }
    if (col < lm.maxCols - 1) {
        if (Square* s = lm.GetSquare(col + 1, row, false); s && s->CanGoOut())
            right = neighbourColor(col + 1, row);
    }
    if (Square* s = lm.GetSquare(col, row + 1, false); s && s->CanGoOut())
        below = neighbourColor(col, row + 1);

    int candidates[64];
    int count = 0;
    const int limit = std::min(lm.colorLimit, 64);
    for (int c = 0; c < limit; ++c) {
        if (c == exceptColor || c == left || c == right || c == below) continue;
        candidates[count++] = c;
    }
    engine::Random& rnd = world().random();
    const int chosen =
        count > 0 ? candidates[rnd.Range(0, count)] : rnd.Range(0, std::max(lm.colorLimit, 1));
    if (sprRenderer) {
        if (const std::string* s = At(Looks().items, chosen)) sprRenderer->sprite = *s;
    }

    if (IsStriped(NextType)) {
        // The pending kind came with its colour: show that colour striped and stand still.
        if (const StripedItem* s = At(Looks().stripedItems, COLOR); s && sprRenderer)
            sprRenderer->sprite =
                NextType == ItemsTypes::VERTICAL_STRIPPED ? s->vertical : s->horizontal;
        return;
    }

    if (lm.target == Target::COLLECT) {
        const int entries =
            std::min<int>(lm.NumIngredients, static_cast<int>(lm.ingrTarget.size()));
        for (int i = 0; i < entries; ++i) {
            const int onBoard = static_cast<int>(lm.GetIngredients(-1).size());
            const int r = rnd.Range(0, 10 * onBoard + 10);
            const int wanted = lm.ingrTarget[static_cast<size_t>(i)].count;
            if (r == 0 && row + 1 < lm.maxRows && !onlyNONEType && wanted >= 1 &&
                static_cast<int>(lm.GetIngredients(i).size()) < wanted) {
                SetIngr(i);
                return;
            }
        }
    }

    COLOR = chosen;
    StartCoroutine(FallingCor(*square, true), "FallingCor");
}

void Item::SetIngr(int i) {
    if (square) StartCoroutine(FallingCor(*square, true), "FallingCor");
    COLOR = kIngredientColorBase + i;
    SetCurrentType(ItemsTypes::INGREDIENT);
    const auto& entries = level().ingrTarget;
    if (sprRenderer && i >= 0 && static_cast<size_t>(i) < entries.size())
        sprRenderer->sprite = entries[static_cast<size_t>(i)].sprite;
}

void Item::SetColor(int col) {
    COLOR = col;
    if (sprRenderer) {
        if (const std::string* s = At(Looks().items, col)) sprRenderer->sprite = *s;
    }
}

std::string Item::RestSprite() const {
    if (CurrentType == ItemsTypes::INGREDIENT) {
        const auto& entries = level().ingrTarget;
        const int i = COLOR - kIngredientColorBase;
        if (i >= 0 && static_cast<size_t>(i) < entries.size())
            return entries[static_cast<size_t>(i)].sprite;
        return {};
    }
    if (CurrentType == ItemsTypes::BOMB) {
        if (const std::string* s = At(Looks().bombItems, COLOR)) return *s;
    }
    if (const std::string* s = At(Looks().items, COLOR)) return *s;
    return {};
}

void Item::Preset(int color, ItemsTypes kind, int timer) {
    preset_ = true;
    COLOR = color;
    NextType = ItemsTypes::NONE;
    SetCurrentType(kind);
    bombTimer = timer;
    if (sprRenderer) sprRenderer->sprite = RestSprite();
    if (IsStriped(kind)) StripeEffect(kind);
    // A bomb laid by hand shows its countdown and wick like one the board made.
    if (kind == ItemsTypes::BOMB && !timerText) SetupBomb();
    if (square) transform().SetPosition(RestPosition(*square));
    falling = false;
}

void Item::ChangeType() {
    if (destroying || destroyPending()) return;
    StartCoroutine(ChangeTypeCor(), "ChangeType");
}

engine::Routine Item::ChangeTypeCor() {
    if (IsStriped(NextType)) {
        StripeEffect(NextType);
        Trigger("appear");
        sounds::Play(world(), sounds::kAppearStriped);
    } else if (NextType == ItemsTypes::BOMB) {
        Trigger("appear");
        sounds::Play(world(), sounds::kAppearStriped);
        xScale /= 2;
        yScale /= 2;
        transform().localScale = transform().localScale / 1.5f;
        // A piece that already breathes breathes around its new size from now on; with the
        // old bounds it would stretch sideways and flatten to a line within seconds.
        if (idle_.on) {
            idle_.low = xScale - 0.05f * 0.5f;
            idle_.high = xScale;
        }
    }
    while (!appeared) {
        // A clip started over the appear animation (a chain, a hint) ends it early; the
        // new kind must not wait for an event that will never come.
        if (!anim || !anim->isActiveAndEnabled() ||
            (!anim->IsPlaying("appear") && !anim->GetTrigger("appear"))) {
            SetAppeared();
            break;
        }
        co_await engine::NextFixedStep();
    }
    if (NextType == ItemsTypes::NONE) co_return;
    if (NextType == ItemsTypes::BOMB) {
        if (sprRenderer) {
            if (const std::string* s = At(Looks().bombItems, COLOR)) sprRenderer->sprite = *s;
        }
        SetupBomb();
    }
    SetCurrentType(NextType);
    NextType = ItemsTypes::NONE;
}

void Item::StripeEffect(ItemsTypes kind) {
    engine::Transform* spriteChild = transform().Find("Sprite");
    if (!spriteChild) return;
    if (engine::GameObject* deco =
            world().Instantiate("Prefabs/StripeEffect", {}, &spriteChild->gameObject())) {
        deco->transform().localScale = {1, 1, 1};
        deco->transform().localPosition = {0, 0, 0};
        if (kind == ItemsTypes::HORIZONTAL_STRIPPED) deco->transform().localRotation = 90;
    }
    if (auto* r = spriteChild->gameObject().GetComponent<engine::SpriteRenderer>())
        r->sortingOrder = 3;
    if (!appearingEffect.empty()) {
        if (engine::GameObject* fx = world().Instantiate(appearingEffect, transform().position()))
            world().Destroy(fx, 2);
    }
}

void Item::AwakeItem() {
    awaken = true;
    Trigger("Idle");
    if (CurrentType == ItemsTypes::BOMB) {
        SetLight();
    } else if (sprRenderer) {
        if (const std::string* s = At(Looks().itemsAnimation, COLOR)) sprRenderer->sprite = *s;
    }
}

void Item::SleepItem() {
    awaken = false;
    Trigger("IdleStop");
    if (CurrentType != ItemsTypes::BOMB && sprRenderer) {
        if (CurrentType == ItemsTypes::INGREDIENT) {
            sprRenderer->sprite = RestSprite();
        } else if (const std::string* s = At(Looks().items, COLOR)) {
            sprRenderer->sprite = *s;
        }
    }
    if (light) light->SetActive(false);
}

void Item::SetLight() {
    if (!light && !bombSelection.empty()) {
        if (engine::GameObject* marker = world().Instantiate(bombSelection, {}, &gameObject())) {
            marker->name = "BombSelection";
            marker->transform().localPosition = {0, 0, 0};
            const float s = CurrentType == ItemsTypes::BOMB ? 3.6f : 2.0f;
            marker->transform().localScale = {s, s, s};
            light = marker;
        }
    }
    if (light) light->SetActive(true);
}

void Item::SetAppeared() {
    appeared = true;
    if (NextType != ItemsTypes::BOMB) StartIdleAnim();
}

void Item::StartIdleAnim() {
    // One breathing loop per piece: a second appear must not double its speed.
    if (idle_.on) return;
    idle_.on = true;
    idle_.low = xScale - 0.05f;
    idle_.high = xScale;
    idle_.speed = 0.02f + static_cast<float>(world().random().NextDouble()) * 0.05f;
    idle_.shrinking = true;
    if (!breathing_) {
        engine::GameObject& host = owner_ ? owner_->gameObject() : gameObject();
        PieceBreathing* b = host.GetComponent<PieceBreathing>();
        breathing_ = b ? b : &host.AddComponent<PieceBreathing>();
    }
    // A piece switched off joins when it is switched on again (OnEnable).
    if (enableDelivered()) breathing_->Add(*this);
    IdleStep();
}

// Only pieces that are switched on are on the breathing list: one switched off keeps its
// pose, and goes on from it once it is back.
void Item::OnEnable() {
    if (!idle_.on || destroying) return;
    if (PieceBreathing* b = breathing_.get()) b->Add(*this);
}

void Item::OnDisable() {
    if (PieceBreathing* b = breathing_.get()) b->Remove(*this);
}

void Item::StopIdle() {
    idle_.on = false;
    if (PieceBreathing* b = breathing_.get()) b->Remove(*this);
}

// One step of the idle breathing; it runs on the fixed step until the piece is destroyed.
void Item::IdleStep() {
    if (destroying) {
        StopIdle();
        return;
    }
    SetBreathStep();
    Breathe();
}

void Item::SetBreathStep() {
    // Worked out once: the speed is set as the breathing starts. Shrinking takes the step
    // off x and puts it on y, growing the other way round.
    const float step = engine::Clock::fixedDeltaTime * idle_.speed;
    idle_.stepX = idle_.shrinking ? -step : step;
    idle_.stepY = idle_.shrinking ? step : -step;
}

inline void Item::Breathe() {
    // Both bounds are compared without a branch, so the one branch left goes the same way
    // for every piece but one that turns: which way each piece goes from step to step is
    // more than the branch predictor can follow. The step held is this direction's, and
    // x - s is x + (-s) to the bit: the scales are the sums they always were.
    const unsigned shrinking = idle_.shrinking;
    const unsigned goes = (shrinking & static_cast<unsigned>(xScale > idle_.low)) |
                          (~shrinking & 1u & static_cast<unsigned>(xScale < idle_.high));
    if (goes) {
        xScale += idle_.stepX;
        yScale += idle_.stepY;
    } else {
        idle_.shrinking = !shrinking;
        idle_.stepX = -idle_.stepX;
        idle_.stepY = -idle_.stepY;
    }
    transform().localScale = {xScale, yScale, 1};
}

void Item::WakeUpdateIfNeeded() {
    const bool work = CurrentType != debugType || CurrentType == ItemsTypes::BOMB;
    if (work != hookActive(Hook::Update)) SetHookActive(Hook::Update, work);
}

void Item::Update() {
    WakeUpdateIfNeeded();
    if (CurrentType != debugType && CurrentType != ItemsTypes::INGREDIENT && owner() &&
        level().gameStatus() == GameState::Playing) {
        // A kind changed by hand while testing: turn the piece properly.
        NextType = debugType;
        ChangeType();
    }
    if (CurrentType == ItemsTypes::BOMB && timerText) {
        if (auto* t = timerText->GetComponent<engine::Text>()) t->text = std::to_string(bombTimer);
    }
}

void PieceBreathing::Awake() {
    SetHookActive(Hook::FixedUpdate, false);
}

void PieceBreathing::Add(Item& piece) {
    piece.SetBreathStep();
    if (Has(piece)) return;
    piece.idle_.slot = pieces_.size();
    pieces_.push_back(&piece);
    SetHookActive(Hook::FixedUpdate, true);
}

void PieceBreathing::Remove(Item& piece) {
    if (!Has(piece)) return;
    const size_t slot = piece.idle_.slot;
    pieces_[slot] = pieces_.back();
    pieces_[slot]->idle_.slot = slot;
    pieces_.pop_back();
    if (pieces_.empty()) SetHookActive(Hook::FixedUpdate, false);
}

void PieceBreathing::FixedUpdate() {
    // Every piece here is switched on (switching one off takes it off the list) and none
    // is being destroyed: starting to destroy a piece takes it off (DestroyItem), and one
    // that starts breathing meanwhile leaves at once (IdleStep).
    for (Item* p : pieces_) {
        assert(!p->destroying && p->enableDelivered());
        p->Breathe();
    }
}

void ItemAnimEvents::Awake() {
    Bind("SetAnimationDestroyingFinished", [this] { SetAnimationDestroyingFinished(); });
    Bind("SetAppeared", [this] {
        if (item) item->SetAppeared();
    });
}

}  // namespace bloom
