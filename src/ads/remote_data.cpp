/*
 * Holds the ad settings in use and reads new ones from text. Both readers, SetRemoteValue for a
 * single value and ReadRemoteSettings for a JSON object, find the field to write through SwitchOf
 * and NumberOf, so a key means the same in both. They fill a RemoteValues and leave the live
 * settings alone; these change when a caller passes the set to Apply.
 */
#include "ads/remote_data.h"

#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

namespace bloom {

namespace {
// The defaults are the member initialisers of RemoteValues, so changing them there also changes
// the starting values below.
constexpr RemoteValues kDefaults{};

// Counters below 1 would mean "every 0th level"; a start level below 1 names no level.
constexpr int kLowestCount = 1;
}  // namespace

// These are thread-local: a set applied on one thread is not seen by another.
thread_local bool RemoteData::isAdsEnabled = kDefaults.isAdsEnabled;
thread_local bool RemoteData::isAds_WinEnabled = kDefaults.isAds_WinEnabled;
thread_local bool RemoteData::isAds_FailEnabled = kDefaults.isAds_FailEnabled;
thread_local int RemoteData::adsWinCounter = kDefaults.adsWinCounter;
thread_local int RemoteData::adsFailCounter = kDefaults.adsFailCounter;
thread_local int RemoteData::adsStartlevel = kDefaults.adsStartlevel;

RemoteValues RemoteData::Current() {
    // Filled by position, so the order must match the fields of RemoteValues.
    return {isAdsEnabled,  isAds_WinEnabled, isAds_FailEnabled,
            adsWinCounter, adsFailCounter,   adsStartlevel};
}

void RemoteData::Apply(const RemoteValues& v) {
    isAdsEnabled = v.isAdsEnabled;
    isAds_WinEnabled = v.isAds_WinEnabled;
    isAds_FailEnabled = v.isAds_FailEnabled;
    adsWinCounter = v.adsWinCounter;
    adsFailCounter = v.adsFailCounter;
    adsStartlevel = v.adsStartlevel;
}

namespace {

// The pointer leads into `v` and is valid only as long as `v` is. Null means the key is not a
// switch.
bool* SwitchOf(RemoteValues& v, std::string_view key) {
    if (key == RemoteData::Ad_Live) return &v.isAdsEnabled;
    if (key == RemoteData::Ad_Win_available) return &v.isAds_WinEnabled;
    if (key == RemoteData::Ad_Fail_available) return &v.isAds_FailEnabled;
    return nullptr;
}

int* NumberOf(RemoteValues& v, std::string_view key) {
    if (key == RemoteData::Ad_Win_Counter) return &v.adsWinCounter;
    if (key == RemoteData::Ad_fail_Counter) return &v.adsFailCounter;
    if (key == RemoteData::Ad_StartLevel) return &v.adsStartlevel;
    return nullptr;
}

// ReadRemoteSettings looks up only the keys listed here, and names bad values in this order. A new
// key needs an entry here and a case in SwitchOf or NumberOf.
const std::string* const kKeys[] = {&RemoteData::Ad_Live,           &RemoteData::Ad_Win_available,
                                    &RemoteData::Ad_Fail_available, &RemoteData::Ad_Win_Counter,
                                    &RemoteData::Ad_fail_Counter,   &RemoteData::Ad_StartLevel};

}  // namespace

bool IsRemoteSwitch(std::string_view key) {
    // A throwaway set: only whether a field is found matters.
    RemoteValues v;
    return SwitchOf(v, key) != nullptr;
}

bool IsRemoteKey(std::string_view key) {
    RemoteValues v;
    return SwitchOf(v, key) != nullptr || NumberOf(v, key) != nullptr;
}

bool SetRemoteValue(RemoteValues& values, std::string_view key, std::string_view text) {
    if (bool* flag = SwitchOf(values, key)) {
        if (text != "true" && text != "false") return false;
        *flag = text == "true";
        return true;
    }
    if (int* number = NumberOf(values, key)) {
        int n = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        // The whole text must be the number: "3x" stops early, "+3" and " 3" do not parse,
        // "99999999999" overflows an int, and "0" is below the lowest count.
        if (ec != std::errc() || end != text.data() + text.size() || n < kLowestCount) return false;
        *number = n;
        return true;
    }
    return false;
}

RemoteReading ReadRemoteSettings(std::string_view text) {
    RemoteReading r;
    // The false turns exceptions off; broken text comes back as a discarded value instead.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        r.problem = doc.is_discarded() ? "not JSON; using the defaults"
                                       : "not a JSON object; using the defaults";
        return r;
    }
    std::string unread;
    for (const std::string* key : kKeys) {
        const auto it = doc.find(*key);
        // A missing key is no problem to report; its default simply stays.
        if (it == doc.end()) continue;
        bool ok = false;
        // Types are strict: the string "true" is no switch here, and 2.0 is no whole number.
        if (bool* flag = SwitchOf(r.values, *key); flag && it->is_boolean()) {
            *flag = it->get<bool>();
            ok = true;
        } else if (int* number = NumberOf(r.values, *key); number && it->is_number_integer()) {
            const auto n = it->get<long long>();
            // Checked in the wider type, before the cast could cut the value down to something
            // plausible.
            ok = n >= kLowestCount && n <= std::numeric_limits<int>::max();
            if (ok) *number = static_cast<int>(n);
        }
        // For {"Ad_StartLevel": 0, "AdsLive": "yes"} this collects AdsLive = "yes", Ad_StartLevel
        // = 0, while both fields keep their defaults.
        if (!ok) unread += (unread.empty() ? "" : ", ") + *key + " = " + it->dump();
    }
    if (!unread.empty()) r.problem = "cannot use " + unread + "; the default stands for it";
    return r;
}

}  // namespace bloom
