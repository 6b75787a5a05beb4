// The invite panel's check boxes and send button, and the leaderboard's rows.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "online/invite_panel.h"
#include "online/leaderboard.h"
#include "online/scripted_online_service.h"
#include "online/sign_in_dialog.h"
#include "online/social_controller.h"
#include "support/numbered.h"

namespace bloom {
namespace {

using bloom::testing_support::Numbered;

class PanelsWorld {
  public:
    PanelsWorld() {
        InstallOnline(world, &service, nullptr);
        engine::GameObject& panel = world.CreateObject("FBInviteFriends");
        invites = &panel.AddComponent<FBManager>();
        invites->inviteParent = &world.CreateObject("List", &panel);
        engine::GameObject& all = world.CreateObject("SelectAll", &panel);
        all.AddComponent<engine::Image>();
        invites->btnSlctAll = &all;
        for (const char* id : {"ann", "bo", "cy"}) invites->CreateListItemInvite(id, id, "");
        world.Step();  // the rows start
    }
    std::string SelectAllPicture() const {
        return invites->btnSlctAll->GetComponent<engine::Image>()->sprite;
    }
    engine::Toggle& Row(int i) {
        return *invites->listInvites[static_cast<std::size_t>(i)]->tglBtn;
    }

    engine::World world;
    ScriptedOnlineService service;
    FBManager* invites = nullptr;
};

TEST(InvitePanel, SelectAllAndTheRowsKeepItsStateTrue) {
    PanelsWorld w;
    w.invites->TglSelectAllClickHandler();
    EXPECT_TRUE(w.Row(0).isOn() && w.Row(1).isOn() && w.Row(2).isOn());
    EXPECT_EQ(w.invites->tglStateSlctAll, ToggleState::Checked);
    EXPECT_EQ(w.SelectAllPicture(), w.invites->stateSprites[2]);
    w.Row(1).SetIsOn(false);
    EXPECT_EQ(w.invites->tglStateSlctAll, ToggleState::Partial);
    EXPECT_EQ(w.SelectAllPicture(), w.invites->stateSprites[1]);
    w.Row(0).SetIsOn(false);
    w.Row(2).SetIsOn(false);
    EXPECT_EQ(w.invites->tglStateSlctAll, ToggleState::Unchecked);
    EXPECT_EQ(w.SelectAllPicture(), w.invites->stateSprites[0]);
    // From partial, select-all checks every row.
    w.Row(2).SetIsOn(true);
    w.invites->TglSelectAllClickHandler();
    EXPECT_EQ(w.invites->tglStateSlctAll, ToggleState::Checked);
    w.invites->TglSelectAllClickHandler();
    EXPECT_FALSE(w.Row(0).isOn() || w.Row(1).isOn() || w.Row(2).isOn());
}

TEST(InvitePanel, SendsTheCheckedRowsInListOrder) {
    PanelsWorld w;
    w.Row(2).SetIsOn(true);
    w.Row(0).SetIsOn(true);
    w.invites->SendInvites();
    const auto& sent = SocialController::Instance->sent;
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().first, "CallInvites");
    EXPECT_EQ(sent.back().second, (std::vector<std::string>{"ann", "cy"}));
}

TEST(Leaderboard, RowsAreNumberedFromOneEveryTimeItShows) {
    PanelsWorld w;
    engine::GameObject& panel = w.world.CreateObject("Leadboard");
    auto& board = panel.AddComponent<LeadboardManager>();
    board.container = &w.world.CreateObject("Container", &panel);
    for (int shown = 0; shown < 2; ++shown) {
        panel.SetActive(true);
        for (int i = 0; i < 5; ++i) board.BoardData(Numbered("p", i), 100 - i, "");
        ASSERT_EQ(board.playerIconsList.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            LeadboardObject& row = *board.playerIconsList[static_cast<std::size_t>(i)];
            EXPECT_EQ(row.place->text, std::to_string(i + 1));
            EXPECT_FLOAT_EQ(row.GetComponent<engine::RectTransform>()->anchoredPosition.x,
                            -250 + 160.0f * static_cast<float>(i));
        }
        panel.SetActive(false);
        EXPECT_TRUE(board.playerIconsList.empty());
        EXPECT_EQ(board.pValue, 0);
        w.world.Step();
    }
}

TEST(Leaderboard, OfflineLabelShowsTheStoredBestScoreOfTheOpenLevel) {
    engine::World world;
    world.store().SetInt("OpenLevel", 4);
    world.store().SetInt("Score4", 1234);
    engine::GameObject& label = world.CreateObject("Offline");
    label.SetActive(false);
    engine::GameObject& slot = world.CreateObject("Slot", &label);
    auto& text = world.CreateObject("Score", &slot).AddComponent<engine::Text>();
    label.AddComponent<Offlineleadboard>();
    label.SetActive(true);
    EXPECT_EQ(text.text, "1234");
    label.SetActive(false);
    EXPECT_EQ(text.text, "");
}

}  // namespace
}  // namespace bloom
