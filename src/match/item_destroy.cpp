// Destroying a piece: its destruction routine, the line sweep of striped pieces and the
// quiet removal used by the reshuffle.
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"
#include "match/match_sounds.h"

namespace bloom {

namespace {

// Counts the sweeps in progress, so that the falling routine can wait for chained lines
// that have not reached their next piece yet. Lives in the routine's frame: a sweep that is
// cut short with its piece still counts down.
class SweepGuard {
  public:
    explicit SweepGuard(LevelManager* lm) : lm_(lm) {
        if (lm) ++lm->activeSweeps;
    }
    ~SweepGuard() {
        if (LevelManager* lm = lm_.get()) --lm->activeSweeps;
    }
    SweepGuard(const SweepGuard&) = delete;
    SweepGuard& operator=(const SweepGuard&) = delete;

  private:
    engine::Ref<LevelManager> lm_;
};

bool TakesSweepHit(SquareTypes t) {
    return t == SquareTypes::BLOCK || t == SquareTypes::SOLIDBLOCK || t == SquareTypes::THRIVING;
}

}  // namespace

void Item::Trigger(const char* name) {
    if (!anim) return;
    // Nothing may cut the destroy animation short: the board waits for its end.
    const std::string_view n = name;
    if (destroying && n != "destroy" && n != "disAppear") return;
    // A landing squash would cut the pop-in short before it reports its end.
    if (n == "stop" && anim->IsPlaying("appear")) return;
    anim->SetTrigger(name);
}

void Item::DestroyItem(bool showScore, const std::string& anim_name, bool explEffect,
                       bool directly) {
    (void)anim_name;
    (void)explEffect;
    if (destroying || destroyPending()) return;
    StopIdle();
    destroying = true;
    if (square && square->item == this) square->item = nullptr;
    StartCoroutine(DestroyCor(showScore, directly), "DestroyItem");
}

void Item::PlayDestroyAnimation(const std::string& name) {
    Trigger(name.c_str());
}

bool Item::DestroyAnimationDone() {
    if (animationFinished) return true;
    // A piece without a running animator would never hear the end of its animation.
    if (!anim || !anim->isActiveAndEnabled() ||
        (!anim->IsPlaying("destroy") && !anim->GetTrigger("destroy"))) {
        animationFinished = true;
    }
    return animationFinished;
}

engine::Routine Item::DestroyCor(bool showScore, bool directly) {
    LevelManager& lm = level();
    Trigger("IdleStop");
    if (IsExtraItem()) Trigger("destroy");
    if (CurrentType != ItemsTypes::INGREDIENT) {
        if (square && square->type == SquareTypes::WIREBLOCK && square->cageHP >= 1) {
            // The cage holds: the piece stays on its cell.
            destroying = false;
            square->item = this;
            if (appeared) StartIdleAnim();
            co_return;
        }
        Trigger("destroy");
        lm.ShowItemEffect(COLOR, transform().position());
    }
    lm.TimeBonus(gameObject());
    if (showScore) lm.PopupScore(lm.scoreForItem, transform().position(), COLOR);
    lm.CheckCollectedTarget(gameObject());
    if (CurrentType == ItemsTypes::NONE) {
        while (!DestroyAnimationDone()) co_await engine::NextFixedStep();
    }
    if (square) square->DestroyBlock();
    if (directly) {
        if (CurrentType == ItemsTypes::HORIZONTAL_STRIPPED) DestroyHorizontal(false);
        if (CurrentType == ItemsTypes::VERTICAL_STRIPPED) DestroyVertical(false);
    }
    if (NextType != ItemsTypes::NONE && square && !square->item) {
        // The kind this piece was about to take survives it.
        if (Item* heir = square->GenItem(true)) {
            heir->SetNextType(NextType);
            heir->SetColor(COLOR);
            heir->ChangeType();
        }
    }
    world().Destroy(&gameObject());
}

void Item::DestroyHorizontal(bool boost) {
    StartCoroutine(DestroyStrippedCor(boost, true), "DestroyStripped");
}

void Item::DestroyVertical(bool boost) {
    StartCoroutine(DestroyStrippedCor(boost, false), "DestroyStripped");
}

engine::Routine Item::DestroyStrippedCor(bool boost, bool horrizontal) {
    LevelManager& lm = level();
    SweepGuard guard(&lm);
    lm.PlayLimitSound(sounds::kStrippedExplosion);
    lm.StrippedShow(gameObject(), horrizontal);
    if (square) {
        const std::vector<Square*> cells =
            horrizontal ? lm.GetRowSquare(square->row) : lm.GetColumnSquare(square->col);
        for (Square* c : cells) {
            if (!c) continue;
            if (Item* p = c->item.get()) {
                if (p == this) continue;
                if (p->CurrentType == ItemsTypes::INGREDIENT) continue;
                if (!c->CheckDamage(5)) continue;
                if (p->extraChecked) continue;
                if (p->CurrentType == ItemsTypes::VERTICAL_STRIPPED) {
                    p->extraChecked = true;
                    p->DestroyHorizontal(false);
                } else if (p->CurrentType == ItemsTypes::HORIZONTAL_STRIPPED) {
                    p->extraChecked = true;
                    p->DestroyVertical(false);
                } else {
                    p->DestroyItem(true, "", false, true);
                }
            } else if (TakesSweepHit(c->type)) {
                c->DestroyBlock();
            }
        }
    }
    co_await engine::NextFixedStep();
    if (!boost) DestroyItem(true, "", false, true);
}

void Item::SmoothDestroy() {
    StartCoroutine(SmoothDestroyCor(), "SmoothDestroy");
}

engine::Routine Item::SmoothDestroyCor() {
    if (square && square->item == this) square->item = nullptr;
    Trigger("disAppear");
    co_await engine::Seconds(1);
    world().Destroy(&gameObject());
}

}  // namespace bloom
