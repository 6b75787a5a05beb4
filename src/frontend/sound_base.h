#pragma once
// The sound bank and the music player. Every clip has its name in the bank
// (assets/sounds/manifest.txt): a single clip by its name ("click"), entry i of a list as
// "name[i]" ("drop[2]"). The bank plays a clip, a random clip of a list, or a clip guarded
// against repetition; the music player loops one clip. Both are made once per run: a later
// copy removes itself and the music goes on without a restart.

#include <string>
#include <vector>

#include "engine/engine.h"

namespace bloom {

/// "name[0]" … "name[count-1]".
std::vector<std::string> ClipList(const char* name, int count);

class SoundBase : public engine::Component {
  public:
    static thread_local SoundBase* Instance;

    /// Where the one-shots go: the world's audio output.
    engine::AudioOutput* audioSource = nullptr;
    /// Clips played through PlayLimitSound in the last 0.2 seconds.
    std::vector<std::string> clipsPlaying;

    std::string click = "click";
    std::vector<std::string> selecting = ClipList("selecting", 10);
    std::vector<std::string> pops = ClipList("pops", 3);
    std::string appearStipedColorBomb = "appearStipedColorBomb";
    std::vector<std::string> complete = ClipList("complete", 2);
    std::string shovel = "shovel";
    std::vector<std::string> swish = ClipList("swish", 2);
    std::vector<std::string> drop = ClipList("drop", 3);
    std::string alert = "alert";
    std::string timeOut = "timeOut";
    std::vector<std::string> star = ClipList("star", 3);
    std::vector<std::string> gameOver = ClipList("gameOver", 2);
    std::string cash = "cash";
    std::vector<std::string> destroy = ClipList("destroy", 3);
    std::string boostBomb = "boostBomb";
    std::string boostColorReplace = "boostColorReplace";
    std::string explosion = "explosion";
    std::string getStarIngr = "getStarIngr";
    std::string strippedExplosion = "strippedExplosion";
    std::string block_destroy = "block_destroy";
    std::string wrongMatch = "wrongMatch";
    std::string noMatch = "noMatch";
    std::string appearPackage = "appearPackage";
    std::string destroyPackage = "destroyPackage";
    std::string colorBombExpl = "colorBombExpl";
    std::string iceCrack = "iceCrack";
    std::string sfxExcellent = "sfxExcellent";
    std::string sfxGood = "sfxGood";
    std::string sfxGreat = "sfxGreat";

    /// A one-shot of `clip`.
    void PlaySound(const std::string& clip);
    /// A one-shot of a clip drawn uniformly from `clips` (the world's generator).
    void PlaySoundsRandom(const std::vector<std::string>& clips);
    /// A one-shot of `clip` unless it sounded through this call less than 0.2 seconds ago.
    void PlayLimitSound(const std::string& clip);

    /// The bank's operations for whoever has a world: through the bank when it exists,
    /// else straight to the world's audio (a scene built without one, in some tests).
    static void Play(engine::World& world, const std::string& clip);
    static void PlayRandom(engine::World& world, const std::vector<std::string>& clips);
    static void PlayLimit(engine::World& world, const std::string& clip);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    engine::Routine Guard(std::string clip);
};

class MusicBase : public engine::Component {
  public:
    static thread_local MusicBase* Instance;

    /// The loops: the first plays from the start, on the map; the second in a level.
    std::vector<std::string> music = ClipList("music", 2);

    /// Stops the music and loops entry `index` of `music` (nothing for an index outside it).
    void PlayClip(int index);
    void Stop();

  protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace bloom
