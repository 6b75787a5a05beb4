/*
 * Checks the path of a report from the game's calls to a line on disk. The file tests hand records
 * straight to JsonLinesAnalytics, which queues them and writes them later, so they call Flush or
 * destroy the object before reading the file back. The last test covers the other end: the static
 * event calls go through AnalyticsU to a sink in memory, where names, arguments and times are
 * compared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/analytics.h"
#include "support/temp_dir.h"

namespace bloom {
namespace {

// A missing file gives an empty list, while a line that is not whole JSON throws and fails the
// test, so reading back also proves that no line was cut or mixed with another.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

class AnalyticsFile : public testing_support::TempDirTest {};

TEST_F(AnalyticsFile, AppendsOneJsonLinePerReport) {
    const std::string path = (dir_ / "data" / "analytics.jsonl").string();
    {
        JsonLinesAnalytics file(path);
        file.Record({"2026-01-01T12:00:00", "screen", "Garden Map", {}});
        file.Record({"2026-01-01T12:00:05", "event", "level end", {"3", "1200"}});
    }
    {
        JsonLinesAnalytics again(path);  // a later run adds to the same file
        // The quotes and the line break must be escaped in the file; written raw, the break would
        // split this report over two lines.
        again.Record({"2026-01-02T09:00:00", "event", "booster used", {"Bomb", "\"4\"\n"}});
    }
    const auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"time": "2026-01-01T12:00:00",
        "kind": "screen", "name": "Garden Map", "args": []})"));
    EXPECT_EQ(lines[1]["args"], nlohmann::json::parse(R"(["3", "1200"])"));
    EXPECT_EQ(lines[2]["args"][1], "\"4\"\n");
}

TEST_F(AnalyticsFile, RotatesBeforeTheFilePassesItsSize) {
    const std::string path = (dir_ / "analytics.jsonl").string();
    const AnalyticsRecord r{"2026-01-01T12:00:00", "event", "level start", {"1"}};
    // The extra byte is the line break, which counts towards the size limit as well.
    const std::size_t lineBytes = AnalyticsLine(r).size() + 1;
    JsonLinesAnalytics file(path, lineBytes * 3);
    // The limit holds exactly three lines. The fourth would pass it, so the first three move to
    // the .1 file and the fourth opens a new one.
    for (int i = 0; i < 4; ++i) file.Record(r);
    file.Flush();
    EXPECT_EQ(ReadLines(path + ".1").size(), 3u);
    EXPECT_EQ(ReadLines(path).size(), 1u);
    // The current file goes from one line to three, and the last report turns it over again. The
    // new .1 replaces the old one, so the first three of the seven reports are gone.
    for (int i = 0; i < 3; ++i) file.Record(r);
    file.Flush();
    EXPECT_EQ(ReadLines(path + ".1").size(), 3u) << "only one older file is kept";
    EXPECT_EQ(ReadLines(path).size(), 1u);
    EXPECT_LE(std::filesystem::file_size(path + ".1"), lineBytes * 3);
}

TEST_F(AnalyticsFile, ShutdownWritesEverythingStillQueued) {
    const std::string path = (dir_ / "analytics.jsonl").string();
    constexpr int kReports = 20000;
    {
        JsonLinesAnalytics file(path);
        for (int i = 0; i < kReports; ++i)
            file.Record({"2026-01-01T12:00:00", "event", "level start", {std::to_string(i)}});
        // No Flush: the game quits right after its last report.
    }
    // About 1.6 MB of lines: the file has turned over once at its 1 MB mark.
    const auto older = ReadLines(path + ".1");
    const auto newer = ReadLines(path);
    // The sum proves nothing was lost only because the file turns over once; a second turn would
    // have dropped the oldest lines.
    ASSERT_EQ(older.size() + newer.size(), static_cast<std::size_t>(kReports));
    EXPECT_LE(std::filesystem::file_size(path + ".1"), JsonLinesAnalytics::kRotateBytes);
    // A line takes about 80 bytes, so ending within 200 bytes of the limit shows that the file was
    // filled before it was moved.
    EXPECT_GT(std::filesystem::file_size(path + ".1"), JsonLinesAnalytics::kRotateBytes - 200);
    // The first report opens the older file and the last one ends the newer, so order survives
    // both the queue and the turnover.
    EXPECT_EQ(older.front()["args"][0], "0");
    EXPECT_EQ(newer.back()["args"][0], std::to_string(kReports - 1));
}

TEST_F(AnalyticsFile, HeldReportsAreWrittenWhenLetGoAndDroppedWhenClosedHeld) {
    const std::string path = (dir_ / "analytics.jsonl").string();
    {
        JsonLinesAnalytics file(path);
        file.Hold(true);
        file.Record({"t1", "event", "level start", {"1"}});
        file.Flush();  // returns while held
        EXPECT_FALSE(std::filesystem::exists(path));
        file.Hold(false);
        file.Flush();
        EXPECT_EQ(ReadLines(path).size(), 1u);
    }
    {
        JsonLinesAnalytics file(path);
        // The destructor normally writes out the queue, but a hold still in force at that point
        // wins and the t2 report is dropped.
        file.Hold(true);
        file.Record({"t2", "event", "level start", {"2"}});
    }
    const auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 1u) << "closed while held, it wrote";
    EXPECT_EQ(lines[0]["time"], "t1");
}

TEST_F(AnalyticsFile, UnwritableFolderLosesReportsNotTheGame) {
    // A plain file takes the folder's name, so the folder cannot be created whatever rights the
    // test runs with.
    Write("blocked", "a file where the folder should be");
    JsonLinesAnalytics file((dir_ / "blocked" / "analytics.jsonl").string());
    file.Record({"t", "event", "level start", {"1"}});
    file.Flush();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "blocked" / "analytics.jsonl"));
}

TEST(AnalyticsEvents, GameEventsCarryTheirNamesAndArguments) {
    engine::World world;
    auto reports = std::make_shared<MemoryAnalytics>();
    // No step is run in this test: the static calls below need the component to be reachable as
    // soon as it has been added.
    world.CreateObject("Analytics").AddComponent<AnalyticsU>().AddSink(reports);
    AnalyticsU::changeScreen("Main Menu");
    GameAnalytics::LevelStart(4);
    GameAnalytics::LevelEnd(4, 2300);
    GameAnalytics::LevelFailed(5);
    GameAnalytics::BoosterBought("Bomb", "Pack_2");
    GameAnalytics::BoosterUsed("Stripes", 6);
    GameAnalytics::AdFrequency(2);
    // The first argument becomes the record's name, and the rest, number included, become its text
    // arguments.
    AnalyticsU::SendHit("Shop", "open", "gems", 3);
    std::vector<std::string> got;
    for (const AnalyticsRecord& r : reports->records) {
        std::string line = r.kind + " " + r.name;
        for (const std::string& a : r.args) line += " [" + a + "]";
        got.push_back(line);
        // The world is never stepped, so its clock stays at its starting time and the stamps are
        // all equal.
        EXPECT_EQ(r.time, "2026-01-01T12:00:00");
    }
    EXPECT_EQ(got, (std::vector<std::string>{
                       "screen Main Menu", "event level start [4]", "event level end [4] [2300]",
                       "event level failed [5]", "event booster bought [Bomb] [Pack_2]",
                       "event booster used [Stripes] [6]", "event ad frequency [2]",
                       "event Shop [open] [gems] [3]"}));
}

}  // namespace
}  // namespace bloom
