/*
 * Shows scores for the open level: a line of entries from the online service, or one stored number
 * when signed out. LeadboardManager asks for the entries when enabled; DeliverLeaderboard later
 * keeps the answer in SocialController and passes it to ShowRows if it still fits. ShowRows builds
 * an entry in two steps, BoardData for the slot and SetPlayerData for the record. LevelLeaderboard
 * switches between the two displays.
 */
#include "online/leaderboard.h"

#include <algorithm>

#include "online/friends_on_map.h"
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
    ClearRows();
    // The rows come from the service.
    if (SocialController* social = SocialController::Instance)
        if (OnlineService* service = social->service())
            service->LoadLeaderboard(world().store().GetInt(keys::kOpenLevel, 1));
}

void LeadboardManager::OnDisable() {
    ClearRows();
}

// A row may already be gone, so each Ref is tested before use. Resetting pValue puts the next row
// back at leftPosition; without it, new rows would start to the right of the old ones.
void LeadboardManager::ClearRows() {
    for (auto& row : playerIconsList)
        if (row) world().Destroy(&row->gameObject());
    playerIconsList.clear();
    pValue = 0;
}

LeadboardObject& LeadboardManager::MakeRow() {
    engine::World& w = world();
    engine::GameObject& row = w.CreateObject("LeadboardObject", container.get());
    row.AddComponent<engine::RectTransform>().sizeDelta = {150, 230};
    row.AddComponent<engine::Image>().sprite = "panel";
    auto& item = row.AddComponent<LeadboardObject>();
    // These arrays run in parallel with kY and kSize: i = 1 makes the "Name" text, bound to
    // playerName at y = -55 in size 30. A new text needs an entry in all four and a higher loop
    // bound.
    const char* texts[] = {"Place", "Name", "Score"};
    engine::Ref<engine::Text>* fields[] = {&item.place, &item.playerName, &item.score};
    constexpr float kY[] = {80, -55, -90};
    constexpr int kSize[] = {38, 30, 30};
    for (int i = 0; i < 3; ++i) {
        engine::GameObject& t = w.CreateObject(texts[i], &row);
        auto& rect = t.AddComponent<engine::RectTransform>();
        rect.sizeDelta = {140, 40};
        rect.anchoredPosition = {0, kY[i]};
        engine::Text& text = t.AddComponent<engine::Text>();
        text.fontSize = kSize[i];
        text.color = engine::Color{0.42f, 0.24f, 0.1f, 1};
        text.bestFit = true;
        *fields[i] = &text;
    }
    engine::GameObject& pic = w.CreateObject("Icon", &row);
    auto& picRect = pic.AddComponent<engine::RectTransform>();
    picRect.sizeDelta = {90, 90};
    picRect.anchoredPosition = {0, 15};
    item.icon = &pic.AddComponent<engine::Image>();
    item.icon->preserveAspect = true;
    return item;
}

void LeadboardManager::ShowRows(const std::vector<LeaderboardRow>& rows) {
    ClearRows();
    if (rows.empty()) return CreateUserOnBoard();
    std::vector<LeaderboardRow> shown(
        rows.begin(),
        rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), kShownRows)));
    // The player below the first rows takes the last place shown, with their own position.
    auto own = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.you; });
    // With 8 rows and the player seventh, the places shown are 1, 2, 3, 4 and 7. back() is valid
    // because the empty case has already returned, so shown holds at least one row.
    if (own != rows.end() &&
        std::none_of(shown.begin(), shown.end(), [](const auto& r) { return r.you; }))
        shown.back() = *own;
    for (const LeaderboardRow& r : shown) {
        // BoardData must come first: it appends the row that back() returns below, and writes a
        // running place from pValue. SetPlayerData then replaces that place with the record's
        // position, so a player ranked seventh in the fifth slot reads 7, not 5.
        BoardData(r.name, r.score, r.name);
        Score record;
        record.userid = record.fbID = record.playername = r.name;
        record.score = r.score;
        record.position = r.position;
        record.userImage = AvatarSprite(r.avatar);
        playerIconsList.back()->SetPlayerData(record);
    }
}

// The facade keeps the answer even when no board is visible. The level test stops a late answer
// from filling the board after the player has opened another level.
void DeliverLeaderboard(int level, const std::vector<LeaderboardRow>& rows) {
    SocialController* social = SocialController::Instance;
    if (!social) return;
    social->leaderboard = rows;
    social->leaderboardLevel = level;
    LeadboardManager* board = LeadboardManager::Instance;
    if (board && board->isActiveAndEnabled() &&
        board->world().store().GetInt(keys::kOpenLevel, 1) == level)
        board->ShowRows(rows);
}

void LevelLeaderboard::OnEnable() {
    SocialController* social = SocialController::Instance;
    // A missing controller or service counts as signed out, so the offline score shows then too.
    const bool signedIn = social && social->service() && social->service()->loggedIn();
    if (offline) offline->SetActive(!signedIn);
    if (online) online->SetActive(signedIn);
}

void LevelLeaderboard::OnDisable() {
    // Hidden with the dialog; the next opening shows the one that fits then.
    if (online) online->SetActive(false);
    if (offline) offline->SetActive(false);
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
    // With the default leftPosition and width, the five slots lie at x = -250, -90, 70, 230 and
    // 390.
    rect->anchoredPosition = {leftPosition.x + width * static_cast<float>(pValue), leftPosition.y};
    (void)fbUserId;
    pValue += 1;
}

// Stands in when the service has no rows. The score comes from the local store, where an unset
// open level counts as 1, and the picture is set only if LoadFriendAvatar holds one.
void LeadboardManager::CreateUserOnBoard() {
    engine::Store& store = world().store();
    LeadboardObject& row = MakeRow();
    playerIconsList.emplace_back(&row);
    row.score->text =
        std::to_string(store.GetInt(keys::LevelScoreKey(store.GetInt(keys::kOpenLevel, 1))));
    row.playerName->text = std::string("You");
    row.place->text = std::string("1");
    if (LoadFriendAvatar::Instance && !LoadFriendAvatar::Instance->userImage.empty())
        row.icon->sprite = LoadFriendAvatar::Instance->userImage;
}

// Looked up by path on each call; a missing child or Text gives null, and both callers then do
// nothing.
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
