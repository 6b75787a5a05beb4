#pragma once
// The desktop device: the system's local clock, SDL message boxes, links opened in the
// browser, notifications written to standard output. The network counts as reachable only
// when the player says so (--online): the desktop build talks to no service.

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/device.h"

struct SDL_Window;

namespace bloom::sdl {

class SdlDevice : public engine::Device {
  public:
    /// `quit` runs when the game asks to quit (the window then closes at the frame's end).
    SdlDevice(std::function<void()> quit, bool online, std::ostream& log);

    /// The window message boxes belong to. The game is built while SDL starts: until the
    /// window is set, what needs SDL waits (message boxes for the main loop, the screen
    /// saver's state until then).
    void SetWindow(SDL_Window* window);
    /// Delivers answers that wait for the main loop (image downloads). Once per frame.
    void Pump();

    engine::LocalDateTime Now() const override;
    bool IsOnline() const override { return online_; }
    void SetOnline(bool online) { online_ = online; }
    void ScheduleNotification(const engine::Notification& n) override;
    void CancelAllNotifications() override;
    void ShowMessage(const std::string& title, const std::string& text) override;
    void ShowDialog(const std::string& title, const std::string& text, const std::string& yes,
                    const std::string& no, std::function<void(bool)> done) override;
    void OpenLink(const std::string& url) override;
    void DownloadImage(const std::string& url,
                       std::function<void(std::optional<std::string>)> done) override;
    void Quit() override;
    void KeepScreenOn(bool on) override;

  private:
    std::function<void()> quit_;
    bool online_;
    std::ostream& log_;
    SDL_Window* window_ = nullptr;
    std::vector<std::function<void()>> pending_;
};

}  // namespace bloom::sdl
