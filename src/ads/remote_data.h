#pragma once
// The remotely set values that steer the interstitials. The game reads them at each
// decision; the remote-settings client replaces them whenever a source delivers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bloom {

/// One complete set of the six values, as a delivery leaves them.
struct RemoteValues {
    bool isAdsEnabled = true;
    bool isAds_WinEnabled = true;
    bool isAds_FailEnabled = true;
    int adsWinCounter = 1;
    int adsFailCounter = 1;
    int adsStartlevel = 3;
    bool operator==(const RemoteValues&) const = default;
};

class RemoteData {
  public:
    static inline const std::string Ad_Live = "AdsLive";
    static inline const std::string Ad_Win_available = "Ads_At_LevelWin";
    static inline const std::string Ad_Fail_available = "Ads_At_LevelFail";
    static inline const std::string Ad_Win_Counter = "Ad_LevelWin_Counter";
    static inline const std::string Ad_fail_Counter = "Ad_LevelFail_Counter";
    static inline const std::string Ad_StartLevel = "Ad_StartLevel";

    static thread_local bool isAdsEnabled;
    static thread_local bool isAds_WinEnabled;
    static thread_local bool isAds_FailEnabled;
    static thread_local int adsWinCounter;
    static thread_local int adsFailCounter;
    static thread_local int adsStartlevel;

    static RemoteValues Current();
    static void Apply(const RemoteValues& values);
    static void ResetToDefaults() { Apply(RemoteValues{}); }
};

/// Whether `key` names one of the three switches (as opposed to a number).
bool IsRemoteSwitch(std::string_view key);
/// Whether `key` is one of the six keys.
bool IsRemoteKey(std::string_view key);

/// Sets one value from its text ("true"/"false" for a switch, a whole number otherwise).
/// False, and `values` unchanged, for an unknown key or a value it cannot take.
bool SetRemoteValue(RemoteValues& values, std::string_view key, std::string_view text);

/// What a delivered settings text (a JSON object under the six keys) amounts to: the
/// defaults with every value that could be read, and one line naming what could not.
struct RemoteReading {
    RemoteValues values;
    /// Empty when everything was read; otherwise one line for the log.
    std::string problem;
};
RemoteReading ReadRemoteSettings(std::string_view text);

}  // namespace bloom
