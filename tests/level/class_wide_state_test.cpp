// The game's class-wide fields: one set per thread, and one reset that brings back what a
// fresh thread starts with.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

#include "ads/ads_manager.h"
#include "ads/analytics.h"
#include "ads/remote_data.h"
#include "ads/remote_settings.h"
#include "level/class_wide_state.h"
#include "match/highlight_manager.h"
#include "online/sign_in_dialog.h"
#include "online/social_controller.h"
#include "online/user_data.h"
#include "online/user_updated_data.h"
#include "profile/game_total_levels.h"
#include "profile/init_script.h"
#include "rules/animator_helper.h"
#include "rules/boost_icon.h"
#include "rules/progress_bar_script.h"
#include "rules/tips_manager.h"
#include "support/board_helpers.h"

namespace bloom::test {
namespace {

// Every class-wide field of the calling thread, as text.
std::string ClassWide() {
    // The static fields are written into one string, so two states can be compared with a single
    // equality and a mismatch prints both. Since the fields exist once per thread, reading them on
    // a new thread gives the starting values whatever the calling thread has done before. The
    // first test uses that text as its yardstick for the reset after a played level; the second
    // lets two threads play at once and checks that each sees its own values. A new class-wide
    // field is covered only once it is added here.
    std::ostringstream out;
    // Pointers are written as addresses, so one left pointing at an object of an old world makes
    // the text differ.
    out << LevelManager::THIS << LevelManager::Instance << " score " << LevelManager::Score;
    // Event lists are compared by their number of handlers, so a subscription that survives the
    // reset shows up as a larger number.
    for (const GameStateEvents* e :
         {&LevelManager::OnMapState, &LevelManager::OnEnterGame, &LevelManager::OnLevelLoaded,
          &LevelManager::OnMenuPlay, &LevelManager::OnMenuComplete, &LevelManager::OnStartPlay,
          &LevelManager::OnWin, &LevelManager::OnLose})
        out << " " << e->size();
    out << " profile " << InitScript::Instance << " " << InitScript::Lifes << " "
        << InitScript::Gems << " " << InitScript::Tickets << " " << InitScript::RestLifeTimer << " "
        << InitScript::DateOfExit << " " << InitScript::mapScrolling << " "
        << InitScript::rateIncrementer << " " << InitScript::rateTemp << " "
        << InitScript::levelRewards << " " << InitScript::levelRewardArrays.size() << " "
        << GameTotalLevels::totalLevelsNum;
    out << " rules " << TipsManager::THIS << AnimatorHelper::Instance << ProgressBarScript::Instance
        << BoostIcon::Instance << " " << HighlightManager::extraItems.size() << " "
        << HighlightManager::crossedExtraItems.size();
    out << " online " << SocialController::Instance << SignInDialog::Instance
        << UserUpdatedData::Instance << " " << UserData::levelStars.size() << " "
        << UserData::levelScores.size() << " " << UserData::boosters.size() << " "
        << UserData::leveRewards.size() << " " << UserData::otherdata_Server.size();
    out << " ads " << AdsManager::Instance << " " << AdsManager::adShowned << " "
        << AnalyticsU::Instance << RemoteSettings::Instance << " " << RemoteData::isAdsEnabled
        << RemoteData::isAds_WinEnabled << RemoteData::isAds_FailEnabled << " "
        << RemoteData::adsWinCounter << " " << RemoteData::adsFailCounter << " "
        << RemoteData::adsStartlevel;
    return out.str();
}

std::string OnFreshThread(const std::function<std::string()>& read) {
    std::string seen;
    // The join comes before the return, so the thread has finished with read and seen while both
    // still exist.
    std::thread([&] { seen = read(); }).join();
    return seen;
}

TEST(ClassWideState, TheResetBringsBackWhatAFreshThreadStartsWith) {
    const std::string fresh = OnFreshThread(ClassWide);
    {
        // The inner block destroys the game before the reset runs, so whatever its teardown writes
        // to the fields is covered too.
        GameWorld game;
        ASSERT_TRUE(game.StartLevel(1, GridLevel({"10 10 10", "10 10 10", "10 10 10"})));
        game.world.StepSeconds(2);
        InitScript::mapScrolling = true;
        InitScript::rateIncrementer = 3;
        InitScript::rateTemp = 2;
        UserData::boosters["Gems_"] = std::string("9");
        RemoteData::adsWinCounter = 7;
        // Without a difference here the final comparison would pass even if the reset did nothing.
        EXPECT_NE(ClassWide(), fresh);  // the game has written them
    }
    ResetClassWideState();
    EXPECT_EQ(ClassWide(), fresh);
}

TEST(ClassWideState, WorldsOnTwoThreadsEachSeeTheirOwnController) {
    // Each thread builds a world, plays a level and reads the fields at the same time as
    // the other; neither sees the other's controller or score.
    std::string seen[2];
    // Each thread writes its own element of seen, so no lock is needed, and the texts are compared
    // only after both joins.
    auto play = [&](int k) {
        GameWorld game(static_cast<uint64_t>(k + 1));
        const bool started = game.StartLevel(1, GridLevel({"10 10 10 10", "10 10 10 10"}));
        // The score is set before the second of play: with shared fields, the other thread's 100
        // or 200 could replace it before it is read back.
        LevelManager::Score = 100 * (k + 1);
        game.world.StepSeconds(1);
        seen[k] = std::string(started ? "started" : "not started") +
                  (LevelManager::THIS == &game.level() ? " own controller" : " another's") +
                  " score " + std::to_string(LevelManager::Score);
    };
    std::thread a(play, 0), b(play, 1);
    a.join();
    b.join();
    EXPECT_EQ(seen[0], "started own controller score 100");
    EXPECT_EQ(seen[1], "started own controller score 200");
}

}  // namespace
}  // namespace bloom::test
