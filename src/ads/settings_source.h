#pragma once
// Where the remote settings come from. A source is asked for the current settings text
// (a JSON object under the six keys); it answers at once or later, always on the main
// thread: a source that waits on the network answers from Poll(), which the client calls
// every frame. Pointing the game at another provider is one more small subclass.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace bloom {

class SettingsSource {
  public:
    /// The settings text, or nothing when the source could not be reached or read.
    using Delivery = std::function<void(std::optional<std::string> text)>;

    virtual ~SettingsSource() = default;
    virtual void Fetch(Delivery done) = 0;
    /// Delivers answers that have arrived since the last call (main thread).
    virtual void Poll() {}
    /// What the log calls this source ("defaults", a file name).
    virtual std::string Name() const = 0;
};

/// No service at all: nothing is ever delivered and the defaults hold.
class DefaultSettingsSource : public SettingsSource {
  public:
    void Fetch(Delivery) override {}
    std::string Name() const override { return "defaults"; }
};

/// A local JSON file, read again at every fetch so that edits show at the next refresh.
class FileSettingsSource : public SettingsSource {
  public:
    explicit FileSettingsSource(std::string path) : path_(std::move(path)) {}
    void Fetch(Delivery done) override;
    std::string Name() const override { return path_; }

  private:
    std::string path_;
};

}  // namespace bloom
