/*
 * Implements the game's device services on a desktop with the C library's clock and SDL. Calls may
 * come before there is a window: message boxes then go into pending_ as closures, and Pump runs
 * them later on the main loop. Image downloads use the same queue to deliver their answer, which
 * is always nothing. Once the window is set, message boxes open at once and block until they are
 * closed.
 */
#include "platform/sdl/sdl_device.h"

#include <SDL.h>

#include <ctime>
#include <ostream>

#include "engine/world.h"
#include "platform/sdl/compose_table.h"
#include "platform/sdl/launch.h"

namespace bloom::sdl {

SdlDevice::SdlDevice(std::function<void()> quit, bool online, std::ostream& log)
    : quit_(std::move(quit)), online_(online), log_(log) {}

// The result stays within the years 1 to 9999, with a time outside them replaced by the nearest
// end.
engine::LocalDateTime SdlDevice::Now() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // A clock set far beyond what a calendar date can hold reads as the calendar's end.
    if (localtime_r(&now, &local) == nullptr) {
        return now < 0 ? engine::LocalDateTime::First() : engine::LocalDateTime::Last();
    }
    // tm_year counts from 1900, so year 1 is -1899 and year 9999 is 8099. The checks come before
    // the fields are copied.
    if (local.tm_year < 1 - 1900) return engine::LocalDateTime::First();
    if (local.tm_year > 9999 - 1900) return engine::LocalDateTime::Last();
    engine::LocalDateTime t;
    t.year = local.tm_year + 1900;
    // tm_mon runs from 0 to 11, the game's month from 1 to 12.
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
    return t;
}

void SdlDevice::ScheduleNotification(const engine::Notification& n) {
    log_ << "notification in " << n.delaySeconds << " s: " << n.title << ": " << n.text
         << std::endl;
}

void SdlDevice::CancelAllNotifications() {
    log_ << "notifications cancelled" << std::endl;
}

// Waiting messages are not shown here; the next Pump does that.
void SdlDevice::SetWindow(SDL_Window* window) {
    window_ = window;
    // Catches up on a KeepScreenOn(true) made before there was a window.
    if (window_ && screenKeptOn) SDL_DisableScreenSaver();
}

void SdlDevice::ShowMessage(const std::string& title, const std::string& text) {
    if (!window_) {
        // The strings are copied, as the caller's may be gone when Pump runs this. If there is
        // still no window then, the message queues itself again.
        pending_.push_back([this, title, text] { ShowMessage(title, text); });
        return;
    }
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(),
                                 window_) != 0)
        log_ << "message: " << title << ": " << text << std::endl;
}

void SdlDevice::ShowDialog(const std::string& title, const std::string& text,
                           const std::string& yes, const std::string& no,
                           std::function<void(bool)> done) {
    if (!window_) {
        // mutable lets the closure hand its done on by move, which is enough because Pump runs
        // each entry once.
        pending_.push_back([this, title, text, yes, no, done = std::move(done)]() mutable {
            ShowDialog(title, text, yes, no, std::move(done));
        });
        return;
    }
    // Escape answers 0 (no) and Return answers 1 (yes). The ids, not the order, decide the result.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, no.c_str()},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, yes.c_str()},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = window_;
    box.title = title.c_str();
    box.message = text.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // No way to ask: take it as the second button, the one that changes nothing.
        log_ << "dialog: " << title << ": " << text << " (no display: answered " << no << ")"
             << std::endl;
        pressed = 0;
    }
    // Anything but id 1 counts as no.
    if (done) done(pressed == 1);
}

void SdlDevice::OpenLink(const std::string& url) {
    log_ << "open link: " << url << std::endl;
#if defined(__linux__) && !defined(__ANDROID__)
    // As SDL would, through xdg-open, but in the environment the game was started with: the
    // browser keeps the compose table the game itself does without.
    std::string error;
    if (!Launch("xdg-open", {url}, StartingEnvironment(), error)) log_ << error << std::endl;
#else
    SDL_OpenURL(url.c_str());
#endif
}

void SdlDevice::DownloadImage(const std::string& url,
                              std::function<void(std::optional<std::string>)> done) {
    log_ << "image download failed (offline): " << url << std::endl;
    // Answered from the next Pump and not from inside this call, so the caller has finished its
    // own work before done runs.
    if (done) pending_.push_back([done = std::move(done)] { done(std::nullopt); });
}

void SdlDevice::Pump() {
    // The queue is emptied before anything runs, because an entry may add another. With two
    // entries of which the first queues a third, this Pump runs two and the next one runs the
    // third.
    auto due = std::move(pending_);
    pending_.clear();
    for (auto& f : due) f();
}

void SdlDevice::Quit() {
    if (quit_) quit_();
}

void SdlDevice::KeepScreenOn(bool on) {
    // Comes before the window check so that the wish reaches the base class even when SDL cannot
    // act on it yet.
    Device::KeepScreenOn(on);
    if (!window_) return;  // SetWindow applies it
    if (on) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

}  // namespace bloom::sdl
