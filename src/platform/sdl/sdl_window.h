#pragma once
// The game's window and its SDL renderer: resizable, portrait by default, high-DPI aware
// (we draw into the drawable size, which may be larger than the window size), vsync.

#include <string>

#include "platform/sdl/screen_mapping.h"

struct SDL_Window;
struct SDL_Renderer;

namespace bloom::sdl {

struct WindowOptions {
    std::string title = "Bloomchain";
    int width = 540, height = 960;
    bool fullscreen = false;
    bool vsync = true;
    /// "gpu", "software" or "auto" (the GPU where the machine has one, else software).
    std::string renderer = "auto";
};

/// Whether the machine has a graphics processor to draw with (on Linux: a device under
/// /dev/dri); without one a GL renderer is a software rasteriser that costs more memory
/// and processor time than SDL's own software renderer.
bool MachineHasGpu();

class SdlWindow {
  public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Opens the window; false (and `error`) when SDL cannot.
    bool Open(const WindowOptions& options, std::string& error);

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    /// Window and drawable sizes now.
    ScreenMapping Mapping() const;
    /// The display's refresh interval in seconds (1/60 when unknown).
    double RefreshInterval() const;
    /// The renderer's name, e.g. "opengl" or "software".
    std::string RendererName() const;
    bool vsync() const { return vsync_; }

    void Present();
    /// Full screen (the desktop's size) or back to the window it was.
    void ToggleFullscreen();
    bool fullscreen() const;
    /// Resizes the window (not while full screen) within what fits the display.
    void Resize(int width, int height);

  private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
};

}  // namespace bloom::sdl
