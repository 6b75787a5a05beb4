/*
 * Opens a resizable window with an SDL renderer, on the GPU or in software, and answers questions
 * about its sizes, refresh rate and renderer. Open has to succeed before sizes are read or a frame
 * is presented, as those calls hand the stored pointers straight to SDL. Toggling full screen and
 * resizing check for a window first and do nothing without one.
 */
#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace bloom::sdl {

bool MachineHasGpu() {
#ifdef __linux__
    std::error_code ec;
    // Taking an error code, the iterator compares equal to the end when /dev/dri cannot be opened,
    // so the loop is skipped and the answer is false instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}

// The renderer goes before the window it draws to. Either may be null: Open can fail after making
// only the window, which is then freed here.
SdlWindow::~SdlWindow() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool SdlWindow::Open(const WindowOptions& o, std::string& error) {
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               o.width, o.height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 180, 240);
    // Smooth scaling of the sprites; set before any texture is made.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // A GPU renderer that cannot be made leaves renderer_ null, so even "gpu" falls back to
    // software below. Any name but "gpu" and "auto" goes there directly.
    const bool gpu = o.renderer == "gpu" || (o.renderer == "auto" && MachineHasGpu());
    if (gpu) {
        Uint32 rflags = SDL_RENDERER_ACCELERATED | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        renderer_ = SDL_CreateRenderer(window_, -1, rflags);
    }
    if (!renderer_) {
        // SDL would otherwise open a trial GL context to choose how to show the software
        // picture, which loads the GL driver (tens of megabytes and its threads) for
        // nothing: the window's own shared-memory picture serves.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    // Records what the renderer reports, not what was asked for, since the software path never
    // requests vsync.
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return true;
}

bool SdlWindow::fullscreen() const {
    // SDL's desktop flag includes the plain full-screen bit, so either mode counts.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindow::ToggleFullscreen() {
    if (window_) SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::Resize(int width, int height) {
    if (!window_ || fullscreen() || width <= 0 || height <= 0) return;
    SDL_Rect usable{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 &&
        usable.h > 0) {
        // A size remembered on a larger display still fits this one.
        width = std::min(width, usable.w);
        // Each side is cut by itself: 540 x 960 on a usable 1920 x 900 becomes 540 x 900.
        height = std::min(height, usable.h);
    }
    SDL_SetWindowSize(window_, width, height);
}

ScreenMapping SdlWindow::Mapping() const {
    ScreenMapping m;
    SDL_GetWindowSize(window_, &m.windowWidth, &m.windowHeight);
    if (SDL_GetRendererOutputSize(renderer_, &m.drawableWidth, &m.drawableHeight) != 0) {
        m.drawableWidth = m.windowWidth;
        m.drawableHeight = m.windowHeight;
    }
    return m;
}

double SdlWindow::RefreshInterval() const {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window_);
    // SDL gives a rate of 0 when it is unknown, which must not reach the division.
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return 1.0 / mode.refresh_rate;
    return 1.0 / 60.0;
}

std::string SdlWindow::RendererName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.name) return info.name;
    return "unknown";
}

void SdlWindow::Present() {
    SDL_RenderPresent(renderer_);
}

}  // namespace bloom::sdl
