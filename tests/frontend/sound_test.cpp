// The sound bank's three ways of playing, the music player made once, and the sound,
// music and reduced-motion switches that outlive the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/audio.h"
#include "engine/engine.h"
#include "frontend/sound_base.h"
#include "level/class_wide_state.h"
#include "session/session.h"

namespace bloom {
namespace {

// The Bank tests put a sound bank into a bare world, call it directly, step the clock and read
// what sounded from the audio object's own record. The bank and the music player publish
// themselves through static Instance pointers, so the fixture resets the class-wide state before
// and after each test. The last test runs a whole session instead: it follows each switch from a
// click to the volume, the store and the dialog's sign, then across a restart.
class CountingAudio : public engine::NullAudio {
  public:
    void PlayMusic(const std::string& clip, bool loop) override {
        // The base class's record of the current clip would look the same after a second start of
        // that clip; only a count tells one start from two.
        ++musicStarts;
        NullAudio::PlayMusic(clip, loop);
    }
    int musicStarts = 0;
};

class Bank : public ::testing::Test {
  protected:
    // The camera and the audio are in place before the bank is added, and the first test expects
    // to find the bank parented to the main camera.
    Bank() {
        ResetClassWideState();
        auto owned = std::make_unique<CountingAudio>();
        // The raw pointer is taken before the move, which leaves owned empty; from then on the
        // world owns the audio.
        audio = owned.get();
        world.SetAudio(std::move(owned));
        engine::GameObject& camera = world.CreateObject("Main Camera");
        camera.tag = "MainCamera";
        camera.AddComponent<engine::Camera>();
        bank = &world.CreateObject("SoundBase").AddComponent<SoundBase>();
    }
    // A destructor's body runs before the members are destroyed, so the reset happens while the
    // world and its bank still exist.
    ~Bank() override { ResetClassWideState(); }
    int Played(const std::string& clip) const {
        return static_cast<int>(std::count_if(audio->played.begin(), audio->played.end(),
                                              [&](const auto& p) { return p.clip == clip; }));
    }

    engine::World world;
    CountingAudio* audio = nullptr;
    SoundBase* bank = nullptr;
};

TEST_F(Bank, TheLimitedSoundSoundsOncePerFifthOfASecond) {
    EXPECT_EQ(SoundBase::Instance, bank);
    EXPECT_EQ(bank->transform().parent(), &engine::Camera::main(world)->transform());
    bank->PlayLimitSound("strippedExplosion");
    bank->PlayLimitSound("strippedExplosion");
    bank->PlayLimitSound("explosion");  // another clip is not held back
    EXPECT_EQ(Played("strippedExplosion"), 1);
    EXPECT_EQ(Played("explosion"), 1);
    // This call comes 0.1 s after the first and is refused. After another 0.15 s the total is 0.25
    // s, past the 0.2 s hold, so the list of held clips is empty. A refused call therefore does
    // not restart the hold, which would otherwise last until 0.3 s.
    world.StepSeconds(0.1f);
    bank->PlayLimitSound("strippedExplosion");
    EXPECT_EQ(Played("strippedExplosion"), 1);
    world.StepSeconds(0.15f);
    EXPECT_TRUE(bank->clipsPlaying.empty());
    bank->PlayLimitSound("strippedExplosion");
    EXPECT_EQ(Played("strippedExplosion"), 2);
    // The plain call is never held back.
    bank->PlaySound("strippedExplosion");
    EXPECT_EQ(Played("strippedExplosion"), 3);
}

TEST_F(Bank, ARandomSoundIsOneOfTheListEachAsOften) {
    std::map<std::string, int> counts;
    for (int i = 0; i < 600; ++i) bank->PlaySoundsRandom(bank->drop);
    for (const auto& p : audio->played) ++counts[p.clip];
    ASSERT_EQ(counts.size(), 3u);
    // 600 even draws from three clips give 200 each with a standard deviation of about 11.5, so a
    // margin of 60 practically never fails by chance.
    for (const std::string& clip : bank->drop) EXPECT_NEAR(counts[clip], 200, 60) << clip;
    bank->PlaySoundsRandom({});
    EXPECT_EQ(audio->played.size(), 600u);
}

TEST_F(Bank, ASecondBankOrMusicPlayerRemovesItselfAndTheMusicGoesOn) {
    auto& music = world.CreateObject("Music").AddComponent<MusicBase>();
    EXPECT_EQ(audio->music, "music[0]");
    EXPECT_TRUE(audio->musicLoops);
    engine::GameObject& secondBank = world.CreateObject("SoundBase");
    secondBank.AddComponent<SoundBase>();
    engine::GameObject& secondMusic = world.CreateObject("Music");
    secondMusic.AddComponent<MusicBase>();
    world.Step();
    EXPECT_EQ(SoundBase::Instance, bank);
    EXPECT_EQ(MusicBase::Instance, &music);
    EXPECT_EQ(world.FindObjectsOfType<SoundBase>().size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<MusicBase>().size(), 1u);
    // One start in total means the second player went away without restarting the clip, and the
    // next check shows that its removal did not stop the clip either.
    EXPECT_EQ(audio->musicStarts, 1);
    EXPECT_TRUE(audio->musicPlaying());
}

// The windowed game's switches: what the player sets is heard at once and kept.
TEST(Switches, SoundMusicAndLessMotionAreAppliedAndKept) {
    Session session;
    session.Start();
    auto* audio = dynamic_cast<engine::NullAudio*>(&session.world().audio());
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->soundVolume, 1);
    EXPECT_FALSE(session.world().reducedMotion);

    session.world().FindIncludingInactive("CanvasGlobal/MainMenu")->SetActive(true);
    session.Click("CanvasGlobal/MainMenu/SettingsButton");
    engine::GameObject* settings = session.world().Find("CanvasGlobal/Settings");
    ASSERT_NE(settings, nullptr);
    engine::GameObject* soundOff =
        session.world().FindIncludingInactive("CanvasGlobal/Settings/Image/Sound/SoundOff");
    ASSERT_NE(soundOff, nullptr);
    EXPECT_FALSE(soundOff->activeSelf());
    session.Click("CanvasGlobal/Settings/Image/Sound");
    session.Click("CanvasGlobal/Settings/Image/Music");
    session.Click("CanvasGlobal/Settings/Image/Motion");
    EXPECT_TRUE(soundOff->activeSelf());
    EXPECT_EQ(audio->soundVolume, 0);
    EXPECT_EQ(audio->musicVolume, 0);
    EXPECT_TRUE(session.world().reducedMotion);
    // The default of -1 tells a stored 0 from a key that was never written. Sound and Music store
    // 0 when silenced, while ReducedMotion stores 1 when switched on.
    EXPECT_EQ(session.store().GetInt("Sound", -1), 0);
    EXPECT_EQ(session.store().GetInt("Music", -1), 0);
    EXPECT_EQ(session.store().GetInt("ReducedMotion", -1), 1);

    session.Restart(60);
    // The audio is looked up again rather than reused, so the checks read the world the session
    // has after the restart.
    audio = dynamic_cast<engine::NullAudio*>(&session.world().audio());
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->soundVolume, 0);
    EXPECT_EQ(audio->musicVolume, 0);
    EXPECT_TRUE(session.world().reducedMotion);
    // The pause dialog shows the same signs when it opens.
    engine::GameObject* pause = session.world().FindIncludingInactive("CanvasGlobal/MenuPause");
    ASSERT_NE(pause, nullptr);
    pause->SetActive(true);
    EXPECT_TRUE(pause->transform().Find("Image/Sound/SoundOff")->gameObject().activeSelf());
    EXPECT_TRUE(pause->transform().Find("Image/Music/MusicOff")->gameObject().activeSelf());
    // The message toggles: the sound is off at this point, so it brings the volume back to 1,
    // hides the sign and stores 1.
    pause->SendMessage("SoundOff");
    EXPECT_EQ(audio->soundVolume, 1);
    EXPECT_FALSE(pause->transform().Find("Image/Sound/SoundOff")->gameObject().activeSelf());
    EXPECT_EQ(session.store().GetInt("Sound", -1), 1);
}

}  // namespace
}  // namespace bloom
