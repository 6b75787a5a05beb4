// The picture card: which page a level's first visit shows, and paging with Next and Back,
// which stops at the first and the last page.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui.h"
#include "frontend/tutorial_card.h"
#include "session/session.h"

namespace bloom {
namespace {

constexpr const char* kPlain = BLOOM_SOURCE_DIR "/tests/scenarios/levels/plain.txt";

struct CardView {
    bool shown = false;
    std::string picture;
    std::string text;
};

CardView Card(engine::World& world) {
    CardView view;
    engine::GameObject* popup = world.FindIncludingInactive("CanvasGlobal/Tutorial");
    if (!popup) return view;
    view.shown = popup->activeSelf();
    if (const auto* card = popup->GetComponentInChildren<Tutorial>(true)) {
        view.picture = card->image ? card->image->sprite : "";
        view.text = card->caption ? card->caption->text : "";
    }
    return view;
}

TEST(PictureCard, TheFirstVisitOfALevelWithANewBoardElementShowsItsPage) {
    struct Case {
        int level;
        const char* key;  // stored as shown; empty: no card on this level
        const char* picture;
        const char* words;  // part of the page's text
    };
    const Case cases[] = {
        {11, "tutorial_ingrediants", "card_ingredient", "ingredient"},
        {16, "tutorial_spikes", "card_boulder", "boulder"},
        {19, "tutorial_iceblock", "card_cage", "cage"},
        {26, "tutorial_pumpkins", "card_bomb", "bomb"},
        {15, "", "", ""},
        {1, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Session session;
        session.EnterLevel(kPlain, c.level);
        const CardView view = Card(session.world());
        const bool expected = *c.key != '\0';
        EXPECT_EQ(view.shown, expected);
        if (!expected) continue;
        EXPECT_EQ(session.store().GetInt(c.key), 1);
        EXPECT_EQ(view.picture, c.picture);
        EXPECT_NE(view.text.find(c.words), std::string::npos) << view.text;
    }
}

TEST(PictureCard, NextAndBackPageWithinTheCards) {
    Session session;
    session.EnterLevel(kPlain, 16);
    engine::GameObject* popup = session.world().FindIncludingInactive("CanvasGlobal/Tutorial");
    ASSERT_NE(popup, nullptr);
    auto* card = popup->GetComponentInChildren<Tutorial>(true);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->sprites.size(), 5u);
    ASSERT_EQ(card->i, 2);  // the boulder page
    struct Step {
        const char* press;
        int page;
    };
    // To the last page and past it, then back to the first and past it.
    const Step steps[] = {{"Next", 3}, {"Next", 4}, {"Next", 4}, {"Back", 3}, {"Back", 2},
                          {"Back", 1}, {"Back", 0}, {"Back", 0}, {"Next", 1}};
    for (const Step& s : steps) {
        session.Click(std::string("CanvasGlobal/Tutorial/Image/") + s.press);
        SCOPED_TRACE(std::string(s.press) + " to page " + std::to_string(s.page));
        EXPECT_EQ(card->i, s.page);
        const CardView view = Card(session.world());
        EXPECT_TRUE(view.shown);
        EXPECT_EQ(view.picture, card->sprites[static_cast<std::size_t>(s.page)]);
        EXPECT_EQ(view.text, card->captions[static_cast<std::size_t>(s.page)]);
    }
    // Every page has its own picture and text.
    for (std::size_t a = 0; a < card->sprites.size(); ++a)
        for (std::size_t b = a + 1; b < card->sprites.size(); ++b) {
            EXPECT_NE(card->sprites[a], card->sprites[b]);
            EXPECT_NE(card->captions[a], card->captions[b]);
        }
}

// A card without pages (as a card built with no pictures) neither moves nor shows a page.
// Over the level the card is the only thing the pointer reaches: the level's own buttons
// beside it (the boost row, the pause button) are under its dimmed layer, its own buttons
// still take presses.
TEST(PictureCard, ItsDimmedLayerTakesThePointerBesideTheCard) {
    Session session;
    session.EnterLevel(kPlain, 16);
    engine::World& world = session.world();
    engine::EventSystem* events = engine::EventSystem::current(world);
    ASSERT_NE(events, nullptr);
    engine::GameObject* card = world.FindIncludingInactive("CanvasGlobal/Tutorial");
    ASSERT_TRUE(card && card->activeSelf());
    auto under = [&](const char* path) -> engine::GameObject* {
        engine::GameObject* target = world.FindIncludingInactive(path);
        EXPECT_NE(target, nullptr) << path;
        if (!target) return nullptr;
        engine::Graphic* hit = events->Raycast(engine::ScreenRectOf(*target).center());
        return hit ? &hit->gameObject() : nullptr;
    };
    auto onCard = [&](engine::GameObject* hit) {
        for (engine::GameObject* o = hit; o; o = o->parent())
            if (o == card) return true;
        return false;
    };
    for (const char* path : {"Level/Canvas/Boosts/ExtraMoves", "Level/Canvas/Boosts/Energy",
                             "Level/Canvas/TopPanel/Pause"}) {
        SCOPED_TRACE(path);
        engine::GameObject* hit = under(path);
        EXPECT_TRUE(onCard(hit)) << (hit ? hit->name : "nothing");
    }
    engine::GameObject* ok = under("CanvasGlobal/Tutorial/Image/Ok");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->GetComponentInParent<engine::Button>() ==
                world.FindIncludingInactive("CanvasGlobal/Tutorial/Image/Ok")
                    ->GetComponent<engine::Button>());
}

TEST(PictureCard, WithoutPagesPagingDoesNothing) {
    engine::World world;
    engine::GameObject& card = world.CreateObject("Card");
    auto& image = card.AddComponent<engine::Image>();
    image.sprite = "card_cage";
    auto& pages = card.AddComponent<Tutorial>();
    pages.image = &image;
    pages.Next();
    pages.Back();
    EXPECT_EQ(pages.i, 0);
    EXPECT_EQ(image.sprite, "card_cage");
    // A picture that is no page shows as it is, and the page stays.
    pages.sprites = {"card_chain", "card_bomb"};
    pages.ShowPicture("card_cage");
    EXPECT_EQ(image.sprite, "card_cage");
    EXPECT_EQ(pages.i, 0);
    pages.ShowPicture("card_bomb");
    EXPECT_EQ(pages.i, 1);
    EXPECT_EQ(pages.PictureFor("tutorial_unknown"), "");
}

}  // namespace
}  // namespace bloom
