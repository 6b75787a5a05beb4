#include "online/invite_panel.h"

#include "online/online_service.h"
#include "online/social_controller.h"

namespace bloom {

thread_local FBManager* FBManager::Instance = nullptr;

void ListItemInvite::Start() {
    if (!tglBtn) return;
    tglBtn->AddListener([](bool) {
        if (FBManager::Instance) FBManager::Instance->ChangeToggleState(ToggleState::Partial);
    });
}

void FBManager::Awake() {
    Instance = this;
    Bind("SendInvites", [this] { SendInvites(); });
    Bind("TglSelectAllClickHandler", [this] { TglSelectAllClickHandler(); });
    SetFBItems(false);
}

void FBManager::OnDestroy() {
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
    tglStateSlctAll = ToggleState::Unchecked;
    ShowState(ToggleState::Unchecked);
}

void FBManager::CreateListItemInvite(const std::string& id, const std::string& fName,
                                     const std::string& url) {
    engine::World& w = world();
    engine::GameObject& row = w.CreateObject("ListItemInvite", inviteParent.get());
    auto& rect = row.AddComponent<engine::RectTransform>();
    rect.sizeDelta = {700, 120};
    rect.anchoredPosition = {0, -130.0f * static_cast<float>(listInvites.size())};
    engine::GameObject& box = w.CreateObject("Toggle", &row);
    box.AddComponent<engine::RectTransform>().anchoredPosition = {-300, 0};
    box.AddComponent<engine::Image>().sprite = "toggle_unchecked";
    engine::GameObject& name = w.CreateObject("Name", &row);
    name.AddComponent<engine::RectTransform>().anchoredPosition = {60, 0};
    engine::GameObject& pic = w.CreateObject("Picture", &row);
    pic.AddComponent<engine::RectTransform>().anchoredPosition = {-180, 0};
    auto& item = row.AddComponent<ListItemInvite>();
    item.tglBtn = &box.AddComponent<engine::Toggle>();
    item.txtName = &name.AddComponent<engine::Text>();
    item.imgPic = &pic.AddComponent<engine::Image>();
    item.fId = id;
    item.picUrl = url;
    item.txtName->text = fName;
    listInvites.emplace_back(&item);
    if (inviteLoading) inviteLoading->SetActive(false);
    if (scrollBar) scrollBar->SetActive(true);
}

void FBManager::PicCallBackInvitable(const std::string& texture, int index) {
    if (index < 0 || index >= static_cast<int>(listInvites.size())) return;
    ListItemInvite* row = listInvites[static_cast<std::size_t>(index)].get();
    if (!row) return;
    if (texture.empty()) {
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
    const bool check = tglStateSlctAll != ToggleState::Checked;
    for (auto& row : listInvites)
        if (row && row->tglBtn) row->tglBtn->SetIsOnWithoutNotify(check);
    ChangeToggleState(check ? ToggleState::Checked : ToggleState::Unchecked);
}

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
    if (rows == 0) return;
    tglStateSlctAll = on == rows ? ToggleState::Checked
                      : on == 0  ? ToggleState::Unchecked
                                 : ToggleState::Partial;
    ShowState(tglStateSlctAll);
}

void FBManager::ShowState(ToggleState state) {
    if (!btnSlctAll) return;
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
