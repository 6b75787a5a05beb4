// Sound that opens on another thread: what the game asks before it is open.

#include <gtest/gtest.h>

#include "platform/sdl/sdl_audio.h"

namespace bloom::sdl {
namespace {

// These tests hold the promise behind the future that DeferredAudio is built from, so they decide
// when the device arrives. Requests made earlier are kept as state, and Ready() is where they show
// up on the device. Until the promise is fulfilled Ready() gives nullptr; afterwards it gives the
// output to use.
TEST(DeferredAudio, RemembersMusicAndVolumesUntilTheDeviceIsOpen) {
    std::promise<std::unique_ptr<engine::AudioOutput>> opened;
    DeferredAudio audio(opened.get_future());
    audio.SetMusicVolume(0);
    audio.SetSoundVolume(0.5f);
    audio.PlayMusic("music_level", true);
    audio.PlayOneShot("click");
    EXPECT_TRUE(audio.musicPlaying());
    EXPECT_EQ(audio.Ready(), nullptr);

    auto device = std::make_unique<engine::NullAudio>();
    // The raw pointer has to be taken before the move, since ownership then passes through the
    // promise to the audio object.
    engine::NullAudio* real = device.get();
    opened.set_value(std::move(device));
    ASSERT_EQ(audio.Ready(), real);
    EXPECT_EQ(real->music, "music_level");
    EXPECT_TRUE(real->musicLoops);
    EXPECT_TRUE(real->playing);
    EXPECT_EQ(real->musicVolume, 0);
    EXPECT_EQ(real->soundVolume, 0.5f);
    EXPECT_TRUE(real->played.empty());  // a sound from before is not played late

    audio.PlayOneShot("pop", 0.7f);
    audio.StopMusic();
    ASSERT_EQ(real->played.size(), 1u);
    EXPECT_EQ(real->played[0].clip, "pop");
    EXPECT_FALSE(audio.musicPlaying());
}

TEST(DeferredAudio, StoppedMusicIsNotStartedOnceOpen) {
    std::promise<std::unique_ptr<engine::AudioOutput>> opened;
    DeferredAudio audio(opened.get_future());
    audio.PlayMusic("music_map", true);
    audio.StopMusic();
    auto device = std::make_unique<engine::NullAudio>();
    engine::NullAudio* real = device.get();
    opened.set_value(std::move(device));
    audio.Ready();
    EXPECT_FALSE(real->playing);
}

TEST(DeferredAudio, NoDeviceAtAllIsSilence) {
    std::promise<std::unique_ptr<engine::AudioOutput>> opened;
    DeferredAudio audio(opened.get_future());
    opened.set_value(nullptr);
    // A null device is still an answer: Ready() must now give something to call, unlike the
    // nullptr of a pending future.
    EXPECT_NE(audio.Ready(), nullptr);
    audio.PlayOneShot("click");
    audio.PlayMusic("music_map", false);
    EXPECT_TRUE(audio.musicPlaying());
}

}  // namespace
}  // namespace bloom::sdl
