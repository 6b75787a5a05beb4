#pragma once
// Sound output as the game sees it: one-shot clips and one looping music source.
// The SDL back end plays them; headless worlds record them.

#include <string>
#include <vector>

namespace engine {

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual void PlayOneShot(const std::string& clip, float volume = 1) = 0;
    virtual void PlayMusic(const std::string& clip, bool loop) = 0;
    virtual void StopMusic() = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual void SetSoundVolume(float volume) = 0;
    virtual bool musicPlaying() const = 0;
};

/// Plays nothing; remembers what was asked, for tests and the scenario runner.
class NullAudio : public AudioOutput {
  public:
    struct Played {
        std::string clip;
        float volume;
        double time;
    };
    void PlayOneShot(const std::string& clip, float volume = 1) override {
        played.push_back({clip, volume, 0});
    }
    void PlayMusic(const std::string& clip, bool loop) override {
        music = clip;
        musicLoops = loop;
        playing = true;
    }
    void StopMusic() override { playing = false; }
    void SetMusicVolume(float v) override { musicVolume = v; }
    void SetSoundVolume(float v) override { soundVolume = v; }
    bool musicPlaying() const override { return playing; }

    std::vector<Played> played;
    std::string music;
    bool musicLoops = false, playing = false;
    float musicVolume = 1, soundVolume = 1;
};

}  // namespace engine
