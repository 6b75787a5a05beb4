/*
 * Turns what the game reports into records and hands them to the sinks. The static calls go
 * through AnalyticsU::Instance, which stamps the time and passes one record to its sinks in turn.
 * The file sink formats the line on the caller's thread, queues it, and lets a worker thread
 * append it to disk. One mutex guards the queue and the held, writing and stop flags; once the
 * worker runs, the stream and the running file size belong to it alone and need no lock.
 */
#include "ads/analytics.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace bloom {

// The ordered_json type keeps the fields in the order they are set here; the plain json type would
// sort them by key. The indent of -1 in the dump keeps the record on one line, which a file of one
// record per line depends on.
std::string AnalyticsLine(const AnalyticsRecord& r) {
    nlohmann::ordered_json line;
    line["time"] = r.time;
    line["kind"] = r.kind;
    line["name"] = r.name;
    line["args"] = r.args;
    // Replace bad UTF-8 rather than throw: a report must never stop the game.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// --- the local file ---------------------------------------------------------------------

JsonLinesAnalytics::JsonLinesAnalytics(std::string path, std::size_t rotateBytes)
    : path_(std::move(path)), rotateBytes_(rotateBytes) {
    std::error_code ec;
    size_ = std::filesystem::exists(path_, ec)
                ? static_cast<std::size_t>(std::filesystem::file_size(path_, ec))
                : 0;
    // On failure file_size returns the largest value of its type, so the count is put back to
    // zero.
    if (ec) size_ = 0;
    // Started last, since the worker uses the other members at once.
    worker_ = std::thread([this] { Work(); });
}

// Unless held, queued lines survive the stop: Work leaves its loop only when the queue is empty,
// and the join waits for that.
JsonLinesAnalytics::~JsonLinesAnalytics() {
    {
        std::lock_guard lock(mutex_);
        if (held_) queue_.clear();
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

// "saves/profile.json" gives "saves/analytics.jsonl"; a bare file name has no parent folder and
// gives just "analytics.jsonl".
std::string JsonLinesAnalytics::PathBeside(const std::string& storePath) {
    const std::filesystem::path folder = std::filesystem::path(storePath).parent_path();
    return (folder / "analytics.jsonl").string();
}

void JsonLinesAnalytics::Record(const AnalyticsRecord& record) {
    std::string line = AnalyticsLine(record);
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(line));
    }
    wake_.notify_one();
}

void JsonLinesAnalytics::Flush() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, because the worker empties it before it writes. The writing_
    // flag covers the batch already taken out.
    drained_.wait(lock, [this] { return (queue_.empty() || held_) && !writing_; });
}

void JsonLinesAnalytics::Hold(bool hold) {
    {
        std::lock_guard lock(mutex_);
        held_ = hold;
    }
    wake_.notify_one();
}

void JsonLinesAnalytics::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || (!queue_.empty() && !held_); });
        if (queue_.empty()) {
            if (stop_) break;
            continue;
        }
        std::deque<std::string> batch;
        // Taking the whole queue in one swap lets the disk work run unlocked, so Record waits only
        // for the swap and not for a write. The flag must be set before the unlock, or Flush could
        // return too early.
        batch.swap(queue_);
        writing_ = true;
        lock.unlock();
        for (const std::string& line : batch) Write(line);
        out_.flush();
        lock.lock();
        writing_ = false;
        drained_.notify_all();
    }
    out_.close();
}

void JsonLinesAnalytics::Write(const std::string& line) {
    const std::size_t bytes = line.size() + 1;
    // With a limit of 100 and 90 bytes in the file, a 9-character line plus its line break makes
    // 100 and stays; a 10-character one makes 101 and rotates first. A line longer than the limit
    // still goes into an empty file whole.
    if (size_ > 0 && size_ + bytes > rotateBytes_) {
        out_.close();
        std::error_code ec;
        std::filesystem::rename(path_, path_ + ".1", ec);
        size_ = 0;
    }
    // Opened on the first write and again after a rotation. Append mode keeps the lines of earlier
    // runs, and binary mode keeps the line break at one byte, so size_ matches the file.
    if (!out_.is_open()) {
        std::error_code ec;
        const auto folder = std::filesystem::path(path_).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
        out_.open(path_, std::ios::app | std::ios::binary);
        if (!out_) return;  // an unwritable folder loses the reports, never the game
    }
    out_ << line << '\n';
    size_ += bytes;
}

// --- the game's object ------------------------------------------------------------------

thread_local AnalyticsU* AnalyticsU::Instance = nullptr;

// The first object keeps the role; a later one destroys its own game object and never becomes
// Instance.
void AnalyticsU::Awake() {
    if (Instance != nullptr && Instance != this) {
        world().Destroy(&gameObject());
        return;
    }
    Instance = this;
}

void AnalyticsU::OnDestroy() {
    // A duplicate being destroyed must not clear the pointer to the object in use.
    if (Instance == this) Instance = nullptr;
}

void AnalyticsU::AddSink(std::shared_ptr<AnalyticsSink> sink) {
    if (sink) sinks_.push_back(std::move(sink));
}

void AnalyticsU::Report(std::string kind, std::string name, std::vector<std::string> args) {
    // Built once, so that all sinks get the same time stamp.
    const AnalyticsRecord record{world().device().Now().ToIso(), std::move(kind), std::move(name),
                                 std::move(args)};
    for (const auto& sink : sinks_) sink->Record(record);
}

// Like the other static reports, this does nothing while no AnalyticsU is awake.
void AnalyticsU::changeScreen(const std::string& newScreenName) {
    if (Instance) Instance->Report("screen", newScreenName, {});
}

void AnalyticsU::SendHit(const std::string& catgy, const std::string& action,
                         const std::string& lable, long value) {
    if (Instance) Instance->Report("event", catgy, {action, lable, std::to_string(value)});
}

void AnalyticsU::Event(const std::string& name, std::vector<std::string> args) {
    if (Instance) Instance->Report("event", name, std::move(args));
}

void GameAnalytics::LevelStart(int level) {
    AnalyticsU::Event("level start", {std::to_string(level)});
}
void GameAnalytics::LevelEnd(int level, int score) {
    AnalyticsU::Event("level end", {std::to_string(level), std::to_string(score)});
}
void GameAnalytics::LevelFailed(int level) {
    AnalyticsU::Event("level failed", {std::to_string(level)});
}
void GameAnalytics::BoosterBought(const std::string& boost, const std::string& pack) {
    AnalyticsU::Event("booster bought", {boost, pack});
}
void GameAnalytics::BoosterUsed(const std::string& boost, int level) {
    AnalyticsU::Event("booster used", {boost, std::to_string(level)});
}
void GameAnalytics::AdFrequency(int count) {
    AnalyticsU::Event("ad frequency", {std::to_string(count)});
}

}  // namespace bloom
