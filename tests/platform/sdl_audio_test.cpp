// SDL_mixer output through SDL's "disk" audio driver, which writes what it would play to a
// file: real mixing, no sound card needed.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/math.h"
#include "platform/sdl/sdl_audio.h"
#include "support/temp_dir.h"

namespace bloom::sdl {
namespace {

namespace fs = std::filesystem;

// Builds a canonical mono 16-bit WAV by hand: a 44-byte header, then the samples. 0.3 s at 22050
// Hz gives 6615 samples, so 13230 bytes of data. The numbers go out in the machine's own byte
// order, which matches the format on little-endian machines.
void WriteWav(const fs::path& path, float seconds, float hz) {
    const int rate = 22050;
    const int n = static_cast<int>(seconds * rate);
    std::vector<int16_t> samples(n);
    for (int i = 0; i < n; ++i)
        samples[i] = static_cast<int16_t>(12000 * std::sin(2 * engine::kPi * hz * i / rate));
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 leading bytes: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data chunk's header make 36, then the samples.
    u32(36 + n * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(n * 2);
    out.write(reinterpret_cast<const char*>(samples.data()), n * 2);
}

class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        output = dir / "out.raw";
        // SDL reads these variables when audio starts, so they must be set before a test calls
        // SdlAudio::Open.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output.string().c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
        WriteWav(dir / "pop.wav", 0.3f, 440);
        // The temporary stream closes at the end of the statement, so the manifest is complete on
        // disk before it is read.
        std::ofstream(dir / "manifest.txt") << "pop sound\tpop.wav\n";
    }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
    // The loudest sample written to the disk device so far.
    int Loudest() const {
        // A file that is missing or still empty gives 0.
        std::ifstream in(output, std::ios::binary);
        int16_t s = 0;
        int loudest = 0;
        while (in.read(reinterpret_cast<char*>(&s), 2)) loudest = std::max(loudest, std::abs(s));
        return loudest;
    }
    testing_support::TempDir temp;
    // Initialised from temp, so it must stay declared after it.
    const fs::path dir = temp.Path();
    fs::path output;
    std::ostringstream log;
};

TEST_F(SdlAudioTest, PlaysAClipByItsManifestNameAndNothingWhenMuted) {
    {
        auto audio = SdlAudio::Open(dir.string(), log);
        ASSERT_NE(dynamic_cast<SdlAudio*>(audio.get()), nullptr) << log.str();
        // The muted clip goes first because the output file only grows: one loud sample would stay
        // in it for good.
        audio->SetSoundVolume(0);
        audio->PlayOneShot("pop sound");
        SDL_Delay(250);
        EXPECT_EQ(Loudest(), 0);
        audio->SetSoundVolume(1);
        audio->PlayOneShot("pop sound");
        SDL_Delay(250);
    }
    // Read after the block has destroyed the audio object. The tone peaks at 12000, so 3000 leaves
    // room for scaling in the mixer.
    EXPECT_GT(Loudest(), 3000);
}

TEST_F(SdlAudioTest, MusicLoopsAndStops) {
    WriteWav(dir / "tune.wav", 0.1f, 220);
    auto audio = SdlAudio::Open(dir.string(), log);
    ASSERT_NE(dynamic_cast<SdlAudio*>(audio.get()), nullptr) << log.str();
    audio->PlayMusic("tune", true);  // not in the manifest: found by its file name
    SDL_Delay(300);                  // three times the tune's length
    EXPECT_TRUE(audio->musicPlaying());
    audio->StopMusic();
    EXPECT_FALSE(audio->musicPlaying());
}

TEST_F(SdlAudioTest, UnknownClipsAreReportedOnceAndPlayNothing) {
    auto audio = SdlAudio::Open(dir.string(), log);
    ASSERT_NE(dynamic_cast<SdlAudio*>(audio.get()), nullptr) << log.str();
    audio->PlayOneShot("nope");
    audio->PlayOneShot("nope");
    audio->PlayMusic("no music", true);
    audio->StopMusic();
    // Asked for again after a stop, the clip must still be remembered as already reported.
    audio->PlayMusic("no music", true);
    EXPECT_FALSE(audio->musicPlaying());
    const std::string text = log.str();
    EXPECT_EQ(text.find("\"nope\""), text.rfind("\"nope\""));  // once
    EXPECT_NE(text.find("\"no music\""), std::string::npos);
    EXPECT_EQ(text.find("\"no music\""), text.rfind("\"no music\""));  // once too
}

TEST(SdlAudioWithoutDevice, FallsBackToSilence) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::ostringstream log;
    auto audio = SdlAudio::Open("no/sounds", log);
    // Unset at once, so that tests run later in this process do not inherit the bad driver.
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_NE(dynamic_cast<engine::NullAudio*>(audio.get()), nullptr);
    EXPECT_NE(log.str().find("silent"), std::string::npos);
    audio->PlayOneShot("click");  // harmless
}

}  // namespace
}  // namespace bloom::sdl
