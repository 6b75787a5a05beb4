/*
 * Plays sound effects and music through the world's audio output, with one registered player of
 * each kind per thread. The static calls go to the registered effects player and fall back to the
 * world's output when there is none, so callers need not check.
 */
#include "frontend/sound_base.h"

#include <algorithm>

#include "engine/audio.h"
#include "engine/camera.h"

namespace bloom {

thread_local SoundBase* SoundBase::Instance = nullptr;
thread_local MusicBase* MusicBase::Instance = nullptr;

// `ClipList("drop", 3)` gives "drop[0]", "drop[1]" and "drop[2]"; a count of zero or less gives an
// empty list.
std::vector<std::string> ClipList(const char* name, int count) {
    std::vector<std::string> clips;
    for (int i = 0; i < count; ++i)
        clips.push_back(std::string(name) + "[" + std::to_string(i) + "]");
    return clips;
}

namespace {

// The first copy keeps the job; a later one removes itself. The keeper hangs under the
// main camera at its centre when nothing else holds it.
template <class T>
bool TakeTheJob(T& self, T*& instance) {
    if (instance && instance != &self) {
        self.world().Destroy(&self.gameObject());
        return false;
    }
    instance = &self;
    if (!self.transform().parent())
        if (engine::Camera* camera = engine::Camera::main(self.world())) {
            self.transform().SetParent(&camera->transform(), false);
            self.transform().localPosition = {0, 0, 0};
        }
    return true;
}

}  // namespace

void SoundBase::Awake() {
    if (TakeTheJob(*this, Instance)) audioSource = &world().audio();
}

void SoundBase::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SoundBase::PlaySound(const std::string& clip) {
    if (audioSource && !clip.empty()) audioSource->PlayOneShot(clip);
}

void SoundBase::PlaySoundsRandom(const std::vector<std::string>& clips) {
    // Checked before drawing, since an empty list has no valid index to draw.
    if (clips.empty()) return;
    PlaySound(
        clips[static_cast<size_t>(world().random().Range(0, static_cast<int>(clips.size())))]);
}

void SoundBase::PlayLimitSound(const std::string& clip) {
    // A clip still listed is dropped, not queued: requests at 0, 0.1 and 0.3 seconds sound at 0
    // and about 0.3.
    if (std::find(clipsPlaying.begin(), clipsPlaying.end(), clip) != clipsPlaying.end()) return;
    clipsPlaying.push_back(clip);
    PlaySound(clip);
    StartCoroutine(Guard(clip), "Guard");
}

// The clip is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle.
engine::Routine SoundBase::Guard(std::string clip) {
    co_await engine::Seconds(0.2f);
    std::erase(clipsPlaying, clip);
}

void SoundBase::Play(engine::World& world, const std::string& clip) {
    if (Instance)
        Instance->PlaySound(clip);
    else if (!clip.empty())
        world.audio().PlayOneShot(clip);
}

void SoundBase::PlayRandom(engine::World& world, const std::vector<std::string>& clips) {
    if (Instance)
        Instance->PlaySoundsRandom(clips);
    else if (!clips.empty())
        Play(world,
             clips[static_cast<size_t>(world.random().Range(0, static_cast<int>(clips.size())))]);
}

void SoundBase::PlayLimit(engine::World& world, const std::string& clip) {
    // The repeat guard lives in the instance, so without one each request sounds.
    if (Instance)
        Instance->PlayLimitSound(clip);
    else
        Play(world, clip);
}

void MusicBase::Awake() {
    // A surplus copy leaves here, before it could restart the keeper's music.
    if (!TakeTheJob(*this, Instance)) return;
    PlayClip(0);
}

void MusicBase::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void MusicBase::PlayClip(int index) {
    engine::AudioOutput& audio = world().audio();
    // Stopping comes first, so an index outside the list leaves silence.
    audio.StopMusic();
    if (index >= 0 && index < static_cast<int>(music.size()))
        audio.PlayMusic(music[static_cast<size_t>(index)], true);
}

void MusicBase::Stop() {
    world().audio().StopMusic();
}

}  // namespace bloom
