/*
 * Plays chains on a resting board by feeding pointer events into the session's input, and gathers
 * timing and drawing figures for a closing report. Drive queues at most one event per call, so a
 * chain spreads over several calls. Record and RecordDrawing collect the samples, and Print turns
 * them into percentiles, shares and maxima.
 */
#include "platform/sdl/bench_driver.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

#include "level/level_manager.h"
#include "session/chain_search.h"
#include "session/session.h"

namespace bloom::sdl {

void BenchDriver::Drive(Session& session) {
    if (frames_ <= 0 || restOnly_) return;
    if (const LevelManager* lm = LevelManager::THIS; lm && lm->limitType == LIMIT::MOVES) {
        // Only a falling limit counts: 20 to 19 adds one. The starting -1 adds nothing at first
        // sight of a level, and a rise, as when a new level starts, just sets the new base.
        if (movesLeft_ > lm->Limit) movesMade_ += movesLeft_ - lm->Limit;
        movesLeft_ = lm->Limit;
    }
    engine::Input& input = session.world().input();
    // A chain of three takes four calls: down at next_ 0, moves at 1 and 2, up at 3. The step
    // after the up clears the chain, which lets the search below run again.
    if (next_ < chain_.size() + 1 && !chain_.empty()) {
        if (next_ == 0) {
            input.QueuePointerDown(chain_[0]);
        } else if (next_ < chain_.size()) {
            input.QueuePointerMove(chain_[next_]);
        } else {
            input.QueuePointerUp(chain_.back());
            ++chains_;
        }
        if (++next_ > chain_.size()) chain_.clear();
        return;
    }
    // Look again a little after the board came to rest.
    LevelManager* lm = LevelManager::THIS;
    if (!lm || lm->gameStatus() != GameState::Playing || lm->dragBlocked) {
        idle_ = 0;
        return;
    }
    // The board must be ready for 20 calls in a row, since an unready one resets the count above.
    // A search that finds nothing also waits another 20.
    if (++idle_ < 20) return;
    idle_ = 0;
    const autoplay::Chain found = autoplay::FirstChain(autoplay::ReadBoard(*lm), 3);
    if (found.empty()) return;
    chain_.clear();
    // Screen points are fixed here, before the first event, and used over the following calls.
    for (const autoplay::Cell cell : found) chain_.push_back(session.CellScreenPoint(cell));
    next_ = 0;
}

void BenchDriver::Record(double frameCpu, double stepCpu, double drawCpu, double presentCpu,
                         bool resolving) {
    if (frames_ <= 0) return;
    all_.Add(frameCpu);
    step_.Add(stepCpu);
    draw_.Add(drawCpu);
    present_.Add(presentCpu);
    // Also part of step_, so these frames count in both sets of percentiles.
    if (resolving) resolving_.Add(stepCpu);
}

void BenchDriver::RecordDrawing(int batches, int triangles, bool drawn, int cachedTriangles,
                                bool partial, double damagedShare) {
    // The maxima take in frames that were not drawn; the sums below leave them out.
    maxBatches_ = std::max(maxBatches_, batches);
    maxTriangles_ = std::max(maxTriangles_, triangles);
    if (!drawn) return;
    ++drawnFrames_;
    if (partial) {
        ++partialFrames_;
        damagedShare_ += damagedShare;
    }
    triangles_ += triangles;
    cachedTriangles_ += cachedTriangles;
}

void BenchDriver::Print(std::ostream& out) const {
    // Seconds to milliseconds, 0.0042 to "4.200". Its own stream keeps the three decimals from
    // changing the precision of out.
    auto ms = [](double s) {
        std::ostringstream t;
        t << std::fixed << std::setprecision(3) << s * 1000;
        return t.str();
    };
    out << "bench: " << all_.count() << " frames, " << chains_ << " chains played, " << movesMade_
        << " moves made\n";
    // The triangle share is a whole-number division, so 2 of 3 prints 66. Partial frames of 0.1
    // and 0.3 average to 20.0%. Both guards avoid dividing by zero when nothing was counted.
    out << "bench: " << drawnFrames_ << " frames drawn and presented; "
        << (triangles_ > 0 ? 100 * cachedTriangles_ / triangles_ : 0)
        << "% of their triangles from the kept still layers; " << partialFrames_
        << " drawn only where they changed (" << std::fixed << std::setprecision(1)
        << (partialFrames_ > 0 ? 100 * damagedShare_ / partialFrames_ : 0.0)
        << "% of the screen on average)\n";
    out << "bench: cpu per frame (all)   p50 " << ms(all_.Percentile(50)) << " ms, p99 "
        << ms(all_.Percentile(99)) << " ms\n";
    out << "bench: cpu per frame (step+draw) p50 " << ms(step_.Percentile(50)) << " ms, p99 "
        << ms(step_.Percentile(99)) << " ms\n";
    out << "bench: cpu per frame (drawing alone) p50 " << ms(draw_.Percentile(50)) << " ms, p99 "
        << ms(draw_.Percentile(99)) << " ms; at most " << maxBatches_ << " batches, "
        << maxTriangles_ << " triangles\n";
    out << "bench: cpu per frame (present) p50 " << ms(present_.Percentile(50)) << " ms, p99 "
        << ms(present_.Percentile(99)) << " ms\n";
    out << "bench: while a chain resolves (" << resolving_.count() << " frames) step+draw p50 "
        << ms(resolving_.Percentile(50)) << " ms, p99 " << ms(resolving_.Percentile(99)) << " ms\n";
}

}  // namespace bloom::sdl
