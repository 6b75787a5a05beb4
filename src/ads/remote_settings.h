#pragma once
// The remote-settings client: asks its source at start and again every ten minutes and
// puts what is delivered into RemoteData. A delivery is a complete set: a value it lacks
// or cannot give goes back to its default. Bad input costs one log line, never the game.

#include <functional>
#include <memory>
#include <string>

#include "ads/remote_data.h"
#include "ads/settings_source.h"
#include "engine/engine.h"

namespace bloom {

class RemoteSettings final : public engine::Component {
  public:
    /// Between two fetches, in real seconds (the refresh goes on while the game is paused).
    static constexpr float kRefreshSeconds = 600;

    static thread_local RemoteSettings* Instance;

    /// Where problems go; the game's log unless set.
    std::function<void(const std::string&)> log;

    void SetSource(std::unique_ptr<SettingsSource> source);
    SettingsSource* source() const { return source_.get(); }
    /// Asks the source now.
    void Refresh();
    /// Fetches asked so far.
    int fetches() const { return fetches_; }

    /// Takes a delivered settings text.
    void Deliver(const std::string& text);

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    engine::Routine Refreshing();
    void Log(const std::string& line) const;

    std::unique_ptr<SettingsSource> source_ = std::make_unique<DefaultSettingsSource>();
    int fetches_ = 0;
};

}  // namespace bloom
