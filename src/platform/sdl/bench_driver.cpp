#include "platform/sdl/bench_driver.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

#include "level/level_manager.h"
#include "session/session.h"

namespace bloom::sdl {

std::optional<std::vector<engine::Vec2>> FindChain(const Json& state) {
    const auto found = state.find("cells");
    if (found == state.end() || !found->is_array()) return std::nullopt;
    const Json& cells = *found;
    const int rows = static_cast<int>(cells.size());
    auto colourAt = [&](int col, int row) -> int {
        if (row < 0 || row >= rows || col < 0 || col >= static_cast<int>(cells[row].size()))
            return -1;
        const Json& item = cells[row][col].at("item");
        if (!item.is_object() || item.at("kind") != "NONE") return -1;
        return item.value("color", -1);
    };
    auto screen = [&](int col, int row) {
        const Json& s = cells[row][col].at("screen");
        return engine::Vec2{s.at(0).get<float>(), s.at(1).get<float>()};
    };
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < static_cast<int>(cells[row].size()); ++col) {
            const int c = colourAt(col, row);
            if (c < 0) continue;
            for (int d1 = 0; d1 < 9; ++d1) {
                const int c1 = col + d1 % 3 - 1, r1 = row + d1 / 3 - 1;
                if ((c1 == col && r1 == row) || colourAt(c1, r1) != c) continue;
                for (int d2 = 0; d2 < 9; ++d2) {
                    const int c2 = c1 + d2 % 3 - 1, r2 = r1 + d2 / 3 - 1;
                    if ((c2 == c1 && r2 == r1) || (c2 == col && r2 == row)) continue;
                    if (colourAt(c2, r2) != c) continue;
                    return std::vector<engine::Vec2>{screen(col, row), screen(c1, r1),
                                                     screen(c2, r2)};
                }
            }
        }
    }
    return std::nullopt;
}

void BenchDriver::Drive(Session& session) {
    if (frames_ <= 0) return;
    engine::Input& input = session.world().input();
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
    // Look again a little after the board came to rest (the dump is not free).
    LevelManager* lm = LevelManager::THIS;
    if (!lm || lm->gameStatus() != GameState::Playing || lm->dragBlocked) {
        idle_ = 0;
        return;
    }
    if (++idle_ < 20) return;
    idle_ = 0;
    if (auto found = FindChain(session.DumpState())) {
        chain_ = *found;
        next_ = 0;
    }
}

void BenchDriver::Record(double frameCpu, double stepCpu, double drawCpu, double presentCpu,
                         bool resolving) {
    if (frames_ <= 0) return;
    all_.Add(frameCpu);
    step_.Add(stepCpu);
    draw_.Add(drawCpu);
    present_.Add(presentCpu);
    if (resolving) resolving_.Add(stepCpu);
}

void BenchDriver::RecordDrawing(int batches, int triangles) {
    maxBatches_ = std::max(maxBatches_, batches);
    maxTriangles_ = std::max(maxTriangles_, triangles);
}

void BenchDriver::Print(std::ostream& out) const {
    auto ms = [](double s) {
        std::ostringstream t;
        t << std::fixed << std::setprecision(3) << s * 1000;
        return t.str();
    };
    out << "bench: " << all_.count() << " frames, " << chains_ << " chains played\n";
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
