// The lives of the profile: spending and giving back, the refill credited for time away,
// the state saved when the app pauses or quits, the full-lives notification and the shop.

#include <string>

#include "ads/analytics.h"
#include "engine/ui.h"
#include "online/social_controller.h"
#include "profile/init_script.h"
#include "rules/global_canvas.h"
#include "rules/object_names.h"

namespace bloom {

namespace {
// Child path from the shop's transform down to its price label; it has to match the names in the
// scene. OpenLifeShop leaves the label alone if the path finds nothing.
constexpr const char* kPricePath = "Image/Image (2)/Image (1)/Price";
// The notification counts with five lives of 920 seconds whatever the profile's settings.
constexpr int kNotifyCap = 5;
constexpr int kNotifyLowest = 4;
constexpr int kNotifySecondsPerLife = 920;
}  // namespace

// Shared last step of the methods that add, spend or restore lives: the count is flushed to the
// store before it is reported.
void InitScript::StoreLifes() {
    world().store().SetInt(keys::kLifes, Lifes);
    world().store().Flush();
    Report("Lifes_", Lifes);
}

// Not a plain getter: a count above the cap, which RestoreLifesOnAds can produce, is cut down and
// saved before it is returned.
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

// The count stops at zero: spending 2 with 1 life left gives 0. With no lives nothing is taken,
// yet the timer step and the save below still run.
void InitScript::SpendLife(int count) {
    if (Lifes >= 1) {
        Lifes -= count;
        if (Lifes < 0) Lifes = 0;
    }
    // The countdown starts over from the minutes part of the period on a five-life profile.
    if (CapOfLife == 5) RestLifeTimer = TotalTimeForRestLifeMin * 60;
    StoreLifes();
}

void InitScript::RestoreLifes() {
    Lifes = CapOfLife;
    StoreLifes();
}

void InitScript::RestoreLifesOnAds() {
    Lifes += 1;
    StoreLifes();
}

// Two gems for each missing life: 2 lives out of 5 cost 6.
int InitScript::LifeShopPrice() const {
    return 2 * (CapOfLife - Lifes);
}

// Returns false, changing nothing, when the lives are full or the shop object is not found.
bool InitScript::OpenLifeShop() {
    if (Lifes >= CapOfLife) return false;
    engine::GameObject* shop = GlobalChild(world(), names::kLiveShop);
    if (!shop) return false;
    shop->SetActive(true);
    if (engine::Transform* price = shop->transform().Find(kPricePath))
        if (auto* text = price->gameObject().GetComponent<engine::Text>())
            text->text = std::to_string(LifeShopPrice());
    AnalyticsU::changeScreen("Life Shop");
    mapScrolling = false;
    return true;
}

bool InitScript::BuyLifeShop() {
    // The price must be taken before RestoreLifes, since it depends on the missing lives and would
    // be 0 afterwards.
    const int price = LifeShopPrice();
    if (Gems < price) return false;
    SpendGems(price);
    RestoreLifes();
    if (engine::GameObject* global = world().FindIncludingInactive(names::kCanvasGlobal))
        if (engine::Transform* shop = global->transform().Find(names::kLiveShop))
            shop->gameObject().SendMessage("CloseMenu");
    return true;
}

void InitScript::SaveLifeState(bool alwaysTimer) {
    engine::Store& store = world().store();
    // Without alwaysTimer, a timer at or below zero is not written and the stored value stays as
    // it was.
    if (alwaysTimer || RestLifeTimer > 0) store.SetFloat(keys::kRestLifeTimer, RestLifeTimer);
    store.SetInt(keys::kLifes, Lifes);
    // Stamped in the same save as the lives and the timer, so the three describe one moment and
    // the time away can be measured from it.
    DateOfExit = world().device().Now().ToIso();
    store.SetString(keys::kDateOfExit, DateOfExit);
    store.Flush();
}

void InitScript::ScheduleFullLivesNotification() {
    if (Lifes > kNotifyLowest) return;
    engine::Device& device = world().device();
    // Earlier notifications are cancelled so that repeated pauses do not pile them up.
    device.CancelAllNotifications();
    engine::Notification n;
    // With 2 lives left the delay is 3 * 920 = 2760 seconds.
    n.delaySeconds = (kNotifyCap - Lifes) * kNotifySecondsPerLife;
    n.title = "Bloomchain";
    n.text = "You got full lifes";
    n.smallIconColor = engine::Color{0, 0.6f, 1, 1};
    n.smallIcon = "message";
    device.ScheduleNotification(n);
}

// Only the save depends on the direction. Volumes and the notification are handled on resuming
// too, with the lives as they stand then.
void InitScript::OnApplicationPause(bool paused) {
    if (paused) SaveLifeState(false);
    ApplyVolumes();
    ScheduleFullLivesNotification();
}

void InitScript::OnApplicationQuit() {
    SaveLifeState(false);
}

}  // namespace bloom
