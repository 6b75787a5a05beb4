#pragma once
// The remote settings from bloomchain-server (GET /settings, its table remote_settings).
// The request runs on a thread of its own; the answer is handed over in Poll(), on the main
// thread, so the game never waits for it. No answer or a refusal delivers nothing and the
// values in use stay.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "ads/settings_source.h"

namespace bloom {

class ServiceSettingsSource : public SettingsSource {
  public:
    /// baseUrl: "http://host:port".
    explicit ServiceSettingsSource(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}
    ~ServiceSettingsSource() override;
    ServiceSettingsSource(const ServiceSettingsSource&) = delete;
    ServiceSettingsSource& operator=(const ServiceSettingsSource&) = delete;

    /// Asks the service; a fetch asked while one is under way is answered by that one.
    void Fetch(Delivery done) override;
    void Poll() override;
    std::string Name() const override { return baseUrl_ + "/settings"; }

  private:
    struct Answer {
        std::mutex mutex;
        bool arrived = false;
        std::optional<std::string> text;
    };
    std::string baseUrl_;
    std::shared_ptr<Answer> answer_;
    std::thread worker_;
    Delivery done_;
};

}  // namespace bloom
