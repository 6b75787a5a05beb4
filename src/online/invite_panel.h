#pragma once
// The invite panel ("FBInviteFriends"): the players one may invite, each with a picture and
// a check box, a select-all button with three states, and the send button. Signed in, it
// also shows the player's own picture, which the arrows beside it change.

#include <string>
#include <vector>

#include "engine/engine.h"

namespace bloom {

/// A player the service lists for the invite panel.
struct InvitablePlayer {
    std::string name;
    int avatar = 0;
};

/// The service's answer to the panel's query: a row per player, then the busy indicator
/// goes (ok false: the list could not be loaded).
void DeliverInvitable(const std::vector<InvitablePlayer>& players, bool ok);

enum class ToggleState { Unchecked = 0, Partial = 1, Checked = 2 };

/// One row of the invite list.
class ListItemInvite : public engine::Component {
  public:
    engine::Ref<engine::Toggle> tglBtn;
    std::string fId;
    std::string picUrl;
    engine::Ref<engine::Text> txtName;
    engine::Ref<engine::Image> imgPic;

  protected:
    void Start() override;
};

class FBManager : public engine::Component {
  public:
    static thread_local FBManager* Instance;

    /// The values handed to the service's friend query.
    static constexpr const char* loadInvitableFriendsString =
        "me/invitable_friends?fields=first_name,picture&limit=150";
    static constexpr const char* readPermission[] = {"public_profile", "user_friends"};
    static constexpr const char* publishPermission = "publish_actions";

    engine::Ref<engine::GameObject> inviteLoading, scrollBar, inviteParent, btnInvite, btnSlctAll;
    std::vector<engine::Ref<ListItemInvite>> listInvites;
    /// The select-all button's pictures by ToggleState.
    std::string stateSprites[3] = {"toggle_unchecked", "toggle_partial", "toggle_checked"};
    ToggleState tglStateSlctAll = ToggleState::Unchecked;
    /// Shown while not signed in; the text shown when the list came back empty or failed.
    engine::Ref<engine::GameObject> signedOutInfo;
    engine::Ref<engine::Text> listInfo;
    /// The player's own picture and its arrows, shown while signed in.
    engine::Ref<engine::GameObject> you;
    engine::Ref<engine::Image> yourPicture;

    void SetFBItems(bool isLoggedIn);
    /// After a login: the buttons show and the list loads.
    void SetFacebookRelatedData();
    void LoadInvitableFriends();
    void ReloadInvite();
    void CreateListItemInvite(const std::string& id, const std::string& fName,
                              const std::string& url);
    /// A picture for row index: empty asks the device to download the row's picUrl first.
    void PicCallBackInvitable(const std::string& texture, int index);
    void TglSelectAllClickHandler();
    void ChangeToggleState(ToggleState state);
    void SendInvites();
    /// The service's overlay covers (false) or uncovers (true) the game.
    void OnGameShown(bool isGameShown);
    /// The query has been answered with the rows made so far (see DeliverInvitable).
    void InvitableLoaded(bool ok);
    /// The arrows beside the player's picture: the next or previous one of the set.
    void StepAvatar(int step);

  protected:
    void Awake() override;
    /// Opening: signed in, the buttons show and the list loads; otherwise only the note.
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void ShowState(ToggleState state);
};

}  // namespace bloom
