/*
 * Plays effects and music through SDL_mixer functions looked up at run time, and provides a front
 * that takes requests while the device is still opening. Open is the gate: it builds an SdlAudio
 * only when the function table is complete and a device has opened, so that class's other methods
 * call through the table without checking it. PathFor turns clip names into paths, Chunk caches
 * effects, and one music track is held at a time. DeferredAudio polls its future on its calls,
 * keeps requests in wanted_ until the result is there, then replays them once and forwards.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include "engine/math.h"

extern "C" {
// Must match the Handler type in QuietAlsa, variadic part included, because the library calls it
// through that pointer.
static void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
}

namespace bloom::sdl {

namespace {

// ALSA prints its own complaints when there is no sound card; the one line we log says it
// better. SDL loads the library itself, so we reach its error handler the same way.
void QuietAlsa() {
    // Where the library is absent there is nothing to quiet, and the function returns without a
    // trace.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(IgnoreAlsaMessage);
    // Kept loaded: the handler must outlive every use of the library.
}

// SDL_mixer is loaded when sound first opens, on the thread that opens it, not with the
// program: with the decoders it brings (FluidSynth and GLib, JACK, FLAC, mpg123, Opus, ...)
// it is fourteen libraries the start would otherwise load before anything else.
#if defined(__APPLE__)
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.0.dylib";
#else
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";
#endif

// The types come from SDL_mixer's header through decltype, which evaluates nothing, so naming the
// functions here does not make the program link to the library.
struct Mixer {
    decltype(&::Mix_Init) Init = nullptr;
    decltype(&::Mix_Quit) Quit = nullptr;
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_LoadMUS) LoadMUS = nullptr;
    decltype(&::Mix_FreeMusic) FreeMusic = nullptr;
    decltype(&::Mix_PlayMusic) PlayMusic = nullptr;
    decltype(&::Mix_HaltMusic) HaltMusic = nullptr;
    decltype(&::Mix_VolumeMusic) VolumeMusic = nullptr;
    decltype(&::Mix_PlayingMusic) PlayingMusic = nullptr;
    std::string error;  // why it could not be loaded (empty: it was)
};

// The table is filled on the first call and shared from then on. Initialisation of a function's
// static is thread-safe, so a second thread calling meanwhile waits for it. A failed load is
// remembered too: later calls return the same error and do not try again.
const Mixer& Mix() {
    static const Mixer mixer = [] {
        Mixer m;
        // RTLD_NOW resolves the library's symbols here, so a broken dependency fails at this line
        // and not in the middle of a game.
        void* library = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            m.error = why ? why : kMixerLibrary;
            return m;
        }
// Each use fills the field of that name from the symbol with "Mix_" in front, so Init takes
// Mix_Init. Only the first missing function is reported. A new function needs both a field in
// Mixer and a line below; without the line its pointer stays null and error stays empty.
#define BLOOM_MIXER_FUNCTION(name)                                             \
    m.name = reinterpret_cast<decltype(m.name)>(dlsym(library, "Mix_" #name)); \
    if (!m.name && m.error.empty()) m.error = std::string(kMixerLibrary) + " has no Mix_" #name
        BLOOM_MIXER_FUNCTION(Init);
        BLOOM_MIXER_FUNCTION(Quit);
        BLOOM_MIXER_FUNCTION(OpenAudio);
        BLOOM_MIXER_FUNCTION(CloseAudio);
        BLOOM_MIXER_FUNCTION(AllocateChannels);
        BLOOM_MIXER_FUNCTION(LoadWAV);
        BLOOM_MIXER_FUNCTION(FreeChunk);
        BLOOM_MIXER_FUNCTION(PlayChannel);
        BLOOM_MIXER_FUNCTION(Volume);
        BLOOM_MIXER_FUNCTION(HaltChannel);
        BLOOM_MIXER_FUNCTION(LoadMUS);
        BLOOM_MIXER_FUNCTION(FreeMusic);
        BLOOM_MIXER_FUNCTION(PlayMusic);
        BLOOM_MIXER_FUNCTION(HaltMusic);
        BLOOM_MIXER_FUNCTION(VolumeMusic);
        BLOOM_MIXER_FUNCTION(PlayingMusic);
#undef BLOOM_MIXER_FUNCTION
        // Kept loaded: the sound it plays outlives any one caller.
        return m;
    }();
    return mixer;
}

// Clamps to 0..1 and rounds to SDL_mixer's 0..128 scale: 0.7 gives 89.6, plus 0.5 is 90.1, cut to
// 90.
int MixVolume(float v) {
    return static_cast<int>(engine::Clamp01(v) * MIX_MAX_VOLUME + 0.5f);
}
}  // namespace

std::unique_ptr<engine::AudioOutput> SdlAudio::Open(const std::string& soundsDir,
                                                    std::ostream& log) {
    // Has to come before any other use of the table, whose pointers may be null when error is set.
    if (const std::string& error = Mix().error; !error.empty()) {
        log << "no sound mixer (" << error << "): the game is silent" << std::endl;
        return std::make_unique<engine::NullAudio>();
    }
    // Before SDL's audio start, since that is when ALSA would print.
    QuietAlsa();
    bool opened = false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        Mix().Init(MIX_INIT_OGG);
        // 44100 Hz stereo with a buffer of 1024 sample frames, which adds about 23 ms (1024 /
        // 44100) before a sound is heard.
        opened = Mix().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
        // Balances the SDL_InitSubSystem above; when that call itself failed there is nothing to
        // undo.
        if (!opened) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (!opened) {
        log << "no audio device (" << SDL_GetError() << "): the game is silent" << std::endl;
        Mix().Quit();
        return std::make_unique<engine::NullAudio>();
    }
    // At most 24 effects sound at once.
    Mix().AllocateChannels(24);
    SoundManifest manifest = SoundManifest::Load(soundsDir + "/manifest.txt");
    for (const std::string& p : manifest.problems) log << "sounds manifest: " << p << std::endl;
    // The constructor is private, so make_unique cannot reach it. The manifest is moved away here,
    // which is why its problems are logged first.
    auto audio = std::unique_ptr<SdlAudio>(new SdlAudio(soundsDir, std::move(manifest), log));
    // Effects are small: load them now so the first play of each does not stall a frame.
    for (const auto& [clip, file] : audio->manifest_.files) {
        std::string ext = std::filesystem::path(file).extension().string();
        // Other files wait for their first use: music is opened by PlayMusic, and an effect in
        // another format is loaded by its first PlayOneShot.
        if (ext == ".wav") audio->Chunk(clip);
    }
    return audio;
}

SdlAudio::SdlAudio(std::string soundsDir, SoundManifest manifest, std::ostream& log)
    : soundsDir_(std::move(soundsDir)), manifest_(std::move(manifest)), log_(log) {}

// Playback stops first, then the music and chunks are freed while the mixer is still open, and the
// device and SDL's audio subsystem close last, in the reverse order of Open.
SdlAudio::~SdlAudio() {
    Mix().HaltChannel(-1);
    Mix().HaltMusic();
    if (music_) Mix().FreeMusic(music_);
    for (auto& [clip, chunk] : chunks_)
        if (chunk) Mix().FreeChunk(chunk);
    Mix().CloseAudio();
    Mix().Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The manifest wins over a file of the same name, and its entry is returned without a check that
// the file exists; a wrong entry shows up when loading fails. Without an entry .wav is tried
// before .ogg, and an empty result means no file was found.
std::string SdlAudio::PathFor(const std::string& clip) const {
    std::string file = manifest_.FileFor(clip);
    if (!file.empty()) return soundsDir_ + "/" + file;
    // Not in the manifest: a file named like the clip, if there is one.
    for (const char* ext : {".wav", ".ogg"}) {
        std::string path = soundsDir_ + "/" + clip + ext;
        if (std::filesystem::exists(path)) return path;
    }
    return {};
}

// A failed load is stored as null, so a missing clip costs one search and one log line however
// often it is played. The chunks belong to the map until the destructor frees them.
Mix_Chunk* SdlAudio::Chunk(const std::string& clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    std::string path = PathFor(clip);
    Mix_Chunk* chunk = path.empty() ? nullptr : Mix().LoadWAV(path.c_str());
    if (!chunk) log_ << "sound \"" << clip << "\" not found" << std::endl;
    chunks_[clip] = chunk;
    return chunk;
}

void SdlAudio::PlayOneShot(const std::string& clip, float volume) {
    if (soundVolume_ <= 0 || volume <= 0) return;
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    // Channel -1 asks for any free one. When all are busy the result is -1 and the sound is
    // dropped.
    int channel = Mix().PlayChannel(-1, chunk, 0);
    // A channel keeps the volume of its previous sound, so it is set for each play. The two
    // volumes multiply: 0.5 * 0.5 is 0.25, or 32 of 128.
    if (channel >= 0) Mix().Volume(channel, MixVolume(volume * soundVolume_));
}

void SdlAudio::PlayMusic(const std::string& clip, bool loop) {
    // The same clip already loaded skips the reload and just starts again from the top. After a
    // failed load music_ is null, so asking for that clip again retries the file.
    if (clip != musicClip_ || !music_) {
        // The old track stops even if the new one turns out to be missing, which leaves silence
        // and not the wrong music.
        Mix().HaltMusic();
        if (music_) Mix().FreeMusic(music_);
        std::string path = PathFor(clip);
        music_ = path.empty() ? nullptr : Mix().LoadMUS(path.c_str());
        musicClip_ = clip;
        if (!music_) {
            // Said once a clip: the map and the levels ask for their music again and again.
            if (missingMusic_.insert(clip).second)
                log_ << "music \"" << clip << "\" not found" << std::endl;
            return;
        }
    }
    Mix().VolumeMusic(MixVolume(musicVolume_));
    // For SDL_mixer -1 repeats without end and 1 plays the track once.
    Mix().PlayMusic(music_, loop ? -1 : 1);
}

// The track stays loaded, so PlayMusic with the same clip can restart it without reading the file.
void SdlAudio::StopMusic() {
    Mix().HaltMusic();
}

void SdlAudio::SetMusicVolume(float volume) {
    musicVolume_ = engine::Clamp01(volume);
    Mix().VolumeMusic(MixVolume(musicVolume_));
}

// Effects already sounding keep the volume they started with, except at zero, where they are cut
// off. Later ones pick up the new value in PlayOneShot.
void SdlAudio::SetSoundVolume(float volume) {
    soundVolume_ = engine::Clamp01(volume);
    if (soundVolume_ <= 0) Mix().HaltChannel(-1);
}

bool SdlAudio::musicPlaying() const {
    return Mix().PlayingMusic() != 0;
}

// --- opening on another thread -------------------------------------------------------

DeferredAudio::DeferredAudio(std::future<std::unique_ptr<engine::AudioOutput>> opening)
    : opening_(std::move(opening)) {}

// Waits for an opening still under way, so its work is finished before the game's state goes away.
DeferredAudio::~DeferredAudio() {
    if (opening_.valid()) opening_.wait();
}

// Const but changing state: the first call that finds the future finished takes the output over
// and replays what was asked. Nothing is locked, so the calls must come from one thread.
engine::AudioOutput* DeferredAudio::Ready() const {
    if (real_) return real_.get();
    if (!opening_.valid() ||
        opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return nullptr;
    // A future gives its result only once; from here on real_ answers.
    real_ = opening_.get();
    if (!real_) real_ = std::make_unique<engine::NullAudio>();
    // What the game asked for meanwhile.
    real_->SetMusicVolume(wanted_.musicVolume);
    // Both volumes go in before the music, so it does not start at the wrong loudness.
    real_->SetSoundVolume(wanted_.soundVolume);
    if (wanted_.playing) real_->PlayMusic(wanted_.music, wanted_.musicLoops);
    return real_.get();
}

void DeferredAudio::PlayOneShot(const std::string& clip, float volume) {
    if (auto* a = Ready()) a->PlayOneShot(clip, volume);  // meanwhile: dropped
}

void DeferredAudio::PlayMusic(const std::string& clip, bool loop) {
    if (auto* a = Ready())
        a->PlayMusic(clip, loop);
    else
        wanted_.PlayMusic(clip, loop);
}

void DeferredAudio::StopMusic() {
    if (auto* a = Ready())
        a->StopMusic();
    else
        wanted_.StopMusic();
}

void DeferredAudio::SetMusicVolume(float volume) {
    if (auto* a = Ready())
        a->SetMusicVolume(volume);
    else
        wanted_.SetMusicVolume(volume);
}

void DeferredAudio::SetSoundVolume(float volume) {
    if (auto* a = Ready())
        a->SetSoundVolume(volume);
    else
        wanted_.SetSoundVolume(volume);
}

// While opening, music that was asked for counts as playing, so the caller sees the state it
// requested.
bool DeferredAudio::musicPlaying() const {
    if (auto* a = Ready()) return a->musicPlaying();
    return wanted_.playing;
}

}  // namespace bloom::sdl
