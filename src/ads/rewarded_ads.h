#pragma once
// Rewarded videos as the game's panels ask for them and as the profile pays them
// (InitScript::ShowRewardedAds and CheckRewardedAds live in rewarded_ads.cpp).

#include <string>

namespace bloom {

/// What the rewarded video being asked for pays.
enum class RewardedAdsType { GetLifes = 0, GetGems = 1, GetGoOn = 2 };

/// The pictures of the reward popup "CanvasGlobal/Reward", by number: 0 gems, 1 a life.
inline constexpr const char* kRewardImages[] = {"icon_gem", "icon_life"};

/// A panel's video button ("ShowAds"): the panel's reward is the one asked for — lives for
/// "LiveShop", gems for "GemsShop" and for the boost shop's free-gems offer ("BoostShop"),
/// keep-playing for "MenuFailed". Ignored while the prize wheel spins. Returns whether a
/// video started.
bool RequestPanelVideo(const std::string& panelName);

/// The free-gems button ("FreeReward"): gems, unless the prize wheel spins.
bool RequestFreeGems();

}  // namespace bloom
