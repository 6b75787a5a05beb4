/*
 * Decides from a running count and the placement facts whether a level end brings an interstitial.
 */
#include "ads/ad_placement.h"

namespace bloom {

bool CountLevelEndForInterstitial(int& increment, const PlacementFacts& f) {
    ++increment;
    // With counter 3, the first two level ends stop here and the third goes on.
    if (increment < f.counter) return false;
    if (f.openLevel < f.startLevel || !f.adsEnabled || !f.slotEnabled || !f.online) return false;
    increment = 0;
    return true;
}

}  // namespace bloom
