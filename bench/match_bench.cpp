// One move from release to a still board: a chain of six on a 9 x 9 board, resolved in
// fast-forward (frames of 1/60 s of game time, no waiting on the clock).
#include <benchmark/benchmark.h>

#include <sstream>

#include "content/game_content.h"
#include "engine/engine.h"
#include "level/class_wide_state.h"
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"

namespace {

using bloom::GameState;
using bloom::LevelManager;

std::string Level9x9() {
    std::ostringstream out;
    out << "MODE 0\nSIZE 9/9\nLIMIT 0/1000000\nCOLOR LIMIT 5\nSTARS "
           "100000000/200000000/300000000\n";
    for (int r = 0; r < 9; ++r) out << "10 10 10 10 10 10 10 10 10\n";
    return out.str();
}

class Board {
  public:
    Board() : world(42) {
        bloom::ResetClassWideState();
        bloom::InstallContent(world);
        lm = bloom::BuildGameScene(world).GetComponent<LevelManager>();
        lm->ProcessGameDataFromString(Level9x9());
        // In a level the map is put away, as entering a level does.
        if (lm->LevelsMap) lm->LevelsMap->SetActive(false);
        lm->GameField->SetActive(true);
        lm->GenerateLevel();
        if (auto* slide = lm->GameField->GetComponent<engine::Animator>()) {
            slide->Advance(0.9f);  // the end of the slide-in, short of its event
            slide->Stop();
        }
        lm->GameStatus = GameState::Playing;
        lm->GenerateNewItems(false);
        world.StepFrames(30);
    }

    engine::Vec2 Screen(int col, int row) {
        return lm->GetComponent<engine::Camera>()->WorldToScreenPoint(
            lm->GetSquare(col, row)->transform().position());
    }

    /// Draws a chain of six along the bottom row and steps until the board is still.
    /// Returns the frames it took. Kept out of line so a profiler can count a move.
    [[gnu::noinline]] int Move() {
        for (int col = 0; col < 6; ++col) {
            bloom::Item* p = lm->GetSquare(col, 8)->item.get();
            p->SetColor(0);
        }
        engine::Input& in = world.input();
        in.QueuePointerDown(Screen(0, 8));
        world.Step();
        for (int col = 1; col < 6; ++col) {
            in.QueuePointerMove(Screen(col, 8));
            world.Step();
        }
        in.QueuePointerUp(Screen(5, 8));
        world.Step();
        int frames = 7;
        do {
            world.Step();
            ++frames;
        } while (!lm->IsBoardStill() && frames < 6000);
        return frames;
    }

    engine::World world;
    LevelManager* lm = nullptr;
};

void BM_ResolveSixChain(benchmark::State& state) {
    Board board;
    int64_t moves = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        frames += board.Move();
        ++moves;
    }
    state.counters["moves_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
    state.counters["frames_per_move"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(moves));
}
BENCHMARK(BM_ResolveSixChain)->Unit(benchmark::kMicrosecond);
// The same moves, always 200 of them from the same board: the run to count instructions on
// (`valgrind --tool=callgrind --toggle-collect='*Board::Move*'`), comparable across builds.
BENCHMARK(BM_ResolveSixChain)
    ->Name("BM_ResolveSixChain200")
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

// The floor under every move: one frame of the same world with a still board.
void BM_StillBoardFrame(benchmark::State& state) {
    Board board;
    for (auto _ : state) board.world.Step();
}
BENCHMARK(BM_StillBoardFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
