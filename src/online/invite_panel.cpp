/*
 * Fills a list of players to tick and invite, and lets a signed-in player step through avatar
 * pictures. OnEnable either asks the service for players or, signed out, clears the list; the
 * answer arrives at DeliverInvitable, which builds the rows and ends with InvitableLoaded. Each
 * row reports its ticks through FBManager::Instance, and the panel recounts them to set the
 * select-all state. listInvites keeps the rows in display order, so its size also decides where
 * the next row goes.
 */
#include "online/invite_panel.h"

#include <cstdlib>

#include "online/friends_on_map.h"
#include "online/online_service.h"
#include "online/social_controller.h"
#include "online/sync_values.h"
#include "online/user_data.h"

namespace bloom {

// Each thread has its own pointer: Awake sets it for the thread it runs on, and another thread
// reads null until a panel wakes there.
thread_local FBManager* FBManager::Instance = nullptr;

namespace {

constexpr float kRowStep = 130;
const engine::Color kRowInk{0.42f, 0.24f, 0.1f, 1};

OnlineService* Service() {
    SocialController* social = SocialController::Instance;
    return social ? social->service() : nullptr;
}

bool SignedIn() {
    OnlineService* service = Service();
    return service && service->loggedIn();
}

int YourAvatar() {
    auto it = UserData::otherdata_Server.find("avatar");
    return it == UserData::otherdata_Server.end() ? 0 : std::atoi(it->second.c_str());
}

engine::RectTransform& TopRect(engine::GameObject& obj, engine::Vec2 size, engine::Vec2 at) {
    auto& rect = obj.AddComponent<engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = {0.5f, 1};
    rect.pivot = {0.5f, 1};
    rect.sizeDelta = size;
    rect.anchoredPosition = at;
    return rect;
}

}  // namespace

// An answer that finds the panel closed is dropped, since the next opening asks again. Clearing
// the list first makes a second answer replace the rows instead of adding to them. The name
// doubles as the row's id, which SendInvites hands on.
void DeliverInvitable(const std::vector<InvitablePlayer>& players, bool ok) {
    FBManager* panel = FBManager::Instance;
    if (!panel || !panel->isActiveAndEnabled()) return;
    panel->ReloadInvite();
    for (const InvitablePlayer& p : players) {
        // Our own avatar pictures: "avatar_0" ... "avatar_7".
        const std::string picture = AvatarSprite(p.avatar);
        panel->CreateListItemInvite(p.name, p.name, picture);
        panel->PicCallBackInvitable(picture, static_cast<int>(panel->listInvites.size()) - 1);
    }
    panel->InvitableLoaded(ok);
}

void ListItemInvite::Start() {
    if (!tglBtn) return;
    // The new value is ignored: Partial asks the panel to count the ticks afresh.
    tglBtn->AddListener([](bool) {
        if (FBManager::Instance) FBManager::Instance->ChangeToggleState(ToggleState::Partial);
    });
}

void FBManager::Awake() {
    Instance = this;
    Bind("SendInvites", [this] { SendInvites(); });
    Bind("TglSelectAllClickHandler", [this] { TglSelectAllClickHandler(); });
    Bind("NextAvatar", [this] { StepAvatar(1); });
    Bind("PreviousAvatar", [this] { StepAvatar(-1); });
    SetFBItems(false);
}

void FBManager::OnEnable() {
    const bool signedIn = SignedIn();
    if (signedOutInfo) signedOutInfo->SetActive(!signedIn);
    if (you) you->SetActive(signedIn);
    if (signedIn) {
        SetFacebookRelatedData();
    } else {
        SetFBItems(false);
        ReloadInvite();
        if (inviteLoading) inviteLoading->SetActive(false);
        if (scrollBar) scrollBar->SetActive(false);
    }
}

void FBManager::Update() {
    // Read again each frame, so a change made through StepAvatar shows without any callback.
    if (yourPicture && you && you->activeInHierarchy())
        yourPicture->sprite = AvatarSprite(YourAvatar());
}

void FBManager::StepAvatar(int step) {
    if (!SignedIn()) return;
    const int n = sync::kAvatarCount;
    // In C++ the remainder of a negative number is not positive, so n is added and the remainder
    // taken again. With n = 8, stepping back from 0 gives -1, then 7; stepping on from 7 gives 0.
    SocialController::ChangeAvatar(((YourAvatar() + step) % n + n) % n);
}

void FBManager::InvitableLoaded(bool ok) {
    if (inviteLoading) inviteLoading->SetActive(false);
    if (scrollBar) scrollBar->SetActive(!listInvites.empty());
    if (listInfo)
        listInfo->text = !ok                   ? "The players could not be loaded. Try again later."
                         : listInvites.empty() ? "No players to invite yet."
                                               : "";
}

void FBManager::OnDestroy() {
    // A newer panel may have taken over Instance in its Awake and must keep it.
    if (Instance == this) Instance = nullptr;
}

void FBManager::SetFBItems(bool isLoggedIn) {
    if (btnSlctAll) btnSlctAll->SetActive(isLoggedIn);
    if (btnInvite) btnInvite->SetActive(isLoggedIn);
}

void FBManager::SetFacebookRelatedData() {
    SetFBItems(true);
    LoadInvitableFriends();
}

void FBManager::LoadInvitableFriends() {
    ReloadInvite();
    if (inviteLoading) inviteLoading->SetActive(true);
    if (scrollBar) scrollBar->SetActive(false);
    if (SocialController* social = SocialController::Instance)
        if (OnlineService* service = social->service()) service->LoadInvitable();
}

void FBManager::ReloadInvite() {
    listInvites.clear();
    if (inviteParent)
        for (const auto& child : inviteParent->children()) world().Destroy(child.get());
    // Set directly, because a recount through ChangeToggleState returns early when there are no
    // rows.
    tglStateSlctAll = ToggleState::Unchecked;
    ShowState(ToggleState::Unchecked);
    if (listInfo) listInfo->text.clear();
    if (inviteParent)
        if (auto* rect = inviteParent->GetComponent<engine::RectTransform>()) rect->sizeDelta.y = 0;
}

// The row's position uses the list size before it is appended, the content height the size after.
// The third row hangs at y = -260 and the list becomes 390 high; rows 120 high leave a gap of 10.
void FBManager::CreateListItemInvite(const std::string& id, const std::string& fName,
                                     const std::string& url) {
    engine::World& w = world();
    engine::GameObject& row = w.CreateObject("ListItemInvite", inviteParent.get());
    // Rows hang from the list's top edge, one under the other.
    TopRect(row, {700, 120}, {0, -kRowStep * static_cast<float>(listInvites.size())});
    row.AddComponent<engine::Image>().color = engine::Color{1, 1, 1, 0.35f};
    engine::GameObject& box = w.CreateObject("Toggle", &row);
    auto& boxRect = box.AddComponent<engine::RectTransform>();
    boxRect.sizeDelta = {90, 90};
    boxRect.anchoredPosition = {-290, 0};
    box.AddComponent<engine::Image>().sprite = stateSprites[0];
    // The tick lies over the box as the toggle's graphic and starts inactive, to match a row that
    // begins unticked.
    engine::GameObject& tick = w.CreateObject("Checkmark", &box);
    tick.AddComponent<engine::RectTransform>().Stretch();
    auto& tickImage = tick.AddComponent<engine::Image>();
    tickImage.sprite = stateSprites[2];
    tickImage.raycastTarget = false;
    tick.SetActive(false);
    engine::GameObject& name = w.CreateObject("Name", &row);
    auto& nameRect = name.AddComponent<engine::RectTransform>();
    nameRect.sizeDelta = {420, 100};
    nameRect.anchoredPosition = {110, 0};
    engine::GameObject& pic = w.CreateObject("Picture", &row);
    auto& picRect = pic.AddComponent<engine::RectTransform>();
    picRect.sizeDelta = {100, 100};
    picRect.anchoredPosition = {-170, 0};
    auto& item = row.AddComponent<ListItemInvite>();
    item.tglBtn = &box.AddComponent<engine::Toggle>();
    item.tglBtn->graphic = &tick;
    item.txtName = &name.AddComponent<engine::Text>();
    item.txtName->fontSize = 50;
    item.txtName->color = kRowInk;
    item.txtName->alignment = engine::TextAnchor::MiddleLeft;
    item.txtName->raycastTarget = false;
    item.imgPic = &pic.AddComponent<engine::Image>();
    item.imgPic->preserveAspect = true;
    item.imgPic->raycastTarget = false;
    item.fId = id;
    item.picUrl = url;
    item.txtName->text = fName;
    listInvites.emplace_back(&item);
    if (auto* list = inviteParent ? inviteParent->GetComponent<engine::RectTransform>() : nullptr)
        list->sizeDelta.y = kRowStep * static_cast<float>(listInvites.size());
    if (inviteLoading) inviteLoading->SetActive(false);
    if (scrollBar) scrollBar->SetActive(true);
}

void FBManager::PicCallBackInvitable(const std::string& texture, int index) {
    if (index < 0 || index >= static_cast<int>(listInvites.size())) return;
    ListItemInvite* row = listInvites[static_cast<std::size_t>(index)].get();
    if (!row) return;
    if (texture.empty()) {
        // The bytes come back as the texture of a second call, which checks index against the list
        // again. The Ref lets the callback notice that the panel is gone. Empty bytes must stop
        // here, as passing them on would start another download.
        world().device().DownloadImage(row->picUrl,
                                       [ref = engine::Ref<FBManager>(this), index](auto bytes) {
                                           if (ref && bytes && !bytes->empty())
                                               ref->PicCallBackInvitable(*bytes, index);
                                       });
        return;
    }
    if (row->imgPic) row->imgPic->sprite = texture;
}

void FBManager::TglSelectAllClickHandler() {
    // Unchecked and Partial both lead to ticking every row; Checked alone leads to unticking.
    const bool check = tglStateSlctAll != ToggleState::Checked;
    // Set without notifying, or the rows' listeners would trigger recounts while the list is half
    // changed.
    for (auto& row : listInvites)
        if (row && row->tglBtn) row->tglBtn->SetIsOnWithoutNotify(check);
    ChangeToggleState(check ? ToggleState::Checked : ToggleState::Unchecked);
}

// Checked and Unchecked are taken as given. Partial is a request to count, and can end as any of
// the three: of 3 rows, 0 ticked gives Unchecked, 1 or 2 Partial, and 3 Checked.
void FBManager::ChangeToggleState(ToggleState state) {
    if (state != ToggleState::Partial) {
        tglStateSlctAll = state;
        ShowState(state);
        return;
    }
    int rows = 0, on = 0;
    for (auto& row : listInvites) {
        if (!row || !row->tglBtn) continue;
        ++rows;
        if (row->tglBtn->isOn()) ++on;
    }
    // Without rows, on == rows would hold as 0 == 0 and show Checked.
    if (rows == 0) return;
    tglStateSlctAll = on == rows ? ToggleState::Checked
                      : on == 0  ? ToggleState::Unchecked
                                 : ToggleState::Partial;
    ShowState(tglStateSlctAll);
}

void FBManager::ShowState(ToggleState state) {
    if (!btnSlctAll) return;
    // The enum values 0, 1 and 2 index stateSprites, so the two must keep the same order.
    if (auto* image = btnSlctAll->GetComponent<engine::Image>())
        image->sprite = stateSprites[static_cast<int>(state)];
}

void FBManager::SendInvites() {
    std::vector<std::string> ids;
    for (auto& row : listInvites)
        if (row && row->tglBtn && row->tglBtn->isOn()) ids.push_back(row->fId);
    SocialController::CallInvites(ids, static_cast<int>(ids.size()));
}

void FBManager::OnGameShown(bool isGameShown) {
    world().clock().timeScale = isGameShown ? 1 : 0;
}

}  // namespace bloom
