#pragma once
// --bench-frames: plays chains by itself (the first chain of three the auto-player's search
// finds on the board) whenever the board is still, and keeps the processor time of every
// frame, so the figures cover chains resolving and not just an idle board.

#include <iosfwd>
#include <vector>

#include "engine/math.h"
#include "platform/sdl/frame_stats.h"

namespace bloom {
class Session;
}

namespace bloom::sdl {

class BenchDriver {
  public:
    /// `idle`: play no chains, so the figures are those of a board at rest.
    explicit BenchDriver(int frames, bool idle = false) : frames_(frames), restOnly_(idle) {}

    /// Queues the next pointer event of a chain, or looks for a new chain.
    void Drive(Session& session);
    /// Processor time of one frame: all of it, the world's step (drawing included), the
    /// drawing alone, and presenting.
    void Record(double frameCpu, double stepCpu, double drawCpu, double presentCpu, bool resolving);
    /// `partial`: drawn only where it changed, over `damagedShare` (0..1) of the screen.
    void RecordDrawing(int batches, int triangles, bool drawn = true, int cachedTriangles = 0,
                       bool partial = false, double damagedShare = 0);
    bool done() const { return frames_ > 0 && static_cast<int>(all_.count()) >= frames_; }
    int chainsPlayed() const { return chains_; }
    /// Moves the level counted (its moves left going down), not just chains drawn.
    int movesMade() const { return movesMade_; }
    void Print(std::ostream& out) const;

  private:
    int frames_;
    bool restOnly_ = false;
    int drawnFrames_ = 0;
    int partialFrames_ = 0;
    double damagedShare_ = 0;  // summed over the partial frames
    long long cachedTriangles_ = 0, triangles_ = 0;
    FrameStats all_, step_, draw_, present_, resolving_;
    int maxBatches_ = 0, maxTriangles_ = 0;
    std::vector<engine::Vec2> chain_;
    size_t next_ = 0;
    int idle_ = 0;
    int chains_ = 0;
    int movesLeft_ = -1;  // as last seen; -1 before a level with a move limit is seen
    int movesMade_ = 0;
};

}  // namespace bloom::sdl
