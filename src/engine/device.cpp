/*
 * Converts calendar dates to and from a count of seconds since 0001-01-01 00:00:00, and to and
 * from ISO text. Both directions go through a day number, computed in years that start in March
 * and grouped into 400-year eras of 146097 days. Moving a date by seconds converts it to the
 * count, adds, and converts back, with the clamp in FromSeconds keeping the result inside the
 * calendar. Parsing checks each field itself, because the arithmetic does not reject impossible
 * dates.
 */
#include "engine/device.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {
// Days from 0001-01-01 for a civil date (Howard Hinnant's algorithm, shifted).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, so a leap day is the last day of
    // its year and shifts no later month.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;  // days since 1970-01-01
}
constexpr int64_t kEpochOffsetDays = 719162;  // 0001-01-01 to 1970-01-01

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
}  // namespace

int LocalDateTime::DayOfYear() const {
    // The epoch cancels out in the difference; 1 March 2024 gives 60 + 1 = 61.
    return static_cast<int>(DaysFromCivil(year, month, day) - DaysFromCivil(year, 1, 1)) + 1;
}

int64_t LocalDateTime::ToSeconds() const {
    int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                   kEpochOffsetDays;
    return days * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}

LocalDateTime LocalDateTime::FromSeconds(int64_t seconds) {
    seconds = std::clamp<int64_t>(seconds, 0, kLastSecond);
    int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    int64_t rest = seconds - days * 86400;
    // Rebases to the March-based year 0, a net shift of 306 days: second 0 gives z = 306, then mp
    // = 10, d = 1, m = 1, and the year carries to 1.
    int64_t z = days - kEpochOffsetDays + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days first so that 365 divides evenly; the era's last day, 146096, gives
    // 145999 / 365 = 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    LocalDateTime t;
    t.year = static_cast<int>(y + (m <= 2));
    t.month = static_cast<int>(m);
    t.day = static_cast<int>(d);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

LocalDateTime LocalDateTime::AddSeconds(int64_t s) const {
    // Both within the calendar's span first, so that the sum cannot overflow.
    const int64_t from = std::clamp<int64_t>(ToSeconds(), 0, kLastSecond);
    // A move longer than the whole calendar ends at its edge anyway, so clamping `s` loses
    // nothing.
    return FromSeconds(from + std::clamp<int64_t>(s, -kLastSecond, kLastSecond));
}

std::string LocalDateTime::ToIso() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buf;
}

std::optional<LocalDateTime> LocalDateTime::ParseIso(const std::string& text) {
    LocalDateTime t;
    char sep = 0;
    int consumed = 0;
    // %n stores the characters read but does not add to the returned count, hence 7 for eight
    // outputs.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &sep,
                    &t.hour, &t.minute, &t.second, &consumed) != 7)
        return std::nullopt;
    // Rejects text left over after the seconds.
    if (static_cast<size_t>(consumed) != text.size() || (sep != 'T' && sep != ' '))
        return std::nullopt;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1) return std::nullopt;
    int dim = kDays[t.month - 1] + (t.month == 2 && IsLeap(t.year) ? 1 : 0);
    // %2d also accepts a sign, so negative values can reach this check.
    if (t.day > dim || t.hour > 23 || t.minute > 59 || t.second > 59 || t.hour < 0 ||
        t.minute < 0 || t.second < 0)
        return std::nullopt;
    return t;
}

}  // namespace engine
