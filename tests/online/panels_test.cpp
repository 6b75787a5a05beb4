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

// Fills the invite panel and the leaderboard through a scripted online service or by handing them
// answers directly, then reads back the rows, texts and pictures. PanelsWorld has an invite panel
// that is already open with three rows, for the check box tests, and the leaderboard tests borrow
// its world. OpeningPanel starts closed and covers what opening does: sign in first if wanted,
// open, then step the world so that the service can answer. Answers reach the panels through
// DeliverInvitable and DeliverLeaderboard, which take no panel argument, so a panel must exist
// before its answer is delivered.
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
    // The picture is compared by sprite name with stateSprites, where 0 is unchecked, 1 partial
    // and 2 checked.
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
    // The row is switched off directly, not through the panel, so this shows that the rows report
    // back to the select-all box.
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
    // From Checked the same click clears all rows, whereas from Partial it filled them.
    w.invites->TglSelectAllClickHandler();
    EXPECT_FALSE(w.Row(0).isOn() || w.Row(1).isOn() || w.Row(2).isOn());
}

TEST(InvitePanel, SendsTheCheckedRowsInListOrder) {
    PanelsWorld w;
    // Checked last row first, so that the expected order, ann before cy, can only come from the
    // list.
    w.Row(2).SetIsOn(true);
    w.Row(0).SetIsOn(true);
    w.invites->SendInvites();
    const auto& sent = SocialController::Instance->sent;
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().first, "CallInvites");
    EXPECT_EQ(sent.back().second, (std::vector<std::string>{"ann", "cy"}));
}

// The panel as the friends popup holds it: closed until opened, its parts wired.
class OpeningPanel {
  public:
    OpeningPanel() {
        auto d = std::make_unique<engine::FakeDevice>();
        d->online = true;
        world.SetDevice(std::move(d));
        InstallOnline(world, &service, nullptr);
        panel = &world.CreateObject("FBInviteFriends");
        // Closed before FBManager is added, so the parts can be wired below before the panel opens
        // for the first time.
        panel->SetActive(false);
        invites = &panel->AddComponent<FBManager>();
        invites->inviteParent = &Part("List");
        invites->btnSlctAll = &Part("SelectAll");
        invites->btnSlctAll->AddComponent<engine::Image>();
        invites->btnInvite = &Part("Invite");
        invites->inviteLoading = &Part("Loading");
        invites->scrollBar = &Part("ScrollBar");
        invites->signedOutInfo = &Part("SignedOut");
        invites->you = &Part("You");
        invites->listInfo = &Part("ListInfo").AddComponent<engine::Text>();
    }
    engine::GameObject& Part(const char* name) { return world.CreateObject(name, panel); }
    // Call it before Open, because opening decides between the signed-out text and the list. The
    // login takes effect without a step.
    void SignIn() {
        SocialController::Instance->LoginToFacebook();
        ASSERT_TRUE(service.loggedIn());
    }
    void Open() {
        // Closing first makes the next line a real opening even when the panel is already open,
        // which is what loads the list anew.
        panel->SetActive(false);
        panel->SetActive(true);
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> names;
        for (const auto& row : invites->listInvites) names.push_back(row->txtName->text);
        return names;
    }

    engine::World world;
    ScriptedOnlineService service;
    engine::GameObject* panel = nullptr;
    FBManager* invites = nullptr;
};

TEST(InvitePanel, SignedOutItOnlySaysWhatItIsFor) {
    OpeningPanel p;
    // There is a player to invite, so the empty list below comes from being signed out and not
    // from a lack of players.
    p.service.AddInvitable("ann", 1);
    p.Open();
    p.world.Step();
    EXPECT_TRUE(p.invites->signedOutInfo->activeSelf());
    for (engine::GameObject* part : {p.invites->btnInvite.get(), p.invites->btnSlctAll.get(),
                                     p.invites->you.get(), p.invites->inviteLoading.get()})
        EXPECT_FALSE(part->activeSelf()) << part->name;
    EXPECT_TRUE(p.invites->listInvites.empty());
}

TEST(InvitePanel, SignedInTheBusyIndicatorShowsUntilTheServiceAnswers) {
    struct Case {
        std::vector<std::string> players;
        bool fails;
        const char* info;
    };
    // The cases are two players, nobody to invite, and a failed request. The last two both leave
    // the list empty and differ only in the text.
    for (const Case& c :
         {Case{{"dee", "eli"}, false, ""}, Case{{}, false, "No players to invite yet."},
          Case{{}, true, "The players could not be loaded. Try again later."}}) {
        OpeningPanel p;
        for (const std::string& name : c.players) p.service.AddInvitable(name, 5);
        p.SignIn();
        p.Open();
        // Checked before any step, while the request is still unanswered.
        EXPECT_TRUE(p.invites->inviteLoading->activeSelf());
        EXPECT_FALSE(p.invites->signedOutInfo->activeSelf());
        EXPECT_TRUE(p.invites->btnInvite->activeSelf() && p.invites->btnSlctAll->activeSelf());
        if (c.fails) {
            // The failure is handed to the panel directly, in place of the answer the service
            // would give on the next step.
            DeliverInvitable({}, false);
        } else {
            p.world.Step();
        }
        EXPECT_FALSE(p.invites->inviteLoading->activeSelf());
        EXPECT_EQ(p.Rows(), c.players);
        EXPECT_EQ(p.invites->scrollBar->activeSelf(), !c.players.empty());
        EXPECT_EQ(p.invites->listInfo->text, c.info);
        // Avatar number 5, given to each player above, becomes the sprite name avatar_5. With no
        // rows the loop checks nothing.
        for (const auto& row : p.invites->listInvites) EXPECT_EQ(row->imgPic->sprite, "avatar_5");
    }
}

TEST(InvitePanel, OpeningAgainListsThePlayersAnew) {
    OpeningPanel p;
    p.service.AddInvitable("dee", 1);
    p.service.AddInvitable("eli", 2);
    p.SignIn();
    p.Open();
    p.world.Step();
    // Row 1 is eli. Once invited, eli drops out of the list on the next step and stays out when
    // the panel is opened again.
    p.invites->listInvites[1]->tglBtn->SetIsOn(true);
    p.invites->SendInvites();
    EXPECT_EQ(p.service.invited(), (std::vector<std::string>{"eli"}));
    p.world.Step();
    EXPECT_EQ(p.Rows(), (std::vector<std::string>{"dee"}));
    p.Open();
    p.world.Step();
    // A single dee shows that the old rows were removed; adding to them would list dee twice.
    EXPECT_EQ(p.Rows(), (std::vector<std::string>{"dee"}));
    EXPECT_EQ(p.invites->tglStateSlctAll, ToggleState::Unchecked);
}

TEST(Leaderboard, ShowsTheFirstRowsAndThePlayerBelowThemWithTheirOwnPlace) {
    PanelsWorld w;
    // The board takes answers for the open level only, so this decides that level 2 is shown and
    // level 3 ignored.
    w.world.store().SetInt("OpenLevel", 2);
    engine::GameObject& panel = w.world.CreateObject("Leadboard");
    auto& board = panel.AddComponent<LeadboardManager>();
    board.container = &w.world.CreateObject("Container", &panel);
    std::vector<LeaderboardRow> rows;
    // Seven rows: places 1 to 7, scores 700 down to 694, with the last one marked as the player's.
    for (int i = 0; i < 7; ++i) rows.push_back({i + 1, Numbered("p", i), i, 700 - i, i == 6});
    // Another level's answer leaves the shown rows alone.
    DeliverLeaderboard(3, rows);
    EXPECT_TRUE(board.playerIconsList.empty());
    DeliverLeaderboard(2, rows);
    ASSERT_EQ(board.playerIconsList.size(), LeadboardManager::kShownRows);
    std::vector<std::string> places, names, pictures;
    for (const auto& row : board.playerIconsList) {
        places.push_back(row->place->text);
        names.push_back(row->playerName->text);
        pictures.push_back(row->icon->sprite);
    }
    // Five rows fit. The first four stay and the player takes the fifth, with the real place 7 and
    // not 5.
    EXPECT_EQ(places, (std::vector<std::string>{"1", "2", "3", "4", "7"}));
    EXPECT_EQ(names.back(), Numbered("p", 6));
    EXPECT_EQ(pictures.back(), "avatar_6");
    EXPECT_EQ(board.playerIconsList.back()->score->text, "694");
    // No rows at all: the player's own, from the stored best score.
    w.world.store().SetInt("Score2", 321);
    // Score2 belongs to level 2, the open level, and fills the single row named You.
    DeliverLeaderboard(2, {});
    ASSERT_EQ(board.playerIconsList.size(), 1u);
    EXPECT_EQ(board.playerIconsList[0]->playerName->text, "You");
    EXPECT_EQ(board.playerIconsList[0]->score->text, "321");
}

TEST(Leaderboard, RowsAreNumberedFromOneEveryTimeItShows) {
    PanelsWorld w;
    engine::GameObject& panel = w.world.CreateObject("Leadboard");
    auto& board = panel.AddComponent<LeadboardManager>();
    board.container = &w.world.CreateObject("Container", &panel);
    // The second round shows whether hiding cleared everything. If the numbering ran on, its first
    // row would say 6 and stand at x = 550.
    for (int shown = 0; shown < 2; ++shown) {
        panel.SetActive(true);
        for (int i = 0; i < 5; ++i) board.BoardData(Numbered("p", i), 100 - i, "");
        ASSERT_EQ(board.playerIconsList.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            LeadboardObject& row = *board.playerIconsList[static_cast<std::size_t>(i)];
            EXPECT_EQ(row.place->text, std::to_string(i + 1));
            // Rows lie side by side, 160 apart: the first at -250, the fifth at 390.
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
    // Hidden while it is put together, so that the later SetActive(true) is what fills in the
    // text.
    label.SetActive(false);
    engine::GameObject& slot = world.CreateObject("Slot", &label);
    // The text sits two levels below the label, so looking at direct children alone would not find
    // it.
    auto& text = world.CreateObject("Score", &slot).AddComponent<engine::Text>();
    label.AddComponent<Offlineleadboard>();
    label.SetActive(true);
    EXPECT_EQ(text.text, "1234");
    label.SetActive(false);
    // Hiding empties the text, so an old score cannot show up at the next opening.
    EXPECT_EQ(text.text, "");
}

}  // namespace
}  // namespace bloom
