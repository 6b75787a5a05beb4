/*
 * Drives the fetching of settings: a coroutine asks the source at intervals, Update polls it each
 * frame, and the answer arrives in a callback that ends in Deliver. No answer leaves the values
 * alone, whereas an unreadable one puts the defaults in force.
 */
#include "ads/remote_settings.h"

#include "profile/game_log.h"

namespace bloom {

thread_local RemoteSettings* RemoteSettings::Instance = nullptr;

void RemoteSettings::Awake() {
    Instance = this;
}

void RemoteSettings::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void RemoteSettings::SetSource(std::unique_ptr<SettingsSource> source) {
    // Null selects the default source, so source_ can be used elsewhere without a check.
    source_ = source ? std::move(source) : std::make_unique<DefaultSettingsSource>();
}

void RemoteSettings::Start() {
    StartCoroutine(Refreshing(), "Refreshing");
}

engine::Routine RemoteSettings::Refreshing() {
    for (;;) {
        Refresh();
        co_await engine::RealSeconds(kRefreshSeconds);
    }
}

void RemoteSettings::Update() {
    source_->Poll();
}

void RemoteSettings::Refresh() {
    ++fetches_;
    // The answer may come after this component is gone; the Ref then tests false and the answer is
    // dropped.
    engine::Ref<RemoteSettings> self(this);
    source_->Fetch([self, name = source_->Name()](std::optional<std::string> text) {
        if (!self) return;
        if (!text) {
            // Unreachable: what is in use stays in use.
            self->Log("remote settings: cannot read " + name + "; keeping the values in use");
            return;
        }
        self->Deliver(*text);
    });
}

void RemoteSettings::Deliver(const std::string& text) {
    const RemoteReading reading = ReadRemoteSettings(text);
    if (!reading.problem.empty())
        Log("remote settings: " + source_->Name() + ": " + reading.problem);
    // Applied even when there was a problem, since the reading is a full set with defaults in the
    // gaps.
    RemoteData::Apply(reading.values);
}

void RemoteSettings::Log(const std::string& line) const {
    if (log) {
        log(line);
    } else {
        GameLog::Write(line);
    }
}

}  // namespace bloom
