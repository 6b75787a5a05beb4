#include "platform/sdl/game_app.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iomanip>
#include <memory>
#include <ostream>

#if defined(__linux__) && !defined(__ANDROID__)
#include <locale.h>
#endif

#include "ads/analytics.h"
#include "ads/stand_in_ad_network.h"
#include "content/front_screens.h"
#include "engine/engine.h"
#include "engine/sqlite_store.h"
#include "frontend/loading_progress.h"
#include "level/level_manager.h"
#include "platform/sdl/bench_driver.h"
#include "platform/sdl/compose_table.h"
#include "platform/sdl/demo_scene.h"
#include "platform/sdl/frame_stats.h"
#include "platform/sdl/pieces_file.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_device.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/state_file.h"
#include "profile/store_keys.h"
#include "rules/object_names.h"
#include "session/session.h"

namespace bloom::sdl {

namespace {

std::atomic<bool> gStopSignal{false};

extern "C" void OnStopSignal(int) {
    gStopSignal = true;
}

void InstallStopHandlers() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

std::string AssetsDir() {
    if (const char* env = std::getenv("BLOOM_ASSETS"); env && *env) return env;
    return BLOOM_ASSETS_DIR;
}

std::string NeedsDisplay(const std::string& why) {
    return "the game needs a display (" + why +
           "); set DISPLAY, or run it under a virtual display: xvfb-run build/bin/bloomchain";
}

// SDL and SDL_ttf, shut down in reverse on every way out.
struct SdlLibraries {
    bool ok = false;
    std::string error;
    SdlLibraries() {
        // We handle SIGTERM and SIGINT ourselves, to quit through the same path as a
        // closed window.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        const bool driverChosen = driver && *driver;
        // Without a Wayland session, probing for one only prints a warning.
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if (!driverChosen && !(wayland && *wayland)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            error = NeedsDisplay(SDL_GetError());
            return;
        }
        // With no display SDL falls back to an off-screen driver, and the game would run on
        // unseen; only a driver asked for by name may be one that shows nothing.
        const std::string current = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (!driverChosen && (current == "offscreen" || current == "dummy")) {
            error = NeedsDisplay("no display found");
            return;
        }
        if (TTF_Init() != 0) {
            error = std::string("SDL_ttf: ") + TTF_GetError();
            return;
        }
        ok = true;
    }
    ~SdlLibraries() {
        if (TTF_WasInit()) TTF_Quit();
        SDL_Quit();
    }
};

// The world the window shows: the game in a session (so the state dump is the one the
// command line prints), or the renderer's demo scene.
class Host {
  public:
    std::unique_ptr<Session> session;
    std::unique_ptr<engine::World> demo;
    engine::World& world() { return session ? session->world() : *demo; }
};

// SDL sets the process's locale for a moment as it starts (to read the keyboard's compose
// table); while it does, on its own thread, this thread keeps reading and writing numbers
// in the C locale.
class KeepCLocale {
  public:
#if defined(__linux__) && !defined(__ANDROID__)
    KeepCLocale() : c_(newlocale(LC_ALL_MASK, "C", nullptr)) {
        if (c_) before_ = uselocale(c_);
    }
    ~KeepCLocale() {
        if (!c_) return;
        uselocale(before_);
        freelocale(c_);
    }

  private:
    locale_t c_;
    locale_t before_ = nullptr;
#endif
};

// SDL starts on a thread of its own beside the game's building where its video drivers
// allow it (X11 and Wayland tie nothing to the thread that started them); elsewhere on
// this one, once the game is built.
std::future<std::unique_ptr<SdlLibraries>> StartSdl() {
#if defined(__linux__) && !defined(__ANDROID__)
    constexpr auto policy = std::launch::async;
#else
    constexpr auto policy = std::launch::deferred;
#endif
    return std::async(policy, [] { return std::make_unique<SdlLibraries>(); });
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text << "\n";
    return static_cast<bool>(out.flush());
}

// The main menu takes input: the loading screen is gone and the menu is shown.
bool MenuReady(engine::World& world) {
    if (world.Find(names::kLoading)) return false;
    const engine::GameObject* menu =
        world.Find(std::string(names::kCanvasGlobal) + "/" + names::kMainMenu);
    return menu && menu->activeInHierarchy();
}

// With no option the game opens as a player's does: loading screen, then main menu.
bool OpensOnFrontEnd(const GameOptions& o) {
    return !o.demo && !o.map && !o.levelGiven && o.levelFile.empty() && o.piecesFile.empty();
}

std::string Ms(double seconds) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(2) << seconds * 1000 << " ms";
    return s.str();
}

}  // namespace

namespace {

// One run of the windowed game, from start-up through the frame loop to the report. The
// members go in the reverse of their order: the game's world before the renderer and the
// window, SDL last.
class GameRun {
  public:
    /// `decoding`: the pictures, decoding since before SDL started (or nothing: they start
    /// decoding once SDL has).
    /// `storeOpening`: the profile being opened at `storePath` meanwhile (or nothing: the
    /// demo has none).
    /// `sdlStarting`: SDL and SDL_ttf starting (see StartSdl).
    /// `loaded`: the processor time spent before `started`, loading the program and its
    /// libraries and running their set-up.
    GameRun(const GameOptions& options_, std::ostream& out_, std::ostream& err_, double started_,
            double loaded_, std::string assets_, std::future<AtlasSheets> decoding,
            std::string storePath_, std::future<std::unique_ptr<engine::SqliteStore>> storeOpening_,
            std::future<std::unique_ptr<SdlLibraries>> sdlStarting_)
        : options(options_),
          out(out_),
          err(err_),
          started(started_),
          loaded(loaded_),
          assets(std::move(assets_)),
          storePath(std::move(storePath_)),
          storeOpening(std::move(storeOpening_)),
          sdlStarting(std::move(sdlStarting_)),
          bench(options_.benchFrames, options_.benchIdle),
          sprites(std::move(decoding)) {}

    /// Starts the game (the loading screen, the map or a level, with the pieces asked for)
    /// while SDL starts, then opens the window and uploads the pictures; the exit status
    /// when that failed, else 0.
    int Start();
    /// Runs frames on real time until the window closes, the game quits, a stop signal
    /// arrives or the benchmark is done.
    void Loop();
    /// Writes the state dump and the benchmark's figures, keeps the window's size for the
    /// next start and ends the game (the profile is flushed); the exit status.
    int Finish();

  private:
    /// Builds the game in a world of the window's size to be; the exit status when that
    /// failed, else 0.
    int BuildGame(std::future<std::unique_ptr<engine::AudioOutput>> audio);
    /// Opens the window on SDL once it has started; false, with the error said, when it
    /// could not.
    bool OpenWindow();
    /// The decoded pictures to the renderer; names the ones shown as placeholders.
    void UploadPictures();

    const GameOptions& options;
    std::ostream& out;
    std::ostream& err;
    const double started;
    const double loaded;
    const std::string assets;  // the game's assets folder
    const std::string storePath;
    std::future<std::unique_ptr<engine::SqliteStore>> storeOpening;
    double windowReady = 0;
    double gameSeconds = 0;  // building the game, beside SDL's start
    double firstFrame = -1;
    double menuReady = -1;  // the main menu shown with the loading screen gone
    std::unique_ptr<StateFile> stateFile;
    const bool frontEnd = OpensOnFrontEnd(options);  // the loading screen, then the menu

    std::future<std::unique_ptr<SdlLibraries>> sdlStarting;
    std::unique_ptr<SdlLibraries> sdl;
    std::future<void> audioOpening;
    std::shared_ptr<JsonLinesAnalytics> analytics;
    SdlWindow window;
    std::unique_ptr<SdlRenderer> renderer;
    Host host;
    SdlDevice* device = nullptr;
    AtlasFigures atlas;
    BenchDriver bench;
    // The pictures being decoded; a member, as the loading screen takes them frames after
    // Start has returned.
    std::future<AtlasSheets> sprites;
};

void GameRun::UploadPictures() {
    atlas = renderer->LoadSprites(std::move(sprites), host.world().resources());
    if (atlas.placeholders.empty()) return;
    // Said once, at start: the game goes on with a placeholder in their place.
    out << "pictures that could not be read, shown as placeholders:";
    for (const std::string& name : atlas.placeholders) out << " " << name;
    out << std::endl;
}

int GameRun::Start() {
    const double building = WallSeconds();
    // The sound device opens once SDL has started; the game plays into a stand-in until then.
    std::promise<std::unique_ptr<engine::AudioOutput>> audioOpened;
    const int built = BuildGame(audioOpened.get_future());
    gameSeconds = WallSeconds() - building;
    sdl = sdlStarting.get();
    if (built != 0 || !sdl->ok) {
        // Whatever the game saved or reported meanwhile is dropped with it: a start that
        // failed leaves the profile as it was.
        audioOpened.set_value(nullptr);
        if (built == 0) err << "bloomchain: " << sdl->error << "\n";
        return built != 0 ? built : 1;
    }
    audioOpening = std::async(std::launch::async, [dir = assets + "/sounds", &log = out,
                                                   opened = std::move(audioOpened)]() mutable {
        opened.set_value(SdlAudio::Open(dir, log));
    });
    // The pictures decode meanwhile, unless they have since before SDL started.
    if (!sprites.valid()) sprites = SdlRenderer::DecodeSprites(assets);
    if (!OpenWindow()) return 1;
    if (host.session) host.session->HoldSaves(false);
    if (analytics) analytics->Hold(false);
    if (!options.stateFilePath.empty())
        stateFile = std::make_unique<StateFile>(options.stateFilePath);
    if (!frontEnd) UploadPictures();
    return 0;
}

int GameRun::BuildGame(std::future<std::unique_ptr<engine::AudioOutput>> audioOpening_) {
    // The size asked for; the window's own replaces it once it is open (a size the player
    // left it at, full screen, a display that scales).
    const int width = options.windowWidth, height = options.windowHeight;
    const uint64_t seed =
        options.seedGiven
            ? options.seed
            : static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());

    const KeepCLocale numbers;
    try {
        auto audio = std::make_unique<DeferredAudio>(std::move(audioOpening_));
        DeferredAudio& sound = *audio;
        auto dev = std::make_unique<SdlDevice>([this] { host.world().quitRequested = true; },
                                               options.online, out);
        device = dev.get();
        if (options.demo) {
            host.demo = std::make_unique<engine::World>(seed);
            host.demo->SetScreenSize(width, height);
            host.demo->SetAudio(std::move(audio));
            host.demo->SetDevice(std::move(dev));
            BuildDemoScene(*host.demo);
        } else {
            SessionOptions so;
            so.seed = seed;
            so.screenWidth = width;
            so.screenHeight = height;
            so.storePath = storePath;
            so.storeOpening = std::move(storeOpening);
            so.settingsPath = options.settingsPath;
            // Our own ad network, drawn in the window; analytics in the user's data folder.
            StandInAdOptions ads;
            ads.failEvery = options.adFailEvery;
            so.adNetwork = [ads](engine::World& w) {
                return std::make_shared<StandInAdNetwork>(w, ads);
            };
            // Neither the reports nor the profile are written before the window is open.
            analytics =
                std::make_shared<JsonLinesAnalytics>(JsonLinesAnalytics::PathBeside(so.storePath));
            analytics->Hold(true);
            so.analytics = analytics;
            so.interstitialsOff = options.adsOff;
            so.serverUrl = options.serverUrl;
            so.device = std::move(dev);
            so.audio = std::move(audio);
            host.session = std::make_unique<Session>(std::move(so));
            host.session->HoldSaves(true);
        }
        engine::World& world = host.world();
        // The saved switches hold before the profile applies them itself.
        engine::Store& store = world.store();
        if (store.HasKey(keys::kMusic)) sound.SetMusicVolume(store.GetInt(keys::kMusic));
        if (store.HasKey(keys::kSound)) sound.SetSoundVolume(store.GetInt(keys::kSound));
        if (host.session && frontEnd) {
            // The loading screen, then the main menu: the scene is installed a step a
            // frame, the pictures uploaded once their sprites are known.
            auto load =
                std::make_shared<SceneLoad>(host.session->StartSteps([&] { UploadPictures(); }));
            BuildLoadingScreen(host.world(), load);
        } else if (host.session) {
            host.session->Start();
        }
        if (host.session && !options.map && !frontEnd) {
            const std::string level =
                !options.levelFile.empty()
                    ? options.levelFile
                    : assets + "/levels/" + std::to_string(options.level) + ".txt";
            try {
                host.session->EnterLevel(level, options.level);
            } catch (const SessionError& e) {
                // Asked for on the command line it is an error; as the default start (no
                // lives left, say) the game goes on where it stands.
                if (options.levelGiven || !options.levelFile.empty()) throw;
                out << "bloomchain: not starting level " << options.level << ": " << e.what()
                    << std::endl;
            }
            if (!options.piecesFile.empty()) {
                PiecesGrid grid = LoadPiecesGrid(options.piecesFile);
                if (!grid.error.empty()) {
                    err << "bloomchain: " << options.piecesFile << ": " << grid.error << "\n";
                    return 2;
                }
                host.session->PutPieces(grid.rows);
            }
        }
    } catch (const std::exception& e) {
        err << "bloomchain: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

bool GameRun::OpenWindow() {
    std::string error;
    WindowOptions wo;
    wo.width = options.windowWidth;
    wo.height = options.windowHeight;
    wo.fullscreen = options.fullscreen;
    wo.renderer = options.renderer;
    const bool opened = window.Open(wo, error);
    windowReady = WallSeconds();
    if (!opened) {
        err << "bloomchain: " << error << "\n";
        return false;
    }
    renderer = std::make_unique<SdlRenderer>(window.renderer(), assets);
    device->SetWindow(window.window());
    engine::Store& store = host.world().store();
    if (!options.windowGiven && store.HasKey(keys::kWindowWidth) &&
        store.HasKey(keys::kWindowHeight))
        window.Resize(static_cast<int>(store.GetInt(keys::kWindowWidth)),
                      static_cast<int>(store.GetInt(keys::kWindowHeight)));
    const ScreenMapping m = window.Mapping();
    host.world().SetScreenSize(m.drawableWidth, m.drawableHeight);
    return true;
}

void GameRun::Loop() {
    engine::World& world = host.world();
    double drawCpu = 0;
    FrameFigures drawn;
    world.SetRenderHook([&] {
        const double t = ThreadCpuSeconds();
        drawn = renderer->Draw(world);
        drawCpu = ThreadCpuSeconds() - t;
    });

    PointerInput pointer;
    pointer.SetDeveloperKeys(options.developer);
    const double interval = window.RefreshInterval();
    double last = WallSeconds();
    bool quit = false;
    int frames = 0;
    bool paused = false;
    auto setPaused = [&](bool pause) {
        // The app going to the background or coming back, as the game hears it on a phone.
        if (pause == paused || !host.session) return;
        paused = pause;
        if (pause) {
            pointer.Cancel(world.input());
            host.session->Pause();
        } else {
            host.session->Resume();
        }
    };
    while (!quit) {
        const double frameStart = WallSeconds();
        // The benchmark's own pointer (it reads the state dump) is not the game's time.
        if (host.session) bench.Drive(*host.session);
        const double cpuStart = ThreadCpuSeconds();
        const ScreenMapping mapping = window.Mapping();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    quit = true;
                    break;
                case SDL_APP_WILLENTERBACKGROUND:
                    setPaused(true);
                    break;
                case SDL_APP_DIDENTERFOREGROUND:
                    setPaused(false);
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) setPaused(true);
                    if (e.window.event == SDL_WINDOWEVENT_RESTORED) setPaused(false);
                    // The picture on screen was lost or no longer fits: draw it again.
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                        e.window.event == SDL_WINDOWEVENT_RESTORED)
                        renderer->Invalidate();
                    break;
                case SDL_KEYDOWN:
                    // F11 or Alt+Enter: full screen and back, as desktop games do.
                    if (!e.key.repeat &&
                        (e.key.keysym.sym == SDLK_F11 ||
                         (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                        window.ToggleFullscreen();
                        break;
                    }
                    pointer.Handle(e, mapping, world.input());
                    break;
                default:
                    pointer.Handle(e, mapping, world.input());
            }
        }
        if (gStopSignal) quit = true;
        world.SetScreenSize(mapping.drawableWidth, mapping.drawableHeight);
        device->Pump();

        const double now = WallSeconds();
        const float dt =
            frames == 0 ? static_cast<float>(interval) : static_cast<float>(now - last);
        last = now;
        const double cpuStep = ThreadCpuSeconds();
        world.Step(dt);
        const double cpuDrawn = ThreadCpuSeconds();
        // A frame that looks as the one on screen is neither drawn nor presented.
        if (drawn.drawn) window.Present();
        const double cpuEnd = ThreadCpuSeconds();
        ++frames;
        if (firstFrame < 0) firstFrame = WallSeconds() - started;
        if (menuReady < 0 && frontEnd && MenuReady(world)) menuReady = WallSeconds() - started;
        if (stateFile && host.session)
            stateFile->Update(*host.session, static_cast<uint64_t>(frames), firstFrame * 1000,
                              menuReady * 1000);
        const bool resolving = LevelManager::THIS && LevelManager::THIS->dragBlocked;
        bench.Record(cpuEnd - cpuStart, cpuDrawn - cpuStep, drawCpu, cpuEnd - cpuDrawn, resolving);
        const double screenPixels =
            std::max(1.0, static_cast<double>(mapping.drawableWidth) * mapping.drawableHeight);
        bench.RecordDrawing(drawn.batches, drawn.triangles, drawn.drawn, drawn.cachedTriangles,
                            drawn.partial, drawn.damagedPixels / screenPixels);
        if (world.quitRequested || bench.done()) quit = true;

        // Keep to the display's rate (without vsync, or when nothing was presented, nothing
        // else waits): sleep until the next frame is due or input arrives, whichever is
        // first. Routines, tweens and the lives countdown run on the world's clock.
        const double spent = WallSeconds() - frameStart;
        if (spent < interval - 0.001)
            SDL_WaitEventTimeout(nullptr, static_cast<int>((interval - spent) * 1000));
    }
    world.SetRenderHook(nullptr);
}

int GameRun::Finish() {
    int status = 0;
    if (stateFile && host.session &&
        !stateFile->Write(*host.session, static_cast<uint64_t>(-1), firstFrame * 1000,
                          menuReady * 1000)) {
        err << "bloomchain: cannot write " << options.stateFilePath << "\n";
        status = 1;
    }
    if (!options.dumpStatePath.empty()) {
        std::string dump =
            host.session ? DumpLine(host.session->DumpState()) : std::string("{\"state\": null}");
        if (!WriteFile(options.dumpStatePath, dump)) {
            err << "bloomchain: cannot write " << options.dumpStatePath << "\n";
            status = 1;
        }
    }
    if (options.benchFrames > 0) {
        const ScreenMapping m = window.Mapping();
        out << "bench: renderer " << window.RendererName() << ", window " << m.windowWidth << "x"
            << m.windowHeight << " (drawable " << m.drawableWidth << "x" << m.drawableHeight
            << "), vsync " << (window.vsync() ? "on" : "off") << "\n";
        out << "bench: atlas " << atlas.pictures << " pictures in " << atlas.pages << " page(s), "
            << atlas.pixels << " pixels (and " << atlas.deferred
            << " large ones of their own, uploaded when first drawn), built in "
            << Ms(atlas.seconds)
            << (atlas.missing ? ", " + std::to_string(atlas.missing) + " unreadable" : "") << "\n";
        out << "bench: first frame drawn " << Ms(firstFrame) << " after start (window "
            << Ms(windowReady - started) << ", game and level " << Ms(gameSeconds)
            << " beside SDL's start, pictures decoded alongside in " << Ms(atlas.seconds) << ")\n";
        out << "bench: before the start " << Ms(loaded)
            << " (the program and its libraries loaded and set up)\n";
        if (menuReady >= 0) out << "bench: main menu ready " << Ms(menuReady) << " after start\n";
        bench.Print(out);
        out << "bench: peak resident memory " << std::fixed << std::setprecision(1)
            << PeakResidentBytes() / (1024.0 * 1024.0) << " MB\n";
    }
    if (host.session && !window.fullscreen()) {
        // The next start opens the window as the player left it.
        const ScreenMapping m = window.Mapping();
        host.world().store().SetInt(keys::kWindowWidth, m.windowWidth);
        host.world().store().SetInt(keys::kWindowHeight, m.windowHeight);
    }
    // The session's end broadcasts the quit to the game and flushes the profile.
    host.session.reset();
    host.demo.reset();
    return status;
}

}  // namespace

int RunGame(const GameOptions& options, std::ostream& out, std::ostream& err) {
    const double started = WallSeconds();
    // Before this the process only loaded and set up: that was all processor time.
    const double loaded = engine::ProcessCpuSeconds();
    // First, while no other thread reads the environment.
    PrepareComposeTable();
    InstallStopHandlers();
    // Decoding the pictures needs neither SDL nor a window. A game that opens on a level
    // draws them in its first frame: they start first thing, so they are done by the time
    // the game has started. The loading screen draws none, and its first frame comes
    // sooner without four threads decoding beside SDL's start.
    std::future<AtlasSheets> decoding;
    const std::string assets = AssetsDir();
    if (!OpensOnFrontEnd(options)) decoding = SdlRenderer::DecodeSprites(assets);
    // Nor does opening the profile, which SDL's start would otherwise wait for: it opens on
    // a thread of its own. The store reads numbers through SQLite, which leaves the C locale
    // alone, so SDL setting the locale meanwhile does not touch it.
    std::string storePath;
    std::future<std::unique_ptr<engine::SqliteStore>> storeOpening;
    if (!options.demo) {
        storePath =
            options.storePath.empty() ? engine::SqliteStore::DefaultPath() : options.storePath;
        storeOpening = std::async(std::launch::async,
                                  [storePath] { return engine::SqliteStore::Open(storePath); });
    }
    GameRun run(options, out, err, started, loaded, assets, std::move(decoding), storePath,
                std::move(storeOpening), StartSdl());
    if (const int status = run.Start(); status != 0) return status;
    run.Loop();
    return run.Finish();
}

}  // namespace bloom::sdl
