// Time from outside: what a scenario says about time (wait, clock, restart) and the dates
// the clock reaches. Each input either fails the run with an error line naming its line,
// or runs in bounded game time with the clock held within years 1 to 9999.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "engine/device.h"
#include "support/temp_dir.h"

namespace bloom {
namespace {

struct TimeInput {
    const char* name;
    const char* line;   // the scenario's second line, after `start`
    const char* error;  // part of the error line for that line, or null for a run that ends
    const char* now;    // for a run that ends: the device clock after it
};

void PrintTo(const TimeInput& t, std::ostream* os) {
    *os << t.name;
}

const TimeInput kTimeInputs[] = {
    {"WaitInfinite", "wait inf", "bad time 'inf'", nullptr},
    {"WaitInfinity", "wait +infinity", "bad time '+infinity'", nullptr},
    {"WaitNotANumber", "wait nan", "bad time 'nan'", nullptr},
    {"WaitNegative", "wait -1", "bad time '-1'", nullptr},
    {"WaitHuge", "wait 1e300", "at most 600 s of game time", nullptr},
    {"WaitOverflowing", "wait 1e999", "bad time '1e999'", nullptr},
    {"WaitJustOverTheCap", "wait 600.5", "at most 600 s", nullptr},
    {"WaitAtTheCap", "wait 600", nullptr, "2026-01-01T12:00:00"},
    {"ClockInfinite", "clock +inf", "bad time '+inf'", nullptr},
    {"ClockNotANumber", "clock +nan", "bad time '+nan'", nullptr},
    {"ClockNegative", "clock -5", "bad time '-5'", nullptr},
    {"ClockBackwardsSigned", "clock +-5", "bad time '+-5'", nullptr},
    {"ClockPastInt64", "clock +9223372036854775808", "bad time", nullptr},
    {"ClockInt64Max", "clock +9223372036854775807", "the calendar runs from year 1 to 9999",
     nullptr},
    {"ClockOneSecondPastTheCalendar", "clock +315537897600", "at most 315537897599 s", nullptr},
    {"ClockTheWholeCalendar", "clock +315537897599", nullptr, "9999-12-31T23:59:59"},
    {"ClockEndOfYear9999", "clock =9999-12-31T23:59:59", nullptr, "9999-12-31T23:59:59"},
    {"ClockPastTheEndOfYear9999", "clock =9999-12-31T23:59:59\nclock +1", nullptr,
     "9999-12-31T23:59:59"},
    {"ClockTenThousand", "clock =10000-01-01T00:00:00", "bad date and time", nullptr},
    {"ClockYearZero", "clock =0000-12-31T23:59:59", "bad date and time", nullptr},
    {"ClockSecond60", "clock =2026-01-01T00:00:60", "bad date and time", nullptr},
    {"ClockFebruary29", "clock =2027-02-29T00:00:00", "bad date and time", nullptr},
    {"RestartInfinite", "restart +inf", "bad time '+inf'", nullptr},
    {"RestartNegative", "restart -1", "bad time '-1'", nullptr},
    {"RestartHuge", "restart +99999999999999999999", "bad time", nullptr},
    {"RestartPastTheEndOfYear9999", "clock =9999-12-31T23:00:00\nrestart +7200", nullptr,
     "9999-12-31T23:59:59"},
};

class TimeInputTest : public testing_support::TempDirTest,
                      public testing::WithParamInterface<TimeInput> {};

TEST_P(TimeInputTest, IsRefusedOnItsLineOrRunsBounded) {
    const TimeInput& t = GetParam();
    std::string text = std::string("start\n") + t.line + "\n";
    if (t.now != nullptr) text += std::string("require device:now == \"") + t.now + "\"\n";
    const std::string scenario = Write("time.scn", text);
    std::ostringstream out, err;
    const int code = cli::Main({"run", scenario}, out, err);
    if (t.error != nullptr) {
        EXPECT_EQ(code, 1) << out.str();
        EXPECT_EQ(err.str().rfind(scenario + ":2: error: ", 0), 0u) << err.str();
        EXPECT_NE(err.str().find(t.error), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find('\n'), err.str().size() - 1) << "one error line";
    } else {
        EXPECT_EQ(code, 0) << err.str();
        EXPECT_NE(out.str().find(": ok: "), std::string::npos) << out.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, TimeInputTest, testing::ValuesIn(kTimeInputs),
                         [](const auto& param) { return std::string(param.param.name); });

// Every date the calendar can hold is written with four digits of year and reads back; moving
// past either end stops there, however far it goes.
TEST(CalendarTest, EveryDateStaysWithinYears1To9999AndReadsBack) {
    using engine::LocalDateTime;
    const LocalDateTime last = LocalDateTime::Last();
    const LocalDateTime first = LocalDateTime::First();
    EXPECT_EQ(last.ToSeconds(), LocalDateTime::kLastSecond);
    EXPECT_EQ(first.ToSeconds(), 0);
    EXPECT_EQ(LocalDateTime::ParseIso(last.ToIso()), last);
    EXPECT_EQ(LocalDateTime::ParseIso(first.ToIso()), first);

    const int64_t steps[] = {1, 86400, LocalDateTime::kLastSecond, INT64_MAX};
    for (const int64_t s : steps) {
        EXPECT_EQ(last.AddSeconds(s), last) << s;
        EXPECT_EQ(first.AddSeconds(-s), first) << s;
    }
    EXPECT_EQ(first.AddSeconds(INT64_MAX), last);
    EXPECT_EQ(last.AddSeconds(INT64_MIN), first);
    EXPECT_EQ(LocalDateTime::FromSeconds(INT64_MAX), last);
    EXPECT_EQ(LocalDateTime::FromSeconds(-1), first);
    EXPECT_EQ((LocalDateTime{9999, 12, 31, 23, 59, 58}.AddSeconds(1)), last);
    EXPECT_EQ((LocalDateTime{12000, 6, 1, 0, 0, 0}.Clamped()), last);
    EXPECT_EQ((LocalDateTime{-5, 6, 1, 0, 0, 0}.Clamped()), first);
    EXPECT_EQ((LocalDateTime{2024, 2, 28, 23, 59, 59}.AddSeconds(1)),
              (LocalDateTime{2024, 2, 29, 0, 0, 0}));
    EXPECT_EQ(last.Ticks(), 3'155'378'975'990'000'000);
}

}  // namespace
}  // namespace bloom
