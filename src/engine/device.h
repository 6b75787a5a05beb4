#pragma once
// The device as the game sees it: local clock, network, notifications, dialogs, links,
// image downloads and quitting. The desktop has real adapters; tests use FakeDevice.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

/// A local calendar date and time of day, without a time zone. The calendar runs from
/// 0001-01-01T00:00:00 to 9999-12-31T23:59:59: every date made from seconds, or moved by
/// seconds, stops at its ends, so that every date the game stores has four digits of year
/// and reads back.
struct LocalDateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    /// Seconds from the calendar's first moment to its last.
    static constexpr int64_t kLastSecond = 315'537'897'599;
    static constexpr LocalDateTime First() { return {1, 1, 1, 0, 0, 0}; }
    static constexpr LocalDateTime Last() { return {9999, 12, 31, 23, 59, 59}; }

    /// 1 for January 1st.
    int DayOfYear() const;
    /// Seconds since 0001-01-01 00:00:00 (proleptic Gregorian calendar).
    int64_t ToSeconds() const;
    /// The date `seconds` after the first moment, held within the calendar.
    static LocalDateTime FromSeconds(int64_t seconds);
    /// This date held within the calendar (a year before 1 gives the first moment, one after
    /// 9999 the last).
    LocalDateTime Clamped() const { return FromSeconds(ToSeconds()); }
    /// Ticks of 100 nanoseconds since 0001-01-01.
    int64_t Ticks() const { return ToSeconds() * 10'000'000; }
    /// Moved by `s` seconds, stopping at the ends of the calendar.
    LocalDateTime AddSeconds(int64_t s) const;
    /// "YYYY-MM-DDTHH:MM:SS".
    std::string ToIso() const;
    /// Accepts "YYYY-MM-DDTHH:MM:SS" (or a blank instead of 'T'); nothing on malformed text.
    static std::optional<LocalDateTime> ParseIso(const std::string& text);
    bool operator==(const LocalDateTime&) const = default;
};

struct Notification {
    int delaySeconds;
    std::string title;
    std::string text;
    Color smallIconColor = Color::White();
    /// The notifications facility's small icon by name ("message").
    std::string smallIcon;
};

struct DialogRecord {
    std::string title;
    std::string text;
};

class Device {
  public:
    virtual ~Device() = default;
    virtual LocalDateTime Now() const = 0;
    virtual bool IsOnline() const = 0;
    virtual void ScheduleNotification(const Notification& n) = 0;
    virtual void CancelAllNotifications() = 0;
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
    /// Two-button dialog; `done(true)` for the first button.
    virtual void ShowDialog(const std::string& title, const std::string& text,
                            const std::string& yes, const std::string& no,
                            std::function<void(bool)> done) = 0;
    virtual void OpenLink(const std::string& url) = 0;
    /// Calls `done` later on the main thread with the bytes, or nothing on failure.
    virtual void DownloadImage(const std::string& url,
                               std::function<void(std::optional<std::string>)> done) = 0;
    virtual void Quit() = 0;
    /// Keeps the screen from dimming while the game shows (a loading screen asks for it).
    virtual void KeepScreenOn(bool on) { screenKeptOn = on; }
    bool screenKeptOn = false;
};

/// A device whose clock, network and answers the test sets; it records what it was asked.
class FakeDevice : public Device {
  public:
    LocalDateTime Now() const override { return now; }
    bool IsOnline() const override { return online; }
    void ScheduleNotification(const Notification& n) override { notifications.push_back(n); }
    void CancelAllNotifications() override { notifications.clear(); }
    void ShowMessage(const std::string& title, const std::string& text) override {
        dialogs.push_back({title, text});
    }
    void ShowDialog(const std::string& title, const std::string& text, const std::string&,
                    const std::string&, std::function<void(bool)> done) override {
        dialogs.push_back({title, text});
        if (done) done(dialogAnswer);
    }
    void OpenLink(const std::string& url) override { links.push_back(url); }
    void DownloadImage(const std::string& url,
                       std::function<void(std::optional<std::string>)> done) override {
        downloads.push_back(url);
        if (done) done(std::nullopt);
    }
    void Quit() override { quitRequested = true; }

    /// Moves the clock, which stops at the ends of the calendar.
    void Advance(int64_t seconds) { now = now.AddSeconds(seconds); }

    LocalDateTime now{2026, 1, 1, 12, 0, 0};
    bool online = false;
    bool dialogAnswer = true;
    bool quitRequested = false;
    std::vector<Notification> notifications;
    std::vector<DialogRecord> dialogs;
    std::vector<std::string> links;
    std::vector<std::string> downloads;
};

}  // namespace engine
