#pragma once
// Analytics: the screens and events the game reports. Reports are fire-and-forget; where
// they go is a sink's business. The local sink appends JSON lines to a file from a worker
// thread, so a slow disk never stalls a frame.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"

namespace bloom {

struct AnalyticsRecord {
    std::string time;  // local date and time, "YYYY-MM-DDTHH:MM:SS"
    std::string kind;  // "screen" or "event"
    std::string name;
    std::vector<std::string> args;
    bool operator==(const AnalyticsRecord&) const = default;
};

/// {"time": ..., "kind": ..., "name": ..., "args": [...]}, without a line break.
std::string AnalyticsLine(const AnalyticsRecord& record);

class AnalyticsSink {
  public:
    virtual ~AnalyticsSink() = default;
    virtual void Record(const AnalyticsRecord& record) = 0;
};

/// Keeps what was reported, oldest first (the scenario runner's `dump events`).
class MemoryAnalytics : public AnalyticsSink {
  public:
    void Record(const AnalyticsRecord& record) override { records.push_back(record); }
    std::vector<AnalyticsRecord> records;
};

/// Appends one JSON line per record to `path`. When the file would pass `rotateBytes` it
/// becomes `path` + ".1" (replacing an older one) and a new file starts.
class JsonLinesAnalytics : public AnalyticsSink {
  public:
    static constexpr std::size_t kRotateBytes = 1024 * 1024;

    explicit JsonLinesAnalytics(std::string path, std::size_t rotateBytes = kRotateBytes);
    /// Writes what is still queued, then stops the worker.
    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

    void Record(const AnalyticsRecord& record) override;
    /// Waits until everything recorded so far is on disk (while held: until what was being
    /// written is).
    void Flush();
    /// While held, records wait in memory; letting go writes them. Destroyed while held, it
    /// drops them: a start that failed before the game could be shown reports nothing.
    void Hold(bool hold);
    const std::string& path() const { return path_; }
    /// "analytics.jsonl" in the folder of the profile file `storePath`.
    static std::string PathBeside(const std::string& storePath);

  private:
    void Work();
    void Write(const std::string& line);

    std::string path_;
    std::size_t rotateBytes_;
    std::ofstream out_;
    std::size_t size_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_, drained_;
    std::deque<std::string> queue_;
    bool writing_ = false;
    bool held_ = false;
    bool stop_ = false;
    std::thread worker_;
};

/// The screen name of the level map.
inline constexpr const char* kMapScreen = "Garden Map";

/// The game's analytics object: one for the run (a second one destroys itself at once).
class AnalyticsU final : public engine::Component {
  public:
    static thread_local AnalyticsU* Instance;

    void AddSink(std::shared_ptr<AnalyticsSink> sink);

    /// A screen shown ("Garden Map", "Level - 3 Playing").
    static void changeScreen(const std::string& newScreenName);
    /// A free-form event hit: reported as the event `catgy` with the other three as args.
    static void SendHit(const std::string& catgy, const std::string& action,
                        const std::string& lable, long value);
    /// A named event with its arguments as text.
    static void Event(const std::string& name, std::vector<std::string> args);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void Report(std::string kind, std::string name, std::vector<std::string> args);
    std::vector<std::shared_ptr<AnalyticsSink>> sinks_;
};

/// The level, boost and ad events, by their names.
class GameAnalytics {
  public:
    static void LevelStart(int level);
    static void LevelEnd(int level, int score);
    static void LevelFailed(int level);
    /// `pack`: "Pack_1".."Pack_3", or "Spins" for tickets of the prize wheel.
    static void BoosterBought(const std::string& boost, const std::string& pack);
    static void BoosterUsed(const std::string& boost, int level);
    static void AdFrequency(int count);
};

}  // namespace bloom
