#pragma once
// The player profile: balances of lives, gems and tickets kept in the persistent store.
// One object for the whole run, reachable as InitScript::Instance; the balances are
// class-wide so that every screen reads the same values.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "level/level_data.h"

namespace bloom {

// Store keys used by the profile.
namespace keys {
inline constexpr const char* kLauched = "Lauched";
inline constexpr const char* kGems = "Gems";
inline constexpr const char* kLifes = "Lifes";
inline constexpr const char* kTickets = "Tickets";
inline constexpr const char* kMusic = "Music";
inline constexpr const char* kSound = "Sound";
inline constexpr const char* kCurrentUnlockedLevel = "CurrentUnlockedLevel";
inline constexpr const char* kOpenLevel = "OpenLevel";
inline constexpr const char* kRestLifeTimer = "RestLifeTimer";
inline constexpr const char* kDateOfExit = "DateOfExit";
inline constexpr const char* kTutorials[] = {"tutorial_iceblock", "tutorial_ingrediants",
                                             "tutorial_pumpkins", "tutorial_spikes"};
inline constexpr const char* kUnlocks[] = {"Unlock_Stripes", "Unlock_Colorful_bomb", "Unlock_Bomb",
                                           "Unlock_Shovel", "Unlock_Energy"};
/// "Level.{0:000}.StarsCount": at least three digits, e.g. Level.007.StarsCount.
std::string LevelStarsKey(int level);
}  // namespace keys

class InitScript : public engine::Component {
  public:
    static InitScript* Instance;
    static int Lifes;
    static int Gems;
    static int Tickets;
    static float RestLifeTimer;
    /// Local date and time from which time away is credited to the lives.
    static std::string DateOfExit;
    static bool mapScrolling;
    static int rateIncrementer;
    static int rateTemp;

    int CapOfLife = 5;
    float TotalTimeForRestLifeHours = 0;
    float TotalTimeForRestLifeMin = 15;
    float TotalTimeForRestLifeSec = 60;
    int FirstGems = 20;
    int FirstTickets = 2;
    bool losingLifeEveryGame = false;
    int ratePerCount = 5;
    /// Level starts counted for the interstitial advertisement.
    int adCounter = 0;
    /// The ingredient kinds a COLLECT level can ask for.
    std::vector<IngredientKind> collectedIngredients;

    /// Clamps a balance above the cap (e.g. after a rewarded video) and returns it.
    int GetLife();
    void AddLife(int count);
    void SpendLife(int count);
    /// Lets the rating prompt update its state on the map; comes with the rating prompt.
    void RateInitialize();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void StoreLifes();
};

}  // namespace bloom
