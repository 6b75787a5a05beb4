#pragma once
// Sound through SDL_mixer: clip names map to files of the sound folder by its manifest;
// effects are loaded once at start and played as one-shots on free channels; music streams
// from its file and loops. Without an audio device the game runs silent (NullAudio).

#include <future>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/audio.h"
#include "platform/sdl/sound_manifest.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace bloom::sdl {

class SdlAudio : public engine::AudioOutput {
  public:
    /// The mixer on the default device, or a NullAudio when there is none.
    static std::unique_ptr<engine::AudioOutput> Open(const std::string& soundsDir,
                                                     std::ostream& log);
    ~SdlAudio() override;

    void PlayOneShot(const std::string& clip, float volume = 1) override;
    void PlayMusic(const std::string& clip, bool loop) override;
    void StopMusic() override;
    void SetMusicVolume(float volume) override;
    void SetSoundVolume(float volume) override;
    bool musicPlaying() const override;

    size_t loadedClips() const { return chunks_.size(); }

  private:
    SdlAudio(std::string soundsDir, SoundManifest manifest, std::ostream& log);
    std::string PathFor(const std::string& clip) const;
    Mix_Chunk* Chunk(const std::string& clip);

    std::string soundsDir_;
    SoundManifest manifest_;
    std::ostream& log_;
    std::map<std::string, Mix_Chunk*> chunks_;  // null: known to be missing
    Mix_Music* music_ = nullptr;
    std::string musicClip_;
    std::set<std::string> missingMusic_;  // clips already said to be missing
    float soundVolume_ = 1, musicVolume_ = 1;
};

/// Sound that arrives a moment late: opening a device takes a tenth of a second (longer
/// when there is none), so it happens on another thread while the game starts. Until it is
/// open, music and volume changes are remembered and then applied; one-shots are dropped.
class DeferredAudio : public engine::AudioOutput {
  public:
    explicit DeferredAudio(std::future<std::unique_ptr<engine::AudioOutput>> opening);
    ~DeferredAudio() override;

    void PlayOneShot(const std::string& clip, float volume = 1) override;
    void PlayMusic(const std::string& clip, bool loop) override;
    void StopMusic() override;
    void SetMusicVolume(float volume) override;
    void SetSoundVolume(float volume) override;
    bool musicPlaying() const override;

    /// The opened output, or null while it is still opening.
    engine::AudioOutput* Ready() const;

  private:
    mutable std::future<std::unique_ptr<engine::AudioOutput>> opening_;
    mutable std::unique_ptr<engine::AudioOutput> real_;
    engine::NullAudio wanted_;
};

}  // namespace bloom::sdl
