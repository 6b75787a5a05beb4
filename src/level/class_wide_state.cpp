/*
 * Returns the game's class-wide fields to their start values, so that a world built next on the
 * same thread does not inherit from the one before. Plain fields are assigned here, while a few
 * classes clear their own through a reset call. Pointers are only set to null and nothing is
 * destroyed. A new class-wide field has to be added here as well, or its value carries over into
 * the next world.
 */
#include "level/class_wide_state.h"

#include "ads/ads_manager.h"
#include "ads/analytics.h"
#include "ads/remote_data.h"
#include "ads/remote_settings.h"
#include "frontend/sound_base.h"
#include "level/level_manager.h"
#include "match/highlight_manager.h"
#include "online/friends_on_map.h"
#include "online/invite_panel.h"
#include "online/leaderboard.h"
#include "online/sign_in_dialog.h"
#include "online/social_controller.h"
#include "online/ui_settings_map.h"
#include "online/user_data.h"
#include "online/user_updated_data.h"
#include "profile/game_log.h"
#include "profile/game_total_levels.h"
#include "profile/init_script.h"
#include "profile/levels_map.h"
#include "profile/map_camera.h"
#include "rules/animator_helper.h"
#include "rules/boost_icon.h"
#include "rules/progress_bar_script.h"
#include "rules/tips_manager.h"

namespace bloom {

void ResetClassWideState() {
    LevelManager::THIS = nullptr;
    LevelManager::Instance = nullptr;
    LevelManager::Score = 0;
    // Handlers left in these lists may hold pointers to objects of the previous world, and the
    // next world's events would call them.
    for (GameStateEvents* e :
         {&LevelManager::OnMapState, &LevelManager::OnEnterGame, &LevelManager::OnLevelLoaded,
          &LevelManager::OnMenuPlay, &LevelManager::OnMenuComplete, &LevelManager::OnStartPlay,
          &LevelManager::OnWin, &LevelManager::OnLose})
        e->Clear();

    InitScript::Instance = nullptr;
    InitScript::Lifes = 0;
    InitScript::Gems = 0;
    InitScript::Tickets = 0;
    InitScript::RestLifeTimer = 0;
    InitScript::DateOfExit.clear();
    InitScript::mapScrolling = false;
    InitScript::rateIncrementer = 0;
    InitScript::rateTemp = 0;
    InitScript::levelRewards.clear();
    InitScript::levelRewardArrays.clear();
    // Starts at 1, unlike the balances and counters above, which start at 0.
    GameTotalLevels::totalLevelsNum = 1;
    LevelsMap::ResetClassWide();
    MapCamera::Instance = nullptr;
    GameLog::Clear();

    BoostIcon::Instance = nullptr;
    TipsManager::THIS = nullptr;
    AnimatorHelper::Instance = nullptr;
    ProgressBarScript::Instance = nullptr;
    HighlightManager::extraItems.clear();
    HighlightManager::crossedExtraItems.clear();

    SocialController::Instance = nullptr;
    SignInDialog::Instance = nullptr;
    UISettingsMap::instance = nullptr;
    FBManager::Instance = nullptr;
    LeadboardManager::Instance = nullptr;
    LoadFriendAvatar::Instance = nullptr;
    UserUpdatedData::Instance = nullptr;
    UserData::Clear();

    AdsManager::Instance = nullptr;
    AdsManager::adShowned = false;
    AnalyticsU::Instance = nullptr;
    RemoteSettings::Instance = nullptr;
    RemoteData::ResetToDefaults();

    // Until a new bank exists, the static SoundBase calls go straight to the world's audio.
    SoundBase::Instance = nullptr;
    MusicBase::Instance = nullptr;
}

}  // namespace bloom
