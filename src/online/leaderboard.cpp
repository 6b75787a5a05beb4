#include "online/leaderboard.h"

#include "online/online_service.h"
#include "online/social_controller.h"
#include "profile/store_keys.h"

namespace bloom {

thread_local LeadboardManager* LeadboardManager::Instance = nullptr;

void LeadboardObject::SetPlayerData(const Score& data) {
    data_ = data;
    SetupIcon();
}

void LeadboardObject::SetupIcon() {
    if (icon) icon->sprite = data_.userImage;
    if (place) place->text = std::to_string(data_.position);
    if (playerName) playerName->text = data_.playername;
    if (score) score->text = std::to_string(data_.score);
}

void LeadboardManager::Awake() {
    Instance = this;
}

void LeadboardManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void LeadboardManager::OnEnable() {
    if (auto* image = GetComponent<engine::Image>()) image->SetEnabled(false);
    // The rows come from the service.
    if (SocialController* social = SocialController::Instance)
        if (OnlineService* service = social->service())
            service->LoadLeaderboard(world().store().GetInt(keys::kOpenLevel, 1));
}

void LeadboardManager::OnDisable() {
    for (auto& row : playerIconsList)
        if (row) world().Destroy(&row->gameObject());
    playerIconsList.clear();
    pValue = 0;
}

LeadboardObject& LeadboardManager::MakeRow() {
    engine::World& w = world();
    engine::GameObject& row = w.CreateObject("LeadboardObject", container.get());
    row.AddComponent<engine::RectTransform>().sizeDelta = {150, 220};
    auto& item = row.AddComponent<LeadboardObject>();
    const char* texts[] = {"Place", "Name", "Score"};
    engine::Ref<engine::Text>* fields[] = {&item.place, &item.playerName, &item.score};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& t = w.CreateObject(texts[i], &row);
        t.AddComponent<engine::RectTransform>().anchoredPosition = {0, 70.0f - 60.0f * i};
        *fields[i] = &t.AddComponent<engine::Text>();
    }
    engine::GameObject& pic = w.CreateObject("Icon", &row);
    pic.AddComponent<engine::RectTransform>();
    item.icon = &pic.AddComponent<engine::Image>();
    return item;
}

void LeadboardManager::BoardData(const std::string& uname, int uscore,
                                 const std::string& fbUserId) {
    LeadboardObject& row = MakeRow();
    playerIconsList.emplace_back(&row);
    row.score->text = std::to_string(uscore);
    row.playerName->text = uname;
    row.place->text = std::to_string(pValue + 1);
    row.transform().localScale = {1, 1, 1};
    auto* rect = row.GetComponent<engine::RectTransform>();
    rect->anchoredPosition = {leftPosition.x + width * static_cast<float>(pValue), leftPosition.y};
    (void)fbUserId;
    pValue += 1;
}

void LeadboardManager::CreateUserOnBoard() {
    engine::Store& store = world().store();
    LeadboardObject& row = MakeRow();
    playerIconsList.emplace_back(&row);
    row.score->text =
        std::to_string(store.GetInt(keys::LevelScoreKey(store.GetInt(keys::kOpenLevel, 1))));
    row.playerName->text = std::string("You");
    row.place->text = std::string("1");
}

engine::Text* Offlineleadboard::Label() const {
    engine::Transform* t = transform().Find("Slot/Score");
    return t ? t->gameObject().GetComponent<engine::Text>() : nullptr;
}

void Offlineleadboard::OnEnable() {
    engine::Store& store = world().store();
    if (engine::Text* label = Label())
        label->text =
            std::to_string(store.GetInt(keys::LevelScoreKey(store.GetInt(keys::kOpenLevel, 1))));
}

void Offlineleadboard::OnDisable() {
    if (engine::Text* label = Label()) label->text.clear();
}

}  // namespace bloom
