#pragma once
// The sound clips the match engine plays, by their names in the sound bank. An entry of a
// list of clips is named "<list>[<index>]".

#include <string>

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

/// One clip of a list, chosen through the world's generator.
inline void PlayRandom(engine::World& world, const char* list, int count) {
    SoundBase::PlayRandom(world, ClipList(list, count));
}

}  // namespace bloom::sounds
