/*
 * Runs the wait for the next life on state held as statics in InitScript: Lifes, RestLifeTimer and
 * DateOfExit. Pausing and quitting stamp DateOfExit; enabling and resuming clear startTimer. The
 * next Update that finds a life missing then calls CheckPassedTime, which feeds the elapsed
 * seconds through TimeCount, the same method that takes the ordinary frame ticks. Start has to
 * fetch the refill period first, because both the credit and the countdown are measured against
 * it.
 */
#include "profile/lifes_add_counter.h"

#include <cmath>
#include <cstdio>

#include "engine/ui.h"
#include "profile/game_log.h"
#include "profile/init_script.h"

namespace bloom {

LIFESAddCounter::LIFESAddCounter() {
    // The pause state arrives as text. Anything but "true", an empty argument list included, is
    // handled as a resume.
    Bind("OnApplicationPause", [this](const std::vector<std::string>& args) {
        if (!args.empty() && args[0] == "true") {
            InitScript::DateOfExit = world().device().Now().ToIso();
        } else {
            startTimer = false;  // the next frame credits the time away
        }
    });
    Bind("OnApplicationQuit", [this] { InitScript::DateOfExit = world().device().Now().ToIso(); });
}

void LIFESAddCounter::Start() {
    if (!text) text = GetComponent<engine::Text>();
    // Without a profile the period keeps its default of 900 seconds.
    if (InitScript* p = InitScript::Instance) TotalTimeForRestLife = p->RefillPeriod();
}

void LIFESAddCounter::OnEnable() {
    startTimer = false;
}

// Negative, infinite and NaN input is shown as zero. Fractions are cut off: 3725.9 seconds give
// "01:02:05" with hours and "62:05" without, so the minutes may pass 59 in the short form.
std::string LIFESAddCounter::FormatTimeLeft(float seconds, bool withHours) {
    const float t = seconds > 0 && std::isfinite(seconds) ? seconds : 0;
    char buf[48];
    if (withHours) {
        const int h = static_cast<int>(std::floor(t / 3600));
        const int m = static_cast<int>(std::floor((t - 3600.0f * h) / 60));
        const int s = static_cast<int>(std::floor(t - 3600.0f * h - 60.0f * m));
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    } else {
        const int m = static_cast<int>(std::floor(t / 60));
        const int s = static_cast<int>(std::floor(t - 60.0f * m));
        std::snprintf(buf, sizeof buf, "%02d:%02d", m, s);
    }
    return buf;
}

void LIFESAddCounter::Update() {
    InitScript* profile = InitScript::Instance;
    if (!profile) return;
    // The order of the tests matters: CheckPassedTime changes lives and DateOfExit, so it must not
    // run while the countdown is running or the lives are full. If it refills everything it
    // returns false and startTimer stays off.
    if (!startTimer && InitScript::Lifes < profile->CapOfLife && CheckPassedTime())
        startTimer = true;
    if (startTimer) TimeCount(world().clock().unscaledDeltaTime);
    if (!text) return;
    if (InitScript::Lifes < profile->CapOfLife) {
        // The format follows the profile's hours setting rather than the time left, so the label
        // keeps its width as the last hour runs down.
        text->text =
            FormatTimeLeft(InitScript::RestLifeTimer, profile->TotalTimeForRestLifeHours > 0);
        text->SetEnabled(true);
    } else {
        text->text = "Full";
    }
}

bool LIFESAddCounter::CheckPassedTime() {
    InitScript* profile = InitScript::Instance;
    if (!profile) return false;
    const engine::LocalDateTime now = world().device().Now();
    static const std::string kZeroDate = engine::LocalDateTime{1, 1, 1, 0, 0, 0}.ToIso();
    // An empty exit date or the year-one date means no exit is known. Taking the present moment
    // instead makes the time away zero.
    if (InitScript::DateOfExit.empty() || InitScript::DateOfExit == kZeroDate)
        InitScript::DateOfExit = now.ToIso();
    const auto exit = engine::LocalDateTime::ParseIso(InitScript::DateOfExit);
    if (!exit) {
        GameLog::Write("profile: DateOfExit '" + InitScript::DateOfExit +
                       "' cannot be read; the time away counts from now");
        InitScript::DateOfExit = now.ToIso();
    }
    double passed = exit ? static_cast<double>(now.ToSeconds() - exit->ToSeconds()) : 0.0;
    // A clock set back gives neither lives nor a longer wait: the time away counts as none.
    if (passed < 0) {
        GameLog::Write("profile: the clock is " + std::to_string(static_cast<long long>(-passed)) +
                       " s before DateOfExit; no time away is credited");
        InitScript::DateOfExit = now.ToIso();
        passed = 0;
    }
    // The time away is counted now: a display that wakes again (the map refreshed) must
    // not credit it a second time.
    InitScript::DateOfExit = now.ToIso();
    const int missing = profile->CapOfLife - InitScript::Lifes;
    // With a cap of 5, 3 lives and a period of 900 seconds, two lives are missing, so more than
    // 1800 seconds away fills them all at once.
    if (passed > static_cast<double>(TotalTimeForRestLife) * missing) {
        profile->RestoreLifes();
        // Zero makes the next TimeCount begin with a whole period.
        InitScript::RestLifeTimer = 0;
        return false;
    }
    TimeCount(static_cast<float>(passed));
    return true;
}

void LIFESAddCounter::TimeCount(float tick) {
    InitScript* profile = InitScript::Instance;
    // A spent timer is refilled before the tick is taken off: with a period of 900, a timer at 0
    // and a tick of 60 leave 840.
    if (InitScript::RestLifeTimer <= 0) ResetTimer();
    InitScript::RestLifeTimer -= tick;
    // The life comes with up to one second still on the timer. Update writes the label after this,
    // so it passes from 00:01 to the new period.
    if (InitScript::RestLifeTimer <= 1 && profile && InitScript::Lifes < profile->CapOfLife) {
        profile->AddLife(1);
        ResetTimer();
    }
}

void LIFESAddCounter::ResetTimer() {
    InitScript::RestLifeTimer = TotalTimeForRestLife;
}

}  // namespace bloom
