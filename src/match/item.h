#pragma once
// A piece on the board: a coloured plain piece, a striped piece, an ingredient or a timed
// bomb. It knows its cell, chooses its colour when it starts, changes its kind, shows the
// selected look while it is part of a chain, falls into its cell and is destroyed.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace engine {
class Animator;
}

namespace bloom {

class Square;
class LevelManager;
class PieceBreathing;

/// The clip a piece made by a reshuffle grows in with, once the old piece has gone.
inline constexpr const char* kAppearAfterShuffle = "appearAfterShuffle";

/// Piece kinds. The numbers are stored in piece fields and compared; keep them.
enum class ItemsTypes {
    NONE = 0,
    VERTICAL_STRIPPED,
    HORIZONTAL_STRIPPED,
    PACKAGE,
    CHOCOBOMB,
    INGREDIENT,
    BOMB,
};

/// The member name ("VERTICAL_STRIPPED"); "UNKNOWN" outside the enumeration.
const char* ToString(ItemsTypes type);
inline bool IsStriped(ItemsTypes t) {
    return t == ItemsTypes::VERTICAL_STRIPPED || t == ItemsTypes::HORIZONTAL_STRIPPED;
}

/// The two striped pictures of one colour.
/// An ingredient's colour is this plus its goal entry, so it never matches a plain colour.
inline constexpr int kIngredientColorBase = 1000;

struct StripedItem {
    std::string horizontal;
    std::string vertical;
};

/// A piece's pictures; each list is indexed by the colour.
struct PieceLooks {
    std::vector<std::string> items;
    std::vector<std::string> itemsAnimation;
    std::vector<StripedItem> stripedItems;
    std::vector<std::string> packageItems;
    std::vector<std::string> ChocoBombItems;
    std::vector<std::string> bombItems;
};

class Item final : public engine::Component {
    // What the breathing of every piece reads and writes each fixed step, first: next to
    // the component's own flags, on one cache line.
    struct Idle {
        bool on = false;
        bool shrinking = true;
        float low = 0, high = 0, speed = 0;
        // A step's change of the x and y scale in the direction it goes now: set as the
        // breathing starts and when the piece joins the list, turned with the direction.
        float stepX = 0, stepY = 0;
        size_t slot = 0;  // place in the breathing list while on
    } idle_;

  public:
    float xScale = 1;
    float yScale = 1;
    bool destroying = false;

    /// Looks, set by the piece template and shared by every piece it makes (they never
    /// change); none: no pictures.
    std::shared_ptr<const PieceLooks> looks;
    const PieceLooks& Looks() const;
    engine::Ref<engine::SpriteRenderer> sprRenderer;

    engine::Ref<Square> square;
    bool falling = false;
    ItemsTypes NextType = ItemsTypes::NONE;
    ItemsTypes CurrentType = ItemsTypes::NONE;
    /// Kept equal to CurrentType; a different kind set through SetDebugType (from a
    /// debugger or a tool) turns the piece at its next Update.
    ItemsTypes debugType = ItemsTypes::NONE;
    /// Colour index; ingredients carry kIngredientColorBase + their goal entry. -1 until the piece
    /// starts (or is given a colour), so that neighbours see no colour yet.
    int COLOR = -1;
    engine::Ref<engine::Animator> anim;
    bool animationFinished = false;
    bool appeared = false;

    // Template paths: names that live as long as the program (a piece is built by the
    // thousand, and a copied path of this length would cost an allocation each).
    // Timed bombs.
    std::string_view timerTextPrefab = "Prefabs/BombTimerText";
    engine::Ref<engine::GameObject> timerText;
    int bombTimer = 0;
    std::string_view wickBurningPrefab = "Prefabs/Effects/WickBurning";

    std::string_view bombSelection = "Prefabs/BombSelection";
    engine::Ref<engine::GameObject> light;
    bool awaken = false;
    std::string_view appearingEffect = "Prefabs/Effects/Appearing";
    bool extraChecked = false;
    engine::Ref<Item> item;

    ItemsTypes currentType() const { return CurrentType; }
    void SetCurrentType(ItemsTypes t) {
        CurrentType = t;
        debugType = t;
        WakeUpdateIfNeeded();
    }
    void SetDebugType(ItemsTypes t) {
        debugType = t;
        WakeUpdateIfNeeded();
    }
    ItemsTypes nextType() const { return NextType; }
    void SetNextType(ItemsTypes t) { NextType = t; }
    /// Kind and next kind are both NONE.
    bool IsPlain() const { return CurrentType == ItemsTypes::NONE && NextType == ItemsTypes::NONE; }
    /// Striped pieces.
    bool IsExtraItem() const { return IsStriped(CurrentType); }

    // --- colour and kind -----------------------------------------------------------
    /// Chooses the colour (or makes the piece an ingredient) and starts its fall.
    void GenColor(int exceptColor = -1, bool onlyNONEType = false);
    void SetIngr(int i);
    void SetColor(int col);
    /// Gives the piece a colour and a kind at once, without a fall or a random choice:
    /// for boards laid out by hand (tests, scenarios, tools). Ingredients take
    /// `color` = kIngredientColorBase + goal entry. Call before the piece starts, or at any time
    /// after.
    void Preset(int color, ItemsTypes kind, int timer = 0);
    /// Applies NextType once the appear animation has played.
    void ChangeType();
    void StripeEffect(ItemsTypes kind);
    /// The picture this piece shows for its colour and kind at rest.
    std::string RestSprite() const;

    // --- looks -----------------------------------------------------------------------
    void AwakeItem();
    void SleepItem();
    void SetLight();
    void SetAppeared();
    void StartIdleAnim();
    /// Fires an animator trigger if the piece has an animator.
    void Trigger(const char* name);

    // --- falling ---------------------------------------------------------------------
    /// Moves the piece's references into `target` (the cell below, across holes).
    void CheckNeedToFall(Square* target);
    /// Starts the fall into the piece's own cell unless it is falling already.
    void StartFalling();
    /// The fall into `cell` from where the piece is now.
    engine::Routine FallingCor(Square& cell, bool animate);
    /// The sprite is still on its way to its cell (falling is released earlier, at 30 %).
    bool IsMoving() const { return moving_; }
    /// The diagonal slide into an empty cell below; whether the piece moved.
    bool GetNearEmptySquares();

    // --- destruction -------------------------------------------------------------------
    /// Starts destroying the piece (once). anim_name and explEffect are accepted for the
    /// callers that pass them and have no effect.
    void DestroyItem(bool showScore = false, const std::string& anim_name = "",
                     bool explEffect = false, bool directly = false);
    void PlayDestroyAnimation(const std::string& name);
    void DestroyHorizontal(bool boost);
    void DestroyVertical(bool boost);
    /// The line sweep from this piece through its row (horrizontal) or column.
    engine::Routine DestroyStrippedCor(bool boost, bool horrizontal);
    /// Removal without score, goal counting or damage (the reshuffle).
    void SmoothDestroy();
    /// Called by the destroy animation's end.
    void SetAnimationDestroyingFinished() { animationFinished = true; }

    /// Bomb set-up once a piece has turned into a bomb.
    void SetupBomb();
    /// One move has ended: the countdown of a bomb (defined with the bomb rules, src/rules).
    void BombTick();
    /// Whether "BombTick" reaches this piece: it is bound when the piece wakes, and gone
    /// with it.
    bool HearsBombTick() const { return bound_ && !tornDown_; }
    void BombFailedAnimCallBack();

    /// The cell's position moved 0.2 toward the camera: where a piece stands.
    static engine::Vec3 RestPosition(const Square& cell);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class PieceBreathing;
    engine::Routine ChangeTypeCor();
    /// Update has work only for a kind set by hand or a bomb's countdown label; otherwise
    /// it sleeps, so a still board costs no call per piece.
    void WakeUpdateIfNeeded();
    void StopIdle();
    void IdleStep();
    void Breathe();  // the scale step of IdleStep
    void SetBreathStep();
    /// The fall from `start`, `distance` away from `cell`.
    engine::Routine Fall(Square& cell, bool animate, engine::Vec3 start, float distance);
    engine::Routine DestroyCor(bool showScore, bool directly);
    engine::Routine SmoothDestroyCor();
    bool DestroyAnimationDone();
    LevelManager& level() const;
    LevelManager* owner() const;

    bool preset_ = false;      // colour and kind given by Preset: Start chooses nothing
    uint64_t fallTicket_ = 0;  // the newest fall owns the position
    bool moving_ = false;
    bool bound_ = false;     // Awake has run and bound the piece's operations
    bool tornDown_ = false;  // OnDestroy has run: routines started now would never run
    engine::Ref<PieceBreathing> breathing_;
    engine::Ref<LevelManager> owner_;  // the controller this piece is registered with
    size_t slot_ = 0;                  // this piece's place in the controller's allItems
};

/// Drives the idle breathing of every piece of a world from one fixed step, so pieces at
/// rest are on no per-frame list of their own. Lives next to the level controller.
class PieceBreathing final : public engine::Component {
  public:
    /// Breathes the piece from the next fixed step on, while it is switched on.
    void Add(Item& piece);
    void Remove(Item& piece);
    bool Has(const Item& piece) const {
        return piece.idle_.slot < pieces_.size() && pieces_[piece.idle_.slot] == &piece;
    }
    size_t breathing() const { return pieces_.size(); }

  protected:
    void Awake() override;
    void FixedUpdate() override;

  private:
    std::vector<Item*> pieces_;
};

/// Sits next to the piece's animator; the animation events of the piece's clips land here.
class ItemAnimEvents : public engine::Component {
  public:
    engine::Ref<Item> item;

    void SetAnimationDestroyingFinished() {
        if (item) item->SetAnimationDestroyingFinished();
    }

  protected:
    void Awake() override;
};

}  // namespace bloom
