/*
 * Plays the part of an ad provider with two load slots, one for interstitials and one for videos,
 * and timers read from the world's clock. A load only marks its slot and sets a due time; Poll()
 * later turns that into ready or failed and reports it through the base class. Showing uses up the
 * ready slot, builds the card on first use and records the start time, from which Poll() works out
 * the countdown, the progress and the end of a video. One showing state covers both kinds, so two
 * cards are never up together. Both ways a show ends, a tap on close or a video running out, go
 * through EndShow().
 */
#include "ads/stand_in_ad_network.h"

#include <cmath>

#include "rules/ui_parts.h"

namespace bloom {

using engine::Color;
using engine::GameObject;

namespace {

// The game's own features the interstitials promote, in turn.
struct Promotion {
    const char* headline;
    const char* body;
    // Sprite name, put into the card's "Picture" image by FillPromotion().
    const char* picture;
};
// FillPromotion() takes the length from the array itself, so a row added here joins the rotation
// without another change.
constexpr Promotion kPromotions[] = {
    {"Spin the prize wheel", "A daily ticket gives you a free spin for gems and boosts.",
     "icon_ticket"},
    {"Open the star chest", "Every fifteen levels a chest of prizes waits for your stars.",
     "chest"},
    {"Try the colour bomb", "One tap clears every piece of a colour from the board.",
     "boost_colorful_bomb"},
};

const Color kCardInk{0.42f, 0.24f, 0.1f, 1};

// Creates a text child of `parent`. It is no raycast target, so a label lying over a button does
// not take the button's taps.
engine::Text& Label(engine::World& w, GameObject& parent, const char* name, const char* text,
                    int size, engine::Vec2 box, engine::Vec2 at, Color color = kCardInk) {
    GameObject& obj = w.CreateObject(name, &parent);
    AddRect(obj, box, at);
    auto& t = obj.AddComponent<engine::Text>();
    t.text = text;
    t.fontSize = size;
    t.color = color;
    t.raycastTarget = false;
    return t;
}

engine::Image& Picture(engine::World& w, GameObject& parent, const char* name, const char* sprite,
                       engine::Vec2 size, engine::Vec2 at) {
    return *MakeImage(w, parent, name, sprite, size, at, /*keepAspect=*/false)
                .GetComponent<engine::Image>();
}

// A screen-filling layer that takes every touch, so nothing of the game below reacts.
GameObject& Cover(engine::World& w, GameObject& canvas, const char* name) {
    GameObject& root = w.CreateObject(name, &canvas);
    root.AddComponent<engine::RectTransform>().Stretch();
    GameObject& dim = w.CreateObject("Dim", &root);
    dim.AddComponent<engine::RectTransform>().Stretch();
    dim.AddComponent<engine::Image>().color = Color{0.03f, 0.05f, 0.08f, 0.92f};
    return root;
}

// The tag and the close buttons are placed by offsets from the card's centre: on a 900 x 1300 card
// the tag lands at (-340, 580). The tag follows `size`, but the close buttons have fixed
// positions, so a card of another size needs those changed by hand.
GameObject& Card(engine::World& w, GameObject& root, engine::Vec2 size) {
    GameObject& card = w.CreateObject("Card", &root);
    AddRect(card, size);
    card.AddComponent<engine::Image>().sprite = "panel";
    // Whose card this is: players must never take it for a part of the game.
    Label(w, card, "Tag", "Ad", 40, {120, 60}, {-size.x / 2 + 110, size.y / 2 - 70});
    return card;
}

}  // namespace

StandInAdNetwork::StandInAdNetwork(engine::World& world, StandInAdOptions options)
    : world_(world), options_(options) {}

StandInAdNetwork::~StandInAdNetwork() = default;

// Unscaled time, so loads and countdowns go on while the game is paused at time scale 0.
double StandInAdNetwork::Now() const {
    return world_.clock().unscaledTime;
}

// Both kinds of ad share the one counter, and it goes up before the test: with failEvery = 3 the
// third and sixth loads fail, whichever slots they are for. A call that is turned away because the
// slot is busy does not count.
void StandInAdNetwork::StartLoad(Slot& slot) {
    if (slot.state != Load::None) return;  // one load at a time; a loaded ad stays loaded
    ++loads_;
    slot.state = Load::Loading;
    slot.readyAt = Now() + options_.loadSeconds;
    slot.willFail = options_.failEvery > 0 && loads_ % options_.failEvery == 0;
}

void StandInAdNetwork::LoadInterstitial(const std::string&) {
    StartLoad(interstitial_);
}

void StandInAdNetwork::LoadRewarded(const std::string&) {
    StartLoad(video_);
}

// Without a ready ad, or with a card already up, this returns without any callback, so a caller
// must not count on InterstitialClosed() after every call. The slot is freed at once, which lets
// the next ad load while this one is on screen. The closing Poll() sets the countdown and hides
// the close button right away instead of a frame later.
void StandInAdNetwork::ShowInterstitial() {
    if (interstitial_.state != Load::Ready || showing_ != Showing::Nothing) return;
    interstitial_.state = Load::None;
    GameObject& canvas = Canvas();
    if (!interstitialCard_) interstitialCard_ = &BuildInterstitialCard(canvas);
    FillPromotion();
    showing_ = Showing::Interstitial;
    shownAt_ = Now();
    interstitialCard_->SetActive(true);
    Poll();
}

void StandInAdNetwork::ShowRewarded() {
    if (video_.state != Load::Ready || showing_ != Showing::Nothing) return;
    video_.state = Load::None;
    // The slot is already free at this point, so a load requested in answer to this report is
    // accepted.
    RewardedAvailability(false);
    GameObject& canvas = Canvas();
    if (!videoCard_) videoCard_ = &BuildVideoCard(canvas);
    showing_ = Showing::Video;
    shownAt_ = Now();
    videoCard_->SetActive(true);
    Poll();
}

void StandInAdNetwork::Poll() {
    const double now = Now();
    for (Slot* slot : {&interstitial_, &video_}) {
        if (slot->state != Load::Loading || now + engine::Clock::kEpsilon < slot->readyAt) continue;
        // Set before the report goes out: after a failure the slot is back at None, and a listener
        // may ask for a new load from inside the callback.
        slot->state = slot->willFail ? Load::None : Load::Ready;
        if (slot == &interstitial_) {
            InterstitialLoaded(!slot->willFail);
        } else {
            RewardedAvailability(!slot->willFail);
        }
    }

    const double shown = now - shownAt_;
    if (showing_ == Showing::Interstitial && interstitialCard_) {
        const double left = options_.closeAfterSeconds - shown;
        engine::Transform& card = *interstitialCard_->transform().Find("Card");
        // Shows whole seconds rounded up: 2.4 s left reads "3". The small amount taken off keeps a
        // rounding error just above 2 from reading "3" as well. The text empties when the close
        // button takes its place.
        if (auto* t = card.Find("Countdown"))
            t->gameObject().GetComponent<engine::Text>()->text =
                left > 0 ? std::to_string(static_cast<int>(std::ceil(left - 1e-6))) : "";
        if (auto* t = card.Find("Close"))
            t->gameObject().SetActive(left <= engine::Clock::kEpsilon);
    } else if (showing_ == Showing::Video && videoCard_) {
        engine::Transform& card = *videoCard_->transform().Find("Card");
        // Share of the video played: 2 s into a 5 s video fills 0.4 of the bar, while the caption
        // reads "Reward in 3".
        const float part = static_cast<float>(shown / options_.videoSeconds);
        if (auto* t = card.Find("Progress/Fill"))
            t->gameObject().GetComponent<engine::Image>()->fillAmount = part;
        if (auto* t = card.Find("Picture")) {
            // The "video": the picture breathes and turns while it plays.
            const float beat = 1 + 0.08f * std::sin(static_cast<float>(shown) * 6.0f);
            t->localScale = {beat, beat, 1};
            t->localRotation = static_cast<float>(std::sin(shown * 2.0) * 12.0);
        }
        const double left = options_.videoSeconds - shown;
        if (auto* t = card.Find("Caption"))
            t->gameObject().GetComponent<engine::Text>()->text =
                "Reward in " + std::to_string(static_cast<int>(std::ceil(std::max(0.0, left))));
        // Last in the branch because it hides the card and runs the listener's callback. It also
        // resets the showing state, so the next Poll() cannot pay the same video twice.
        if (left <= engine::Clock::kEpsilon) EndShow(true);
    }
}

// Public, so it can be called without the button and has to check the countdown itself, with the
// same tolerance as Poll(). A video can be closed at any moment, but then it ends as not completed
// and pays 0.
void StandInAdNetwork::CloseCard() {
    if (showing_ == Showing::Interstitial) {
        // The button shows only after the countdown; a tap before cannot close the card.
        if (Now() - shownAt_ + engine::Clock::kEpsilon < options_.closeAfterSeconds) return;
        EndShow(false);
    } else if (showing_ == Showing::Video) {
        EndShow(false);
    }
}

// The state is cleared and the card hidden before the callback, so a listener can show the next ad
// from inside it. With nothing on screen the call does nothing.
void StandInAdNetwork::EndShow(bool completed) {
    const Showing was = showing_;
    showing_ = Showing::Nothing;
    if (was == Showing::Interstitial) {
        if (interstitialCard_) interstitialCard_->SetActive(false);
        InterstitialClosed();
    } else if (was == Showing::Video) {
        if (videoCard_) videoCard_->SetActive(false);
        RewardedClosed(completed, completed ? options_.rewardAmount : 0);
    }
}

GameObject& StandInAdNetwork::Canvas() {
    if (canvas_) return *canvas_;
    GameObject& c = world_.CreateObject(kCanvasName);
    c.layer = engine::Layers::UI;
    c.AddComponent<engine::Canvas>().sortingOrder = kSortingOrder;
    c.AddComponent<engine::CanvasScaler>();
    c.AddComponent<engine::GraphicRaycaster>();
    canvas_ = &c;
    return c;
}

// Built once, hidden, and reused for later shows. Poll() and FillPromotion() find the children by
// these names, so a renamed child must be renamed there too; "Countdown" and "Close" share one
// spot and take turns.
GameObject& StandInAdNetwork::BuildInterstitialCard(GameObject& canvas) {
    engine::World& w = world_;
    GameObject& root = Cover(w, canvas, "Interstitial");
    GameObject& card = Card(w, root, {900, 1300});
    Picture(w, card, "Picture", "", {360, 360}, {0, 240});
    Label(w, card, "Headline", "", 68, {780, 120}, {0, -40});
    Label(w, card, "Body", "", 46, {740, 220}, {0, -220});
    Label(w, card, "Countdown", "", 56, {110, 110}, {360, 560});
    GameObject& close = w.CreateObject("Close", &card);
    AddRect(close, {110, 110}, {360, 560});
    close.AddComponent<engine::Image>().sprite = "icon_close";
    // The button belongs to the world and may outlast this object. Its listener holds only a weak
    // pointer to alive_, which expires with the network, so a late tap never reaches a dead
    // `this`.
    std::weak_ptr<char> alive = alive_;
    close.AddComponent<engine::Button>().AddListener([this, alive] {
        if (!alive.expired()) CloseCard();
    });
    close.SetActive(false);
    root.SetActive(false);
    return root;
}

void StandInAdNetwork::FillPromotion() {
    const Promotion& p = kPromotions[promotion_];
    // Wraps round: 0, 1, 2, then 0 again. It moves on only when a card is really shown.
    promotion_ = (promotion_ + 1) % static_cast<int>(std::size(kPromotions));
    engine::Transform& card = *interstitialCard_->transform().Find("Card");
    card.Find("Picture")->gameObject().GetComponent<engine::Image>()->sprite = p.picture;
    card.Find("Headline")->gameObject().GetComponent<engine::Text>()->text = p.headline;
    card.Find("Body")->gameObject().GetComponent<engine::Text>()->text = p.body;
}

GameObject& StandInAdNetwork::BuildVideoCard(GameObject& canvas) {
    engine::World& w = world_;
    GameObject& root = Cover(w, canvas, "Video");
    GameObject& card = Card(w, root, {900, 1100});
    Picture(w, card, "Picture", "icon_gem", {300, 300}, {0, 200});
    Label(w, card, "Headline", "Watch to the end for a reward", 54, {780, 110}, {0, -40});
    GameObject& bar = w.CreateObject("Progress", &card);
    AddRect(bar, {700, 60}, {0, -200});
    bar.AddComponent<engine::Image>().sprite = "bar_back";
    auto& fill = Picture(w, bar, "Fill", "bar_fill", {700, 60}, {});
    // The bar keeps its full 700 width and is revealed from fillAmount, which Poll() sets through
    // the path "Progress/Fill".
    fill.type = engine::Image::Type::Filled;
    fill.fillMethod = engine::Image::FillMethod::Horizontal;
    fill.fillAmount = 0;
    Label(w, card, "Caption", "", 44, {700, 80}, {0, -310});
    GameObject& close = w.CreateObject("Close", &card);
    AddRect(close, {110, 110}, {360, 460});
    close.AddComponent<engine::Image>().sprite = "icon_close";
    std::weak_ptr<char> alive = alive_;
    close.AddComponent<engine::Button>().AddListener([this, alive] {
        if (!alive.expired()) CloseCard();
    });
    root.SetActive(false);
    return root;
}

}  // namespace bloom
