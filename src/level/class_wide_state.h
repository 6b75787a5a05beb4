#pragma once
// The game keeps a few fields class-wide, as its classes were written: the level
// controller's `THIS`/`Instance`, its event lists and score, the profile's balances, the
// hint and highlight lists, the ad and remote settings. Each is per thread, so worlds on
// separate threads (the auto-player's jobs) never see each other's; within a thread the
// next world starts from what a new process would see once its host calls the reset.

namespace bloom {

/// Puts every class-wide field of the game back to its start value. Every host calls it
/// before it builds a world: the session, the tests' game world and the benches.
void ResetClassWideState();

}  // namespace bloom
