#include "cli/autoplay.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <exception>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"
#include "profile/boost_type.h"
#include "profile/store_keys.h"
#include "session/session.h"

namespace bloom::autoplay {

namespace {

// The policy draws from its own generator, so that its choices do not shift the game's.
constexpr uint64_t kPolicyStream = 0x9E3779B97F4A7C15ull;
// Chains the game refused in a row before the play is given up (the board read and the
// game disagree: a fault worth a look, not a reason to hang).
constexpr int kMaxRefusals = 8;
// A still board without a chain is the game's to reshuffle; look again this often.
constexpr float kNoChainWait = 0.5f;

bool Ended(GameState s) {
    return s == GameState::Win || s == GameState::GameOver;
}

// The counts of the goal drop when a goal flight starts, so this is true while the last
// flights are still in the air.
bool GoalCountsDone(const LevelManager& lm) {
    switch (lm.target) {
        case Target::COLLECT:
        case Target::ITEMS:
            return lm.GetRestIngredients() <= 0;
        case Target::BLOCKS:
            return lm.targetBlocks <= 0;
        case Target::CAGES:
            return lm.TargetCages <= 0;
        case Target::BOMBS:
            return true;  // bombs count when their flight lands
        case Target::SCORE:
            return false;
    }
    return true;
}

// Every piece has ended its fall and is not being destroyed: what the game itself counts
// as a piece at rest.
// Asked after every frame: the board is read in place, no list of its pieces is made.
bool PiecesSettled(const LevelManager& lm) {
    for (int row = 0; row < lm.maxRows; ++row) {
        for (int col = 0; col < lm.maxCols; ++col) {
            const Square* s = lm.GetSquare(col, row);
            const Item* piece = s ? s->item.get() : nullptr;
            if (piece && (piece->falling || piece->IsMoving() || piece->destroying ||
                          piece->destroyPending()))
                return false;
        }
    }
    return true;
}

// When the next chain may be drawn. As a player does, the auto-player goes on while
// bonus flowers and goal flights are still in the air (the game lets it: a flower whose
// piece is chained picks another). Where a landing may end the level (no move left, the
// goal's counts done, a bomb goal) it waits for the board to be still, so that it spends
// no move the level would not have let it make.
bool ReadyForChain(const LevelManager& lm, const Session& session) {
    if (lm.GameStatus != GameState::Playing) return false;
    if (lm.dragBlocked || lm.fallingRoutines > 0 || lm.activeSweeps > 0) return false;
    const bool mayEnd = (lm.limitType == LIMIT::MOVES && lm.Limit <= 0) || GoalCountsDone(lm);
    if (mayEnd) return session.BoardStill();
    return PiecesSettled(lm);
}

// Sound for a play nobody hears: the music is on or off as in silent audio, and the clips
// a play asks for (thousands) are not kept.
class UnheardAudio final : public engine::AudioOutput {
  public:
    void PlayOneShot(const std::string&, float) override {}
    void PlayMusic(const std::string&, bool) override { playing_ = true; }
    void StopMusic() override { playing_ = false; }
    void SetMusicVolume(float) override {}
    void SetSoundVolume(float) override {}
    bool musicPlaying() const override { return playing_; }

  private:
    bool playing_ = false;
};

// Steps the world until a condition holds. While the level plays, frames are as long as
// the options say; the end-of-level bonus takes no input, so it runs on longer frames.
class Stepper {
  public:
    Stepper(engine::World& world, const LevelManager& level, const PlayOptions& options)
        : world_(world), level_(level), options_(options) {}

    // False when frames worth `maxSeconds` went by first. Counted in frame lengths, not
    // game time, so that a game paused at time scale 0 cannot hold the play forever.
    bool Until(double maxSeconds, const std::function<bool()>& done) {
        for (double stepped = 0; !done();) {
            if (stepped >= maxSeconds) return false;
            const float dt = level_.GameStatus == GameState::PreWinAnimations
                                 ? std::max(options_.bonusFrameSeconds, options_.frameSeconds)
                                 : options_.frameSeconds;
            world_.Step(dt);
            stepped += dt;
            Watch();
        }
        return true;
    }

    /// Whether a bomb went off, and the limit left when the level first stopped playing.
    bool bombWentOff() const { return bombWentOff_; }
    /// -1 while it still plays.
    int limitAtEnd() const { return limitAtEnd_; }

  private:
    void Watch() {
        const GameState s = level_.GameStatus;
        if (s == GameState::PreFailedBomb) bombWentOff_ = true;
        const bool over = s == GameState::PreWinAnimations || s == GameState::Win ||
                          s == GameState::PreFailed || s == GameState::PreFailedBomb ||
                          s == GameState::GameOver;
        if (over && limitAtEnd_ < 0) limitAtEnd_ = std::max(0, level_.Limit);
    }

    engine::World& world_;
    const LevelManager& level_;
    const PlayOptions& options_;
    bool bombWentOff_ = false;
    int limitAtEnd_ = -1;
};

}  // namespace

PlayResult PlayLevel(const std::string& file, const PlayOptions& options) {
    SessionOptions so;
    so.seed = options.seed;
    so.audio = std::make_unique<UnheardAudio>();
    Session session(std::move(so));
    // The auto-player is a player who has met every boost already: a boost's first-use
    // lesson would freeze the board until the boost is used, and the policies play chains.
    session.Start();
    for (BoostType boost : {BoostType::Bomb, BoostType::Shovel, BoostType::Energy})
        session.store().SetInt(std::string("Unlock_") + ToString(boost), 1);
    // And every picture card: a card open over the board takes the player's presses.
    for (const char* card : {keys::kTutorialSpikes, keys::kTutorialIngredients,
                             keys::kTutorialIceblock, keys::kTutorialPumpkins})
        session.store().SetInt(card, 1);
    session.EnterLevel(file, options.levelNumber);
    engine::World& world = session.world();
    engine::Ref<LevelManager> level(session.levelController());
    if (!level) throw SessionError("autoplay: the game has no level controller");
    engine::Random random(options.seed + kPolicyStream);
    Stepper stepper(world, *level, options);

    PlayResult result;
    const double startTime = world.clock().time;
    const uint64_t startFrame = world.clock().frameCount;
    auto cap = [&](const std::string& why) {
        result.capped = true;
        result.capReason = why;
    };
    std::vector<Cell> refused;
    double noChainSince = -1;
    for (;;) {
        LevelManager& lm = *level;
        const bool ready = stepper.Until(options.maxSettleSeconds, [&] {
            return Ended(lm.GameStatus) || ReadyForChain(lm, session);
        });
        if (Ended(lm.GameStatus)) break;
        if (!ready) {
            cap("the board did not settle");
            break;
        }
        if (world.clock().time - startTime >= options.maxGameSeconds) {
            cap("game time limit");
            break;
        }
        if (result.moves >= options.maxMoves) {
            cap("move limit");
            break;
        }

        Board board = ReadBoard(lm);
        for (const Cell c : refused) board.at(c.col, c.row).color = -1;
        const Chain chain = ChooseChain(options.policy, board, random);
        if (chain.empty()) {
            // No chain on the board: the game's hint watcher reshuffles it.
            if (noChainSince < 0) noChainSince = world.clock().time;
            if (world.clock().time - noChainSince >= options.maxSettleSeconds) {
                cap("no chain on the board");
                break;
            }
            stepper.Until(kNoChainWait, [] { return false; });
            continue;
        }
        noChainSince = -1;

        session.Press(chain.front());
        for (size_t i = 1; i < chain.size(); ++i) session.Drag(chain[i]);
        const size_t drawn = lm.destroyAnyway.size();
        const bool playing = lm.GameStatus == GameState::Playing;
        session.Release();
        if (playing && drawn == chain.size()) {
            ++result.moves;
            refused.clear();
        } else if (playing) {
            // The piece the game did not take is not where the board says (a piece left
            // between cells); chains avoid its cell until the board changes.
            ++result.refusedChains;
            refused.push_back(chain[std::min(drawn, chain.size() - 1)]);
            if (static_cast<int>(refused.size()) >= kMaxRefusals) {
                cap("the game refused the chosen chains");
                break;
            }
        }
    }

    const LevelManager& lm = *level;
    result.endState = ToString(lm.GameStatus);
    result.won = lm.GameStatus == GameState::Win;
    // A lost level earns no stars, whatever the score reached on the way.
    result.stars = result.won ? lm.stars : 0;
    if (result.won)
        result.cause = EndCause::Won;
    else if (result.capped || lm.GameStatus != GameState::GameOver)
        result.cause = EndCause::Capped;
    else
        result.cause = stepper.bombWentOff() ? EndCause::Bomb : EndCause::Limit;
    result.movesLeft = stepper.limitAtEnd() >= 0 ? stepper.limitAtEnd() : std::max(0, lm.Limit);
    result.score = LevelManager::Score;
    result.gameSeconds = world.clock().time - startTime;
    result.frames = world.clock().frameCount - startFrame;
    return result;
}

std::vector<LevelRun> PlayLevels(const std::vector<std::string>& files, int plays,
                                 const PlayOptions& options, int jobs) {
    // Every play is a world of its own with its own seed, and the game's class-wide fields
    // are per thread, so plays run side by side: threads take the plays of every level in
    // order, and the results are recorded in play order, the same whatever the threads.
    const int perLevel = std::max(plays, 0);
    const int64_t plannedPlays = int64_t{perLevel} * static_cast<int64_t>(files.size());
    if (plannedPlays > INT_MAX) {
        throw std::length_error("too many plays at once: " + std::to_string(plannedPlays) +
                                " (at most " + std::to_string(INT_MAX) + ")");
    }
    const int total = static_cast<int>(plannedPlays);
    std::vector<PlayResult> results(static_cast<size_t>(total));
    std::vector<double> cpu(results.size(), 0);
    std::vector<std::string> errors(results.size());
    std::vector<std::atomic<bool>> failed(files.size());
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < total; i = next++) {
            const size_t level = static_cast<size_t>(i / perLevel);
            // As one thread would: no play of a level starts after one of it failed.
            if (failed[level]) continue;
            PlayOptions one = options;
            one.seed = options.seed + static_cast<uint64_t>(i % perLevel);
            const double start = ThreadCpuSeconds();
            try {
                results[static_cast<size_t>(i)] = PlayLevel(files[level], one);
            } catch (const std::bad_alloc&) {
                errors[static_cast<size_t>(i)] = "out of memory";
                failed[level] = true;
            } catch (const std::exception& e) {
                // An exception must not leave its thread: that would end the process.
                errors[static_cast<size_t>(i)] = *e.what() ? e.what() : "internal error";
                failed[level] = true;
            } catch (...) {
                errors[static_cast<size_t>(i)] = "internal error";
                failed[level] = true;
            }
            cpu[static_cast<size_t>(i)] = ThreadCpuSeconds() - start;
        }
    };
    const int threads = std::clamp(jobs, 1, std::max(total, 1));
    if (threads == 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        pool.reserve(static_cast<size_t>(threads));
        try {
            for (int t = 0; t < threads; ++t) pool.emplace_back(work);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones started (or this one) do all the plays.
        }
        if (pool.empty()) work();
        for (std::thread& t : pool) t.join();
    }

    std::vector<LevelRun> runs(files.size());
    for (size_t level = 0; level < files.size(); ++level) {
        LevelRun& run = runs[level];
        run.summary.file = files[level];
        for (int k = 0; k < perLevel; ++k) {
            const size_t i = level * static_cast<size_t>(perLevel) + static_cast<size_t>(k);
            if (!errors[i].empty()) {
                run.error = errors[i];  // the first failed play, as one thread meets it
                break;
            }
            run.summary.Record(results[i]);
            run.summary.cpuSeconds += cpu[i];
        }
    }
    return runs;
}

LevelSummary PlayMany(const std::string& file, int plays, const PlayOptions& options, int jobs) {
    LevelRun run = std::move(PlayLevels({file}, plays, options, jobs).front());
    if (!run.error.empty()) throw SessionError(run.error);
    return run.summary;
}

}  // namespace bloom::autoplay
