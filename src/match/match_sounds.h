#pragma once
// The sound clips the match engine plays, by their names in the sound bank. An entry of a
// list of clips is named "<list>[<index>]".

#include <deque>
#include <string>
#include <vector>

#include "engine/world.h"
#include "frontend/sound_base.h"

namespace bloom::sounds {

inline constexpr const char* kSelecting = "selecting";
inline constexpr int kSelectingCount = 10;
inline constexpr const char* kDrop = "drop";
inline constexpr int kDropCount = 3;
inline constexpr const char* kAppearStriped = "appearStipedColorBomb";
inline constexpr const char* kStrippedExplosion = "strippedExplosion";
inline constexpr const char* kSfxGood = "sfxGood";
inline constexpr const char* kSfxGreat = "sfxGreat";
inline constexpr const char* kSfxExcellent = "sfxExcellent";

inline std::string ListClip(const char* list, int index) {
    return std::string(list) + "[" + std::to_string(index) + "]";
}

inline void Play(engine::World& world, const std::string& clip) {
    SoundBase::Play(world, clip);
}

/// The clip names of a list, made once per thread (a fall plays one at every landing).
inline const std::vector<std::string>& CachedClipList(const char* list, int count) {
    struct Entry {
        std::string list;
        int count;
        std::vector<std::string> clips;
    };
    thread_local std::deque<Entry> made;  // entries never move
    for (const Entry& e : made)
        if (e.count == count && e.list == list) return e.clips;
    made.push_back({list, count, ClipList(list, count)});
    return made.back().clips;
}

/// One clip of a list, chosen through the world's generator.
inline void PlayRandom(engine::World& world, const char* list, int count) {
    SoundBase::PlayRandom(world, CachedClipList(list, count));
}

}  // namespace bloom::sounds
