#include "profile/init_script.h"

#include <cstdio>

#include "online/social_controller.h"

namespace bloom {

std::string keys::LevelStarsKey(int level) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "Level.%03d.StarsCount", level);
    return buf;
}

InitScript* InitScript::Instance = nullptr;
int InitScript::Lifes = 0;
int InitScript::Gems = 0;
int InitScript::Tickets = 0;
float InitScript::RestLifeTimer = 0;
std::string InitScript::DateOfExit;
bool InitScript::mapScrolling = false;
int InitScript::rateIncrementer = 0;
int InitScript::rateTemp = 0;

void InitScript::Awake() {
    Instance = this;
    engine::Store& store = world().store();
    RestLifeTimer = store.GetFloat(keys::kRestLifeTimer, 0);
    DateOfExit = store.GetString(keys::kDateOfExit, "");
    Gems = store.GetInt(keys::kGems);
    Lifes = store.GetInt(keys::kLifes);
    Tickets = store.GetInt(keys::kTickets);

    if (store.GetInt(keys::kLauched) == 0) {
        Lifes = CapOfLife;
        Gems = FirstGems;
        Tickets = FirstTickets;
        store.SetInt(keys::kLifes, Lifes);
        store.SetInt(keys::kGems, Gems);
        store.SetInt(keys::kTickets, Tickets);
        store.SetInt(keys::kMusic, 1);
        store.SetInt(keys::kSound, 1);
        store.SetInt(keys::kCurrentUnlockedLevel, 1);
        store.SetInt(keys::kLauched, 1);
        for (const char* key : keys::kTutorials) store.SetInt(key, 0);
        for (const char* key : keys::kUnlocks) store.SetInt(key, 0);
        store.Flush();
    }
}

void InitScript::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void InitScript::StoreLifes() {
    world().store().SetInt(keys::kLifes, Lifes);
    world().store().Flush();
    SocialController::SendUserBoostDataInGame("Lifes_", std::to_string(Lifes));
}

int InitScript::GetLife() {
    if (Lifes > CapOfLife) {
        Lifes = CapOfLife;
        world().store().SetInt(keys::kLifes, Lifes);
        world().store().Flush();
    }
    return Lifes;
}

void InitScript::AddLife(int count) {
    Lifes += count;
    if (Lifes > CapOfLife) Lifes = CapOfLife;
    StoreLifes();
}

void InitScript::SpendLife(int count) {
    if (Lifes >= 1) Lifes -= count;
    // The countdown starts over from the minutes part of the period on a five-life profile.
    if (CapOfLife == 5) RestLifeTimer = TotalTimeForRestLifeMin * 60;
    StoreLifes();
}

// The rating prompt's daily check comes with the rewards and offers.
void InitScript::RateInitialize() {}

}  // namespace bloom
