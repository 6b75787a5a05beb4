/*
 * Drives the game from outside, the way a player and a phone would. A Session owns the store,
 * device, audio and online side, and builds on them an engine world that it can tear down and
 * build again. The steps from StartSteps fill that world with content, scene and services; after
 * that, calls queue input or send messages and step frames so that the game reacts. Calls that
 * need a running game check for it first, and refusals are reported as SessionError.
 */
#include "session/session.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <typeinfo>

#include "ads/ad_services.h"
#include "ads/remote_settings.h"
#include "content/game_content.h"
#include "content/notice.h"
#include "engine/sqlite_store.h"
#include "engine/ui.h"
#include "frontend/main_menu.h"
#include "level/class_wide_state.h"
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"
#include "online/http_online_service.h"
#include "online/scripted_online_service.h"
#include "online/service_settings_source.h"
#include "online/sign_in_dialog.h"
#include "online/social_controller.h"
#include "profile/init_script.h"
#include "profile/levels_map.h"
#include "rules/object_names.h"
#include "session/active_objects.h"

namespace bloom {

// Depth first, each parent before its children. The root itself is not visited, and an inactive
// child hides its whole subtree. The visitor should not add or remove objects, since the child
// lists are being walked while it runs.
void ForEachActive(const engine::GameObject& root,
                   const std::function<void(engine::GameObject&)>& visit) {
    for (const auto& child : root.children()) {
        if (!child->activeInHierarchy()) continue;
        visit(*child);
        ForEachActive(*child, visit);
    }
}

namespace {

// The world owns its store and device; the session's outlive the world, so the world gets
// views of them. A restart then keeps the profile, the clock and what the phone was asked.
class StoreView : public engine::Store {
  public:
    explicit StoreView(engine::Store& s) : s_(s) {}
    int GetInt(const std::string& k, int d) const override { return s_.GetInt(k, d); }
    float GetFloat(const std::string& k, float d) const override { return s_.GetFloat(k, d); }
    std::string GetString(const std::string& k, const std::string& d) const override {
        return s_.GetString(k, d);
    }
    void SetInt(const std::string& k, int v) override { s_.SetInt(k, v); }
    void SetFloat(const std::string& k, float v) override { s_.SetFloat(k, v); }
    void SetString(const std::string& k, const std::string& v) override { s_.SetString(k, v); }
    bool HasKey(const std::string& k) const override { return s_.HasKey(k); }
    void DeleteKey(const std::string& k) override { s_.DeleteKey(k); }
    void DeleteAll() override { s_.DeleteAll(); }
    void Flush() override { s_.Flush(); }
    std::vector<engine::StoreEntry> All() const override { return s_.All(); }
    std::uint64_t generation() const override { return s_.generation(); }

  private:
    engine::Store& s_;
};

// Passes calls on to the session's device. Two methods do more: Now clamps the date, and
// KeepScreenOn also runs the base class's version on this view.
class DeviceView : public engine::Device {
  public:
    explicit DeviceView(engine::Device& d) : d_(d) {}
    // Whatever clock the device has, the game sees a date within years 1 to 9999.
    engine::LocalDateTime Now() const override { return d_.Now().Clamped(); }
    bool IsOnline() const override { return d_.IsOnline(); }
    void ScheduleNotification(const engine::Notification& n) override {
        d_.ScheduleNotification(n);
    }
    void CancelAllNotifications() override { d_.CancelAllNotifications(); }
    void ShowMessage(const std::string& title, const std::string& text) override {
        d_.ShowMessage(title, text);
    }
    void ShowDialog(const std::string& title, const std::string& text, const std::string& yes,
                    const std::string& no, std::function<void(bool)> done) override {
        d_.ShowDialog(title, text, yes, no, std::move(done));
    }
    void OpenLink(const std::string& url) override { d_.OpenLink(url); }
    void DownloadImage(const std::string& url,
                       std::function<void(std::optional<std::string>)> done) override {
        d_.DownloadImage(url, std::move(done));
    }
    void Quit() override { d_.Quit(); }
    void KeepScreenOn(bool on) override {
        Device::KeepScreenOn(on);
        d_.KeepScreenOn(on);
    }

  private:
    engine::Device& d_;
};

// Used only when the session was given an audio output; CreateWorld installs a NullAudio
// otherwise. It holds a reference, so the world built by a restart plays through the same output.
class AudioView : public engine::AudioOutput {
  public:
    explicit AudioView(engine::AudioOutput& a) : a_(a) {}
    void PlayOneShot(const std::string& clip, float volume) override {
        a_.PlayOneShot(clip, volume);
    }
    void PlayMusic(const std::string& clip, bool loop) override { a_.PlayMusic(clip, loop); }
    void StopMusic() override { a_.StopMusic(); }
    void SetMusicVolume(float volume) override { a_.SetMusicVolume(volume); }
    void SetSoundVolume(float volume) override { a_.SetSoundVolume(volume); }
    bool musicPlaying() const override { return a_.musicPlaying(); }

  private:
    engine::AudioOutput& a_;
};

// Sends an app event to every active object, the way the platform notifies the game.
void BroadcastToActive(engine::World& world, std::string_view operation,
                       const std::vector<std::string>& args) {
    // The targets are gathered before the first message goes out, because a handler may create or
    // destroy objects while the tree is being walked. Each Ref is tested before use, as an earlier
    // handler may have destroyed a later target.
    std::vector<engine::Ref<engine::GameObject>> targets;
    ForEachActive(world.sceneRoot(), [&](engine::GameObject& g) { targets.emplace_back(&g); });
    for (auto& target : targets)
        if (target) target->SendMessage(operation, args);
}

// The active, interactable button named `name` under `root`, first in tree order.
engine::Button* FindButton(engine::GameObject& root, std::string_view name) {
    engine::Button* found = nullptr;
    ForEachActive(root, [&](engine::GameObject& g) {
        // The walk can't be cut short, so once a button is found the remaining visits return here.
        // A button that has the name but isn't interactable is passed over, and a later one may
        // still match.
        if (found != nullptr || g.name != name) return;
        if (auto* b = g.GetComponent<engine::Button>(); b != nullptr && b->IsInteractable())
            found = b;
    });
    return found;
}

}  // namespace

// Gives the bare class name of the component's dynamic type, which Invoke compares with the text
// after '@'. If demangling fails, the mangled name is used instead.
std::string ComponentClassName(const engine::Component& component) {
    const char* mangled = typeid(component).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    // Template arguments go first because they may contain "::" themselves: "a::Box<b::Item>"
    // becomes "a::Box" and then "Box". Cutting at the last "::" first would leave "Item>".
    if (const std::size_t angle = name.find('<'); angle != std::string::npos) name.resize(angle);
    if (const std::size_t colons = name.rfind("::"); colons != std::string::npos) {
        name.erase(0, colons + 2);
    }
    return name;
}

// The device and audio are moved out of options_, so options_ must be declared before them in the
// class, and those two options are empty from here on.
Session::Session(SessionOptions options)
    : options_(std::move(options)),
      device_(std::move(options_.device)),
      audio_(std::move(options_.audio)) {
    if (!device_) device_ = std::make_unique<engine::FakeDevice>();
    // Stays null when the caller supplied a device of another kind; device() then refuses the
    // calls that script the clock or the connection.
    scripted_ = dynamic_cast<engine::FakeDevice*>(device_.get());
    // Exactly one of online_ and cloud_ is set, chosen by the server address. Other methods test
    // these pointers to tell which kind of session this is.
    if (!options_.serverUrl.empty())
        online_ = std::make_unique<HttpOnlineService>(options_.serverUrl);
    else
        cloud_ = std::make_unique<ScriptedOnlineService>();
    if (options_.storePath.empty()) {
        store_ = std::make_unique<engine::MemoryStore>();
    } else {
        // An opening already handed over in the options is used in place of opening the path a
        // second time.
        auto store = options_.storeOpening.valid() ? options_.storeOpening.get()
                                                   : engine::SqliteStore::Open(options_.storePath);
        storeNotice_ = store->Opening().notice;
        storeSaving_ = store->Opening().saving;
        // This plain pointer has to be taken before the move below empties `store`. It stays null
        // for a memory store, which makes HoldSaves do nothing.
        profileFile_ = store.get();
        store_ = std::move(store);
    }
    CreateWorld();
}

// Quitting here, in the destructor's body, means the members are still alive: the world's views
// refer to the store and device, and the game may write to them on its way out.
Session::~Session() {
    if (world_) QuitWorld();
}

void Session::HoldSaves(bool hold) {
    if (profileFile_) profileFile_->HoldWrites(hold);
}

// Builds a bare world from the stored options, without content or scene. Both the constructor and
// Restart come through here, so anything a new world must be given belongs here or in StartSteps.
void Session::CreateWorld() {
    world_ = std::make_unique<engine::World>(options_.seed);
    world_->SetStore(std::make_unique<StoreView>(*store_));
    world_->SetDevice(std::make_unique<DeviceView>(*device_));
    if (audio_) {
        world_->SetAudio(std::make_unique<AudioView>(*audio_));
    } else {
        world_->SetAudio(std::make_unique<engine::NullAudio>());
    }
    world_->SetScreenSize(options_.screenWidth, options_.screenHeight);
    // As a new process would: no class-wide field keeps what an earlier world left.
    ResetClassWideState();
    started_ = false;
}

// The order matters. The game hears of the pause and the quit while its objects still exist, then
// the objects go, and only then is the store flushed, so that what the game writes while closing
// is kept. A world that was not started gets no events.
void Session::QuitWorld() {
    if (started_) {
        BroadcastToActive(*world_, "OnApplicationPause", {"true"});
        BroadcastToActive(*world_, "OnApplicationQuit", {});
    }
    world_->Clear();
    store_->Flush();
    world_.reset();
}

void Session::RequireStarted(const char* what) const {
    if (!started_)
        throw SessionError(std::string(what) + ": the game has not started (start or level first)");
}

// The seed goes to the current world and into the options, from which Restart seeds the next one.
// StartSteps sets the lock and a restart doesn't lift it, so the seed can't change once a game has
// been prepared.
void Session::SetSeed(uint64_t seed) {
    if (seedLocked_) throw SessionError("seed: must come before start and level");
    options_.seed = seed;
    world_->random().Seed(seed);
}

void Session::SetScreen(int width, int height) {
    options_.screenWidth = width;
    options_.screenHeight = height;
    world_->SetScreenSize(width, height);
}

// Writes straight to the session's store, so it works before the game has started. A value that is
// neither int nor float is taken as a string, and the write is flushed at once.
void Session::WriteStore(const std::string& key, const engine::StoreValue& value) {
    if (const int* i = std::get_if<int>(&value)) {
        store_->SetInt(key, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        store_->SetFloat(key, *f);
    } else {
        store_->SetString(key, std::get<std::string>(value));
    }
    store_->Flush();
}

engine::FakeDevice& Session::device() const {
    if (scripted_ == nullptr) throw SessionError("device: this session's device is not scripted");
    return *scripted_;
}

void Session::AdvanceClock(int64_t seconds) {
    device().Advance(seconds);
}
void Session::SetClock(const engine::LocalDateTime& at) {
    device().now = at;
}
void Session::SetOnline(bool online) {
    device().online = online;
}

// Press and release are queued on either side of a step, so the game runs one frame with the key
// down before it sees the release.
void Session::PressKey(engine::Key key) {
    RequireStarted("key");
    world_->input().QueueKey(key, true);
    world_->Step();
    world_->input().QueueKey(key, false);
    world_->Step();
}

engine::GameObject* Session::ObjectAt(const std::string& path) const {
    if (engine::GameObject* g = world_->Find(path)) return g;
    // The second search only chooses the message: it tells an object that exists but is hidden
    // from one that isn't there at all.
    if (world_->FindIncludingInactive(path) != nullptr) {
        throw SessionError("'" + path + "' is inactive");
    }
    throw SessionError("no object '" + path + "'");
}

void Session::Click(const std::string& path) {
    RequireStarted("click");
    engine::GameObject* target = ObjectAt(path);
    // A button is tried before a toggle, so an object carrying both is pressed as a button. Press
    // returning false is reported and no frame is stepped.
    if (auto* button = target->GetComponent<engine::Button>()) {
        if (!button->Press()) throw SessionError("the button '" + path + "' is not interactable");
    } else if (auto* toggle = target->GetComponent<engine::Toggle>()) {
        if (!toggle->Press()) throw SessionError("the toggle '" + path + "' is not interactable");
    } else {
        throw SessionError("'" + path + "' has no button");
    }
    world_->Step();
}

void Session::Invoke(const std::string& path, const std::string& operation,
                     const std::vector<std::string>& args) {
    RequireStarted("invoke");
    engine::GameObject* target = nullptr;
    // "@LevelManager" picks the first active object, in tree order, that has a component of that
    // class. ComponentClassName drops namespaces, so "@bloom::LevelManager" would match nothing.
    // The message then goes to the object as a whole.
    if (path.starts_with('@')) {
        const std::string cls = path.substr(1);
        ForEachActive(world_->sceneRoot(), [&](engine::GameObject& g) {
            if (target != nullptr) return;
            for (const auto& c : g.components())
                if (ComponentClassName(*c) == cls) target = &g;
        });
        if (target == nullptr) throw SessionError("no active object carries a " + cls);
    } else {
        // A control's operation may be called on a hidden screen too (a closed panel).
        target = world_->FindIncludingInactive(path);
        if (target == nullptr) throw SessionError("no object '" + path + "'");
    }
    if (!target->SendMessage(operation, args)) {
        throw SessionError("'" + target->Path() + "' has no operation '" + operation + "'");
    }
    world_->Step();
}

void Session::Wait(double seconds) {
    RequireStarted("wait");
    // Written as a negated range so that NaN is refused too: comparisons with NaN are false, and a
    // test for "below 0 or above the limit" would let it through.
    if (!(seconds >= 0 && seconds <= kWaitLimit)) {
        throw SessionError("wait: " + std::to_string(seconds) + " s is not a time from 0 to " +
                           std::to_string(static_cast<int>(kWaitLimit)) + " s");
    }
    world_->StepSeconds(static_cast<float>(seconds));
}

bool Session::StepUntil(const std::function<bool()>& done, float maxSeconds) {
    RequireStarted("until");
    // The condition is tried before any stepping, so one that already holds costs no frame.
    return done() || world_->RunUntil(done, maxSeconds);
}

namespace {
constexpr double kOnlineLimitSeconds = 10;

// Steps frames until done holds; false after kOnlineLimitSeconds of real time.
bool StepForRealSeconds(engine::World& world, const std::function<bool()>& done) {
    // The limit is measured on the steady clock and not in game time, because a server answers in
    // real time however fast frames are stepped. The short sleep keeps the loop from spinning
    // while it waits.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(kOnlineLimitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        world.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
}  // namespace

void Session::Account(bool signUp, const std::string& name, const std::string& password) {
    RequireStarted("account");
    if (!online_) throw SessionError("account: no online service (run with --server URL)");
    SignInDialog* dialog = SignInDialog::Instance;
    if (!dialog || !dialog->isOpen())
        throw SessionError("account: the sign-in dialog is not open (a login button opens it)");
    dialog->Confirm(name, password, signUp);
    // Answered when the dialog's request is done and the login has merged and uploaded.
    if (!StepForRealSeconds(*world_, [this] {
            SocialController* social = SocialController::Instance;
            return online_->Idle() && !(social && social->loginInProgress());
        }))
        throw SessionError("account: the service did not answer within 10 s");
}

void Session::CloudValue(const std::string& key, const std::string& value) {
    if (!cloud_) throw SessionError("cloud: the online side is a real service (--server)");
    cloud_->SetValue(key, value);
}
void Session::CloudLevel(int level, int stars, int score) {
    if (!cloud_) throw SessionError("cloud: the online side is a real service (--server)");
    cloud_->SetLevel(level, stars, score);
}
void Session::CloudRefuse() {
    Cloud().RefuseLogins();
}
ScriptedOnlineService& Session::Cloud() {
    if (!cloud_) throw SessionError("cloud: the online side is a real service (--server)");
    return *cloud_;
}

void Session::Sync() {
    RequireStarted("sync");
    if (!online_) throw SessionError("sync: no online service (run with --server URL)");
    if (!StepForRealSeconds(*world_, [this] { return online_->Idle(); }))
        throw SessionError("sync: the online facade was still busy after 10 s");
}

// Only sends the event and steps no frame, unlike Resume, so frames stand still until a later call
// steps the world.
void Session::Pause() {
    RequireStarted("pause");
    BroadcastToActive(*world_, "OnApplicationPause", {"true"});
}

void Session::Resume() {
    RequireStarted("resume");
    BroadcastToActive(*world_, "OnApplicationPause", {"false"});
    world_->Step();
}

// Asking for the device first makes a session without a scripted one fail before anything is torn
// down. The started flag and the frame count are read before the old world goes. The clock moves
// between the two worlds, so the old one closes at the old time and the new one opens `seconds`
// later.
void Session::Restart(int64_t seconds) {
    engine::FakeDevice& scripted = device();
    const bool wasStarted = started_;
    framesBeforeRestart_ += world_->clock().frameCount;
    QuitWorld();
    scripted.Advance(seconds);
    scripted.quitRequested = false;
    // A new process: the running level's score starts from nothing.
    LevelManager::Score = 0;
    CreateWorld();
    if (wasStarted) Start();
}

// The value is tried on a copy of the current values, so a refused one changes nothing. An
// accepted one is recorded for StartSteps to replay, which is how it reaches a game not yet
// started and survives a restart; a running game gets it at once.
void Session::DeliverRemote(const std::string& key, const std::string& value) {
    RemoteValues delivered = RemoteData::Current();
    if (!IsRemoteKey(key)) throw SessionError("remote: unknown key '" + key + "'");
    if (!SetRemoteValue(delivered, key, value)) {
        throw SessionError("remote: " + key + " cannot be '" + value + "' (" +
                           (IsRemoteSwitch(key) ? "true or false" : "a whole number >= 1") + ")");
    }
    remoteDelivered_.emplace_back(key, value);
    if (started_) RemoteData::Apply(delivered);
}

// The path goes into the options first, so later starts use it. If the game is already running,
// its settings source is swapped and refreshed straight away.
void Session::UseSettingsFile(const std::string& path) {
    options_.settingsPath = path;
    if (!started_ || !RemoteSettings::Instance) return;
    RemoteSettings::Instance->SetSource(std::make_unique<FileSettingsSource>(path));
    RemoteSettings::Instance->Refresh();
}

ScriptedAdNetwork& Session::ads() const {
    if (options_.adNetwork) throw SessionError("ads: this session has a real ad network");
    return *scriptedAds_;
}

void Session::TapMapLevel(int number) {
    RequireStarted("maptap");
    LevelsMap* map = LevelsMap::_instance;
    if (map == nullptr || !map->gameObject().activeInHierarchy())
        throw SessionError("maptap: the map is not shown");
    MapLevel* button = LevelsMap::GetLevel(number);
    if (button == nullptr)
        throw SessionError("maptap: the map has no level " + std::to_string(number));
    const engine::Camera* camera = engine::Camera::main(*world_);
    if (camera == nullptr) throw SessionError("the game has no main camera");
    // The tap goes through the pointer and does not call the button directly, so the button must
    // be on the screen. Positions run from 0 up to but not including the width and height.
    const engine::Vec2 at = camera->WorldToScreenPoint(button->transform().position());
    if (at.x < 0 || at.y < 0 || at.x >= static_cast<float>(world_->screenWidth()) ||
        at.y >= static_cast<float>(world_->screenHeight())) {
        throw SessionError("maptap: level " + std::to_string(number) +
                           "'s button is off the screen (scroll with mapdrag or wheel)");
    }
    world_->input().QueuePointerDown(at);
    world_->Step();
    world_->input().QueuePointerUp(at);
    world_->Step();
}

// Takes twelve frames: one for the press, ten for the moves and one for the release. From x 100 to
// x 200 the pointer passes 110, 120 and so on, and the last move lands exactly on `to`.
void Session::DragScreen(engine::Vec2 from, engine::Vec2 to) {
    RequireStarted("mapdrag");
    constexpr int kSteps = 10;
    world_->input().QueuePointerDown(from);
    world_->Step();
    for (int i = 1; i <= kSteps; ++i) {
        world_->input().QueuePointerMove(from + (to - from) * (static_cast<float>(i) / kSteps));
        world_->Step();
    }
    world_->input().QueuePointerUp(to);
    world_->Step();
}

void Session::ScrollWheel(float steps) {
    RequireStarted("wheel");
    world_->input().QueueScroll(steps);
    world_->Step();
}

}  // namespace bloom

// ---- the game ---------------------------------------------------------------------------

namespace bloom {

namespace {}  // namespace

LevelManager* Session::FindLevel() const {
    // Searches the world only while level_ holds nothing. StartSteps fills it when it builds the
    // scene, so the search is a fallback.
    if (!level_) level_ = world_->FindObjectOfType<LevelManager>(true);
    return level_.get();
}

LevelManager& Session::Level(const char* what) const {
    RequireStarted(what);
    LevelManager* lm = FindLevel();
    if (lm == nullptr) throw SessionError(std::string(what) + ": the game has no level controller");
    return *lm;
}

// Returns the steps and does not run them, so a caller can do other work in between. They must run
// once each, in order, while the session lives, because they hold `this`. `afterContent` runs
// between the content and the scene. The seed is locked as soon as the steps are handed out, and
// stepping the first frame is left to the caller.
std::vector<std::function<void()>> Session::StartSteps(std::function<void()> afterContent) {
    if (started_) throw SessionError("start: the game is already running");
    seedLocked_ = true;
    std::vector<std::function<void()>> steps;
    steps.emplace_back([this] {
        ContentOptions content;
        content.screenWidth = options_.screenWidth;
        content.screenHeight = options_.screenHeight;
        InstallContent(*world_, content);
        // Scenario levels win over the shipped ones of the same number.
        for (const auto& [path, file] : levelFiles_) world_->resources().MapTextFile(path, file);
    });
    if (afterContent) steps.push_back(std::move(afterContent));
    steps.emplace_back([this] {
        // The scene's level controller rides on the object the scene is built around; kept
        // here, so the first ask for it does not walk the whole tree.
        level_ = BuildGameScene(*world_).GetComponent<LevelManager>();
        // In the game itself, not only on standard error: a player who is not told keeps
        // playing for progress that is lost. Not saving is said for as long as it lasts.
        if (!storeNotice_.empty()) ShowNotice(*world_, storeNotice_, storeSaving_ ? 12.0f : 0.0f);
        // A settings file wins over the server as the source of settings; with neither,
        // services.settings stays empty. The ad network falls back in the same way to the scripted
        // one, which is what ads() returns.
        AdServices services;
        if (!options_.settingsPath.empty())
            services.settings = std::make_unique<FileSettingsSource>(options_.settingsPath);
        else if (!options_.serverUrl.empty())
            services.settings = std::make_unique<ServiceSettingsSource>(options_.serverUrl);
        services.network = options_.adNetwork ? options_.adNetwork(*world_) : scriptedAds_;
        services.analytics.push_back(events_);
        if (options_.analytics) services.analytics.push_back(options_.analytics);
        services.interstitialsOff = options_.interstitialsOff;
        InstallAdServices(*world_, std::move(services));
        RemoteValues delivered = RemoteData::Current();
        // Replayed in the order of delivery, so when a key was delivered twice the later value
        // wins.
        for (const auto& [key, value] : remoteDelivered_) SetRemoteValue(delivered, key, value);
        RemoteData::Apply(delivered);
        // The first pointer is whichever online service this session has; the second is null when
        // that is the scripted one.
        InstallOnline(*world_, online_ ? static_cast<OnlineService*>(online_.get()) : cloud_.get(),
                      online_.get());
        // Set last, so that if a step throws, RequireStarted goes on refusing calls and QuitWorld
        // sends no events to a half-built game.
        started_ = true;
    });
    return steps;
}

void Session::Start() {
    for (const auto& step : StartSteps()) step();
    // The first frame: every object of the scene wakes and starts.
    world_->Step();
    // The main menu's play button: the menu goes and the map shows, sized for the screen,
    // with the camera on the marker (and is reported as shown). A first level entered from
    // here gets the map's camera size.
    engine::GameObject* menu =
        world_->FindIncludingInactive(std::string(names::kCanvasGlobal) + "/" + names::kMainMenu);
    if (MainMenuScript* play = menu ? menu->GetComponent<MainMenuScript>() : nullptr) {
        play->PlayButton();
        world_->Step();
        return;
    }
    // Without a MainMenuScript there is no button to press, so the menu is hidden and the map
    // shown directly.
    if (menu) menu->SetActive(false);
    if (LevelManager* lm = FindLevel()) {
        lm->EnableMap(true);
        LevelsMap::SetCameraToCharacterOnPlay();
        world_->Step();
    }
}

// Makes `file` the level with this number, chooses it on the map and returns the open pre-play
// panel. It starts the game if need be, and throws unless the game is then on the map.
engine::GameObject& Session::ChooseLevel(const std::string& file, int number) {
    if (!started_) Start();
    const std::string resource = "Levels/" + std::to_string(number);
    // Level 7 is kept as "Levels/7", with one entry per number, the newest file replacing the
    // former. The list serves later starts; this world has already run its content step, so the
    // file is also mapped directly below.
    std::erase_if(levelFiles_, [&](const auto& entry) { return entry.first == resource; });
    levelFiles_.emplace_back(resource, file);
    world_->resources().MapTextFile(resource, file);

    LevelManager& lm = Level("level");
    if (lm.GameStatus != GameState::Map) {
        throw SessionError(std::string("level: the game is in ") + ToString(lm.GameStatus) +
                           ", not on the map");
    }
    // From the main menu, its play button shows the map first.
    if (!lm.LevelsMap || !lm.LevelsMap->activeInHierarchy()) {
        lm.EnableMap(true);
        world_->Step();
    }
    engine::GameObject* canvas = world_->FindIncludingInactive(names::kCanvasGlobal);
    engine::Transform* popup =
        canvas != nullptr ? canvas->transform().Find(names::kMenuPlay) : nullptr;
    if (popup == nullptr) throw SessionError("level: the game has no CanvasGlobal/MenuPlay");
    // The map may have opened this level's panel already (the next level after a win): the
    // player then presses its Play, and the panel is not shown a second time.
    const bool shown =
        popup->gameObject().activeInHierarchy() && store_->GetInt(keys::kOpenLevel) == number;
    // What a tap on the map's level button does.
    store_->SetInt(keys::kOpenLevel, number);
    store_->Flush();
    if (!lm.LoadLevel()) {
        const std::string why = lm.loadError ? FormatLoadError(*lm.loadError) : "unreadable";
        throw SessionError("level: " + why);
    }
    if (!shown) lm.MenuPlayEvent();
    popup->gameObject().SetActive(true);
    world_->Step();
    engine::GameObject& menu = popup->gameObject();
    if (!menu.activeInHierarchy()) throw SessionError("level: CanvasGlobal/MenuPlay did not open");
    return menu;
}

// Opens the panel through ChooseLevel, presses Play and steps until the level is being played.
// Failure is reported separately for a missing Play, a Play that leaves the game on the map, and a
// level that starts but doesn't reach Playing in time.
void Session::EnterLevel(const std::string& file, int number) {
    engine::GameObject& menu = ChooseLevel(file, number);
    LevelManager& lm = Level("level");
    // The pre-play popup's Play button (or its operation, on a popup without buttons).
    engine::Button* play = FindButton(menu, "Play");
    const bool pressed = play != nullptr ? play->Press() : menu.SendMessage("Play");
    if (!pressed) throw SessionError("level: CanvasGlobal/MenuPlay offers no Play");
    world_->Step();
    // One frame after Play the game should have left the map. If not, the message gives the lives
    // and the open popups to show what stopped it. `state` is const, so indexing it adds nothing
    // and DumpState has to supply "popups".
    if (lm.GameStatus == GameState::Map) {
        std::string open;
        const Json state = DumpState();
        for (const Json& name : state["popups"]) {
            open += ' ';
            open += name.get<std::string>();
        }
        throw SessionError(
            "level: Play did not start the level (lives: " + std::to_string(InitScript::Lifes) +
            "; open:" + (open.empty() ? " nothing" : open) + ")");
    }
    const bool playing =
        world_->RunUntil([&] { return lm.GameStatus == GameState::Playing; }, kEnterLimit);
    if (!playing) {
        throw SessionError("level: the level did not reach Playing (state " +
                           std::string(ToString(lm.GameStatus)) + " after " +
                           std::to_string(static_cast<int>(kEnterLimit)) + " s)");
    }
}

// Columns come first and rows second. An empty squaresArray is the sign that no level has been
// built.
std::pair<int, int> Session::BoardSize() const {
    const LevelManager& lm = Level("pieces");
    if (lm.squaresArray.empty()) throw SessionError("no board is built (level first)");
    return {lm.maxCols, lm.maxRows};
}

void Session::PutPieces(const std::vector<std::vector<scenario::PieceToken>>& rows) {
    LevelManager& lm = Level("pieces");
    BoardSize();  // throws when no board is built
    if (!BoardStill()) throw SessionError("pieces: the board is still moving (settle first)");
    scenario::PlacePieces(*world_, lm, rows);
}

// Worked out afresh on each call from the square's position and the main camera, so the point
// stays right if the camera has moved since the last one.
engine::Vec2 Session::CellScreenPoint(scenario::Cell cell) const {
    const LevelManager& lm = Level("cell");
    // Spelled out only for an error: a chain's every cell comes through here.
    auto name = [&] { return "cell " + std::to_string(cell.col) + "," + std::to_string(cell.row); };
    // Before a level the board's size is only a default: there is no cell to point at.
    if (lm.squaresArray.empty()) throw SessionError(name() + ": no board is built (level first)");
    const Square* sq = lm.GetSquare(cell.col, cell.row);
    if (sq == nullptr) {
        throw SessionError(name() + " is outside the board (" + std::to_string(lm.maxCols) + "x" +
                           std::to_string(lm.maxRows) + ")");
    }
    const engine::Camera* camera = engine::Camera::main(*world_);
    if (camera == nullptr) throw SessionError("the game has no main camera");
    return camera->WorldToScreenPoint(sq->transform().position());
}

// A chain is made by Press on its first cell, Drag for each further cell, then Release. Each of
// these steps one frame, so the game sees the pointer on every cell in turn.
void Session::Press(scenario::Cell cell) {
    const engine::Vec2 at = CellScreenPoint(cell);
    world_->input().QueuePointerDown(at);
    world_->Step();
}

void Session::Drag(scenario::Cell cell) {
    const engine::Vec2 at = CellScreenPoint(cell);
    world_->input().QueuePointerMove(at);
    world_->Step();
}

void Session::Release() {
    RequireStarted("release");
    // Lets go wherever the pointer is now, normally the cell last pressed or dragged to, which is
    // why Release takes no cell.
    world_->input().QueuePointerUp(world_->input().mousePosition());
    world_->Step();
}

// With no running game or no level controller there is nothing to wait for, so the answer is true.
// Otherwise pieces at rest are not enough: dragging must not be blocked and no ingredient may be
// in flight.
bool Session::BoardStill() const {
    const LevelManager* lm = started_ ? FindLevel() : nullptr;
    if (lm == nullptr) return true;
    return lm->IsBoardStill() && !lm->dragBlocked && !lm->ingredientFly;
}

void Session::Settle() {
    RequireStarted("settle");
    // The limit counts game time, so a slow machine doesn't make this fail sooner.
    if (!world_->RunUntil([this] { return BoardStill(); }, kSettleLimit)) {
        throw SessionError("settle: the board is still moving after " +
                           std::to_string(static_cast<int>(kSettleLimit)) + " s of game time");
    }
}

// Counts across restarts: after 300 frames in one world and 20 in the next it gives 320, though
// the new world's own clock says 20.
uint64_t Session::totalFrames() const {
    return framesBeforeRestart_ + world_->clock().frameCount;
}

}  // namespace bloom
