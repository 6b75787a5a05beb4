#pragma once
// When an interstitial follows a level: the rule on its own, so it can be checked case by
// case. The level controller counts each outcome in its own counter and asks this.

#include "ads/remote_data.h"

namespace bloom {

/// What the rule looks at besides the counter.
struct PlacementFacts {
    int openLevel = 0;  // the stored "OpenLevel"
    bool online = false;
    bool adsEnabled = true;   // isAdsEnabled
    bool slotEnabled = true;  // isAds_WinEnabled or isAds_FailEnabled
    int counter = 1;          // adsWinCounter or adsFailCounter
    int startLevel = 3;       // adsStartlevel
};

/// Counts one level end in `increment`. True when an interstitial is to be shown now; the
/// counter then starts again from 0. A due interstitial that may not be shown (too early a
/// level, ads off, no network) leaves the counter as it is, so the next level end tries
/// again.
bool CountLevelEndForInterstitial(int& increment, const PlacementFacts& facts);

}  // namespace bloom
