#pragma once
// The game host both programs use: one World with the game installed, its device, audio
// and a store that outlive restarts. Headless by default: a scripted device and silent
// audio; the windowed game passes its own. It offers what the
// scenario runner does to the game (press on cells, click buttons, move the clock, restart)
// and what it reads back (the dumps). Every operation that cannot be done throws
// SessionError with a message for the scenario's author.

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ads/ad_network.h"
#include "ads/analytics.h"
#include "ads/scripted_ad_network.h"
#include "engine/engine.h"
#include "engine/sqlite_store.h"
#include "session/json.h"
#include "session/pieces.h"
#include "session/session_error.h"

namespace bloom {

class LevelManager;
class HttpOnlineService;
class ScriptedOnlineService;

struct SessionOptions {
    uint64_t seed = 1;
    int screenWidth = 1080;
    int screenHeight = 1920;
    /// The store's file; empty keeps the store in memory.
    std::string storePath;
    /// The store at storePath, already being opened on another thread (the window's start
    /// overlaps it): the session waits for it instead of opening the file itself.
    std::future<std::unique_ptr<engine::SqliteStore>> storeOpening;
    /// A JSON file of remote settings (read at start and every ten minutes); empty: those
    /// of the online service at serverUrl, or the defaults without one.
    std::string settingsPath;
    /// The device the game talks to. None: a scripted one (engine::FakeDevice); only a
    /// scripted device lets the session set the clock and the connection, and restart.
    std::unique_ptr<engine::Device> device;
    /// Where sounds and music go. None: each world gets silent audio of its own.
    std::unique_ptr<engine::AudioOutput> audio;
    /// The online service ("http://127.0.0.1:8080"); empty: offline.
    std::string serverUrl;
    /// Makes the ad network of each world. None: the scripted one (`ads` in a scenario).
    std::function<std::shared_ptr<AdNetwork>(engine::World&)> adNetwork;
    /// Where analytics go besides the session's own record (`dump events`).
    std::shared_ptr<AnalyticsSink> analytics;
    /// A player who paid for no interstitials.
    bool interstitialsOff = false;
};

class Session {
  public:
    /// Longest `settle` may take, in seconds of game time.
    static constexpr float kSettleLimit = 120.0f;
    /// Longest one `wait` may step, in seconds of game time (longer spans: move the clock).
    static constexpr double kWaitLimit = 600.0;
    /// Longest the way from the map to the first move may take.
    static constexpr float kEnterLimit = 60.0f;

    explicit Session(SessionOptions options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    engine::World& world() { return *world_; }
    engine::Store& store() { return *store_; }
    /// The scripted device; throws SessionError when the session was given a real one.
    engine::FakeDevice& device() const;
    bool started() const { return started_; }
    /// What the player is told about the profile file as the game starts (it is not being
    /// saved, or a damaged one was kept aside); empty when all is well.
    const std::string& StoreNotice() const { return storeNotice_; }
    /// While held, nothing the game saves reaches the profile file; letting go writes it. A
    /// session ended while its saves are held leaves the profile as it was: the window's
    /// start builds the game while SDL starts, and keeps its saves until the window is open.
    void HoldSaves(bool hold);

    // --- before the game starts ------------------------------------------------------
    void SetSeed(uint64_t seed);
    void SetScreen(int width, int height);

    // --- the device and the store ----------------------------------------------------
    void WriteStore(const std::string& key, const engine::StoreValue& value);
    void AdvanceClock(int64_t seconds);
    void SetClock(const engine::LocalDateTime& at);
    void SetOnline(bool online);

    // --- the outside services' stand-ins ---------------------------------------------
    /// The remote-settings service delivers `value` under `key` now (before start: as the
    /// game starts, and again after every restart). Throws for an unknown key or a value
    /// that key cannot take.
    void DeliverRemote(const std::string& key, const std::string& value);
    /// The remote settings come from the JSON file `path` (as the game's --settings): from
    /// the start and every restart when given before start, else read now and from then on.
    void UseSettingsFile(const std::string& path);
    /// The scripted ad network; throws SessionError when the session was given another.
    ScriptedAdNetwork& ads() const;

    // --- the game ----------------------------------------------------------------------
    /// Starts the game at once, as a player who pressed the main menu's play button: the
    /// map shows.
    void Start();
    /// The same start in pieces, one a frame behind a loading screen; the main menu shows
    /// when they have run. `afterContent` runs once the content is installed (the
    /// window's pictures are uploaded then).
    std::vector<std::function<void()>> StartSteps(std::function<void()> afterContent = {});
    /// Plays `file` as level `number` from the map until the state is Playing.
    void EnterLevel(const std::string& file, int number);
    /// Chooses `file` as level `number` on the map: its start dialog opens and waits.
    engine::GameObject& ChooseLevel(const std::string& file, int number);
    /// Replaces every piece of the board, without falling. rows[row][col].
    void PutPieces(const std::vector<std::vector<scenario::PieceToken>>& rows);

    // --- input (each takes one frame) -----------------------------------------------
    void Press(scenario::Cell cell);
    void Drag(scenario::Cell cell);
    void Release();
    void PressKey(engine::Key key);
    /// Taps the map's button of `number`: press and release on it, one frame each. Throws
    /// when the map is not shown or the button is not on the screen.
    void TapMapLevel(int number);
    /// Drags the pointer from one screen point to another (window pixels) over 10 frames
    /// and releases it there.
    void DragScreen(engine::Vec2 from, engine::Vec2 to);
    /// Turns the mouse wheel by `steps` for one frame.
    void ScrollWheel(float steps);
    /// Presses the button (or toggle) of the active object at `path`.
    void Click(const std::string& path);
    /// Calls `operation` on the object at `path`, or on the first object in tree order
    /// that carries the component `@Class`.
    void Invoke(const std::string& path, const std::string& operation,
                const std::vector<std::string>& args);

    // --- time --------------------------------------------------------------------------
    void Wait(double seconds);
    /// Steps frames until `done` holds (checked after each frame); false after `maxSeconds`
    /// of game time (frames count 1/60 s while the game is paused).
    bool StepUntil(const std::function<bool()>& done, float maxSeconds);
    /// Steps until the board is still; throws after kSettleLimit seconds.
    void Settle();
    /// Whether the board is still now (no chain resolving, nothing falling or flying).
    bool BoardStill() const;

    // --- the app's life ------------------------------------------------------------------
    void Pause();
    void Resume();
    /// Quits as the app does, moves the clock on and starts a new world on the same store.
    void Restart(int64_t seconds);

    // --- the online service (with SessionOptions::serverUrl) ----------------------------
    /// Fills the open sign-in dialog and confirms it, then steps frames until the service
    /// has answered and every result has been delivered (10 s of real time at most).
    void Account(bool signUp, const std::string& name, const std::string& password);
    /// Steps frames until the online facade has nothing in flight or waiting (10 s of real
    /// time at most).
    void Sync();
    HttpOnlineService* online() const { return online_.get(); }
    /// Without a server: the scripted stand-in's online profile and its answers.
    void CloudValue(const std::string& key, const std::string& value);
    void CloudLevel(int level, int stars, int score);
    void CloudRefuse();
    /// The scripted stand-in (fails with a real service).
    ScriptedOnlineService& Cloud();

    // --- dumps -------------------------------------------------------------------------
    Json Dump(const std::string& what) const;
    Json DumpState() const;
    Json DumpStore() const;
    Json DumpEvents() const;
    Json DumpUi() const;
    Json DumpDevice() const;
    /// Every clip the game asked to play, oldest first, by its sound-bank name.
    Json DumpAudio() const;
    Json DumpOnline() const;
    /// The map: shown or not, the unlocked level, the marker, the camera, every button.
    Json DumpMap() const;
    Json DumpAds() const;

    /// maxCols and maxRows of the level on the board; throws when no level is loaded.
    std::pair<int, int> BoardSize() const;
    /// The game's level controller (looked for once, then kept), or null before start.
    LevelManager* levelController() const { return started_ ? FindLevel() : nullptr; }
    /// Frames stepped since the session began, across restarts.
    uint64_t totalFrames() const;

    /// The centre of a board cell in window pixels; throws for a cell outside the board.
    engine::Vec2 CellScreenPoint(scenario::Cell cell) const;

  private:
    void CreateWorld();
    void QuitWorld();
    void RequireStarted(const char* what) const;
    LevelManager* FindLevel() const;
    LevelManager& Level(const char* what) const;
    engine::GameObject* ObjectAt(const std::string& path) const;

    SessionOptions options_;
    std::unique_ptr<engine::Store> store_;
    std::string storeNotice_;
    bool storeSaving_ = true;
    engine::SqliteStore* profileFile_ = nullptr;  // the store, when it is the profile file
    std::unique_ptr<engine::Device> device_;
    /// device_ when it is a scripted one.
    engine::FakeDevice* scripted_ = nullptr;
    std::unique_ptr<engine::AudioOutput> audio_;
    std::unique_ptr<HttpOnlineService> online_;
    std::unique_ptr<ScriptedOnlineService> cloud_;
    std::unique_ptr<engine::World> world_;
    bool started_ = false;
    mutable engine::Ref<LevelManager> level_;
    bool seedLocked_ = false;
    uint64_t framesBeforeRestart_ = 0;
    std::shared_ptr<ScriptedAdNetwork> scriptedAds_ = std::make_shared<ScriptedAdNetwork>();
    std::shared_ptr<MemoryAnalytics> events_ = std::make_shared<MemoryAnalytics>();
    /// What the remote-settings stand-in delivered, in order, for the next start.
    std::vector<std::pair<std::string, std::string>> remoteDelivered_;
    /// Texts mapped to level resources ("Levels/N" -> file), kept across restarts.
    std::vector<std::pair<std::string, std::string>> levelFiles_;
};

/// The class name of a component as the game writes it ("LevelManager", "GUIEvents").
std::string ComponentClassName(const engine::Component& component);

}  // namespace bloom
