/*
 * Keeps one text label up to date, choosing its figure by the name of the object it sits on.
 * Update turns the name into a kind once, then each frame compares the numbers behind that kind
 * with those last shown and builds a new string only when they differ. Profile and store figures
 * work without a level, while the others need LevelManager::THIS. Goal labels also tell the parent
 * TargetGUI when their goal is met, and the limit label plays the low-limit warnings. Awake must
 * have found the text and the parent before Update can use them.
 */
#include "rules/counter.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>

#include "engine/ui.h"
#include "level/level_manager.h"
#include "profile/init_script.h"
#include "rules/target_gui.h"

namespace bloom {

namespace {

constexpr int kMovesAlert = 5;
constexpr int kTimeAlert = 30;
constexpr float kTimeAlertEvery = 30;

std::string Ratio(int done, int total) {
    return std::to_string(done) + "/" + std::to_string(total);
}

// The search goes on after the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty: it would match at each position and the loop
// would not end.
std::string ReplaceAll(std::string s, const std::string& what, const std::string& with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

}  // namespace

// 125 seconds give 2 minutes and 5 left over, shown as "02:05". The width is a minimum, so 6000
// seconds become "100:00".
std::string Counter_::FormatTime(int seconds) {
    const int minutes = static_cast<int>(std::floor(seconds / 60.0));
    const int rest = seconds - minutes * 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", minutes, rest);
    return buf;
}

std::string Counter_::TargetDescription(const LevelManager& lm) {
    const auto text = [&](size_t i) {
        // A level with too few texts gets an empty description instead of a read past the end.
        return i < lm.targetDiscriptions.size() ? lm.targetDiscriptions[i] : std::string();
    };
    switch (lm.target) {
        case Target::BLOCKS:
            return text(1);
        case Target::COLLECT:
            return text(2);
        case Target::ITEMS:
            return text(3);
        case Target::CAGES:
            return text(4);
        case Target::BOMBS:
            return text(5);
        case Target::SCORE:
            // The score goal has no fixed text of its own; it leaves the switch and is built from
            // the star count below.
            break;
    }
    const int stars = static_cast<int>(lm.starsTargetCount);
    if (stars < 2) return "Get 1 Pumpkin";
    // With a star score of 5000 and 2 stars, a text such as "Reach %n for %s stars" becomes "Reach
    // 5000 for 2 stars".
    std::string s = ReplaceAll(text(6), "%n", std::to_string(lm.GetScoresOfTargetStars()));
    return ReplaceAll(s, "%s", std::to_string(stars));
}

// Either may stay null: a label can have no Text on its object, and a parent without a TargetGUI
// is simply not told about a finished goal.
void Counter_::Awake() {
    txt = GetComponent<engine::Text>();
    if (engine::GameObject* parent = gameObject().parent())
        parentGUI = parent->GetComponent<TargetGUI>();
}

void Counter_::OnEnable() {
    lastTime = 0;
    // Lets the low-moves sound play again for a label that is shown anew.
    alert = false;
}

void Counter_::SetText(const std::string& s) {
    if (txt) txt->text = s;
}

// Unlike SetText, this uses txt without a check, so call it only after NeedsText has returned
// true, as Update does.
void Counter_::ShowFigures(std::string s) {
    figures_.Show(*txt, std::move(s));
}

// Moves and time warn in different ways: moves once per drop to the threshold, time again and
// again while little is left.
void Counter_::LimitWarnings(LevelManager& lm) {
    engine::World& w = world();
    if (lm.limitType == LIMIT::MOVES) {
        // Going from 6 moves to 5 plays the sound, and 4 stays silent because alert is set. Five
        // extra moves then give 9, which clears alert, so the next drop to 5 is heard again.
        if (lm.Limit <= kMovesAlert && !alert) {
            w.audio().PlayOneShot("alert");
            alert = true;
        } else if (lm.Limit > kMovesAlert) {
            alert = false;
        }
        return;
    }
    const float now = static_cast<float>(w.clock().time);
    // Sounds only in play and at most once per interval: after a warning at clock time 100, the
    // next comes when the clock has passed 130.
    if (lm.Limit <= kTimeAlert && lm.gameStatus() == GameState::Playing &&
        now > lastTime + kTimeAlertEvery) {
        lastTime = now;
        w.audio().PlayOneShot("timeOut");
    }
}

namespace {

// What a label shows, by its object's name.
enum class Shows {
    // Given to a name that is not in the table; such a label keeps whatever text it has.
    Nothing,
    Gems,
    Tickets,
    TicketsNotify,
    SpinNotify,
    Lifes,
    Level,
    BestScore,
    // The level's figures from here on: they need the level controller.
    Score,
    TargetScore,
    Limit,
    TargetDescription1,
    CountIngr,
    CountIngrForMenu,
    TargetBlocks,
    TargetCages,
    TargetBombs,
    CountStar,
    LabelKeepPlay,
    LabelKeepPlayAds,
};

// The match is exact, including case. A new kind of label needs an entry here and a case in
// Update; if it needs no level controller, its case belongs in the first switch.
Shows ShowsFor(std::string_view name) {
    static constexpr std::pair<std::string_view, Shows> kNames[] = {
        {"Gems", Shows::Gems},
        {"Tickets", Shows::Tickets},
        {"TicketsNotify", Shows::TicketsNotify},
        {"SpinNotify", Shows::SpinNotify},
        {"Lifes", Shows::Lifes},
        {"Level", Shows::Level},
        {"BestScore", Shows::BestScore},
        {"Score", Shows::Score},
        {"TargetScore", Shows::TargetScore},
        {"Limit", Shows::Limit},
        {"TargetDescription1", Shows::TargetDescription1},
        {"CountIngr", Shows::CountIngr},
        {"CountIngrForMenu", Shows::CountIngrForMenu},
        {"TargetBlocks", Shows::TargetBlocks},
        {"TargetCages", Shows::TargetCages},
        {"TargetBombs", Shows::TargetBombs},
        {"CountStar", Shows::CountStar},
        {"LabelKeepPlay", Shows::LabelKeepPlay},
        {"LabelKeepPlayAds", Shows::LabelKeepPlayAds},
    };
    for (const auto& [n, shows] : kNames)
        if (n == name) return shows;
    return Shows::Nothing;
}

}  // namespace

void Counter_::Update() {
    // Shown every frame: the name is read into what it shows once (again if it changes).
    const std::string& n = name();
    if (n != shownFor_) {
        shownFor_ = n;
        shows_ = static_cast<int>(ShowsFor(n));
        // The numbers alone do not tell two kinds apart: a label going from Gems 3 to Level 3
        // would otherwise seem up to date and keep "3" instead of "Level 3".
        figures_.Forget();
    }
    const Shows shows = static_cast<Shows>(shows_);
    engine::Store& store = world().store();
    switch (shows) {
        case Shows::Gems:
            if (NeedsText(InitScript::Gems)) ShowFigures(std::to_string(InitScript::Gems));
            return;
        case Shows::Tickets:
            if (NeedsText(InitScript::Tickets)) ShowFigures(std::to_string(InitScript::Tickets));
            return;
        case Shows::TicketsNotify:
            // With no tickets the text is emptied, so the notice shows no zero.
            if (NeedsText(InitScript::Tickets))
                ShowFigures(InitScript::Tickets >= 1 ? std::to_string(InitScript::Tickets) : "");
            return;
        // Switches the picture on this object and writes no text.
        case Shows::SpinNotify:
            if (auto* image = GetComponent<engine::Image>()) {
                if (InitScript::Tickets > 0) image->SetEnabled(true);
                if (InitScript::Tickets < 1) image->SetEnabled(false);
            }
            return;
        case Shows::Lifes:
            // Without a profile the label keeps its last text.
            if (InitScript::Instance) {
                const int lifes = InitScript::Instance->GetLife();
                if (NeedsText(lifes)) ShowFigures(std::to_string(lifes));
            }
            return;
        case Shows::Level: {
            const int level = store.GetInt(keys::kOpenLevel);
            if (NeedsText(level)) ShowFigures("Level " + std::to_string(level));
            return;
        }
        case Shows::BestScore: {
            const int level = store.GetInt(keys::kOpenLevel);
            // The score is looked up for the open level, so this label changes to another record
            // when that level advances.
            const int best = store.GetInt(keys::LevelScoreKey(level));
            if (NeedsText(best)) ShowFigures(std::to_string(best));
            return;
        }
        // Level figures and unknown names go on to the second switch.
        default:
            break;
    }

    LevelManager* lm = LevelManager::THIS;
    // Outside a level these labels keep the text they had.
    if (!lm) return;
    const bool timed = lm->limitType == LIMIT::TIME;
    // Called again each frame while the goal stays met, so TargetGUI::Done has to bear repeated
    // calls.
    auto done = [this] {
        if (parentGUI) parentGUI->Done();
    };
    switch (shows) {
        case Shows::Score:
            if (NeedsText(LevelManager::Score)) ShowFigures(std::to_string(LevelManager::Score));
            break;
        case Shows::TargetScore: {
            // A score goal shows the score needed for the wanted stars; other goals show the first
            // star's score.
            const int goal = lm->target == Target::SCORE ? lm->GetScoresOfTargetStars() : lm->star1;
            if (NeedsText(goal)) ShowFigures("Target Score :" + std::to_string(goal));
            break;
        }
        case Shows::Limit:
            // The limit kind is compared along with the number, since the same 45 reads "45" for
            // moves and "00:45" for time.
            if (NeedsText(lm->Limit, timed ? 1 : 0))
                ShowFigures(timed ? FormatTime(lm->Limit) : std::to_string(lm->Limit));
            // Runs even when the text is unchanged, because the time warning also depends on the
            // clock.
            LimitWarnings(*lm);
            break;
        case Shows::TargetDescription1:
            // Set each frame without a comparison, as this text is not tied to a single number.
            SetText(TargetDescription(*lm));
            break;
        case Shows::CountIngr: {
            // count is what remains to be collected, so a total of 10 with 3 left shows "7/10". An
            // ingrTrackNumber outside the list leaves it at 0, which counts as finished.
            int count = 0;
            if (ingrTrackNumber >= 0 &&
                static_cast<size_t>(ingrTrackNumber) < lm->ingrTarget.size())
                count = lm->ingrTarget[static_cast<size_t>(ingrTrackNumber)].count;
            if (NeedsText(totalCount - count, totalCount))
                ShowFigures(Ratio(totalCount - count, totalCount));
            if (count == 0) done();
            break;
        }
        case Shows::CountIngrForMenu:
            // The menu shows the whole amount wanted, not the progress.
            if (NeedsText(totalCount)) ShowFigures(std::to_string(totalCount));
            break;
        case Shows::TargetBlocks:
            // targetBlocks counts down: a total of 20 with 5 left shows "15/20", and the goal is
            // met at 0. Cages work the same way.
            if (NeedsText(totalCount - lm->targetBlocks, totalCount))
                ShowFigures(Ratio(totalCount - lm->targetBlocks, totalCount));
            if (lm->targetBlocks == 0) done();
            break;
        case Shows::TargetCages:
            if (NeedsText(totalCount - lm->TargetCages, totalCount))
                ShowFigures(Ratio(totalCount - lm->TargetCages, totalCount));
            if (lm->TargetCages == 0) done();
            break;
        case Shows::TargetBombs:
            // TargetBombs counts up instead, so it is shown as it is, and reaching or passing the
            // total meets the goal.
            if (NeedsText(lm->TargetBombs, totalCount))
                ShowFigures(Ratio(lm->TargetBombs, totalCount));
            if (lm->TargetBombs >= totalCount) done();
            break;
        case Shows::CountStar: {
            const int wanted = static_cast<int>(lm->starsTargetCount);
            if (NeedsText(lm->stars, wanted)) ShowFigures(Ratio(lm->stars, wanted));
            if (lm->stars == wanted) done();
            break;
        }
        case Shows::LabelKeepPlay:
            // The second value marks the limit kind, so that equal amounts of seconds and moves
            // still rewrite the unit after the number.
            if (NeedsText(timed ? lm->ExtraFailedSecs : lm->ExtraFailedMoves, timed ? 1 : 0))
                ShowFigures(timed ? "+" + std::to_string(lm->ExtraFailedSecs) + " Sec"
                                  : "+" + std::to_string(lm->ExtraFailedMoves) + " moves");
            break;
        case Shows::LabelKeepPlayAds:
            if (NeedsText(timed ? lm->ExtraFailedSecs : lm->ExtraFailedMoves, timed ? 1 : 0))
                ShowFigures(timed ? "Free +" + std::to_string(lm->ExtraFailedSecs) + " Sec"
                                  : "Free +" + std::to_string(lm->ExtraFailedMoves) + " Moves");
            break;
        default:
            break;
    }
}

}  // namespace bloom
