#include "ads/settings_source.h"

#include <fstream>
#include <sstream>

namespace bloom {

namespace {
// A settings file holds six values; anything this big is not one.
constexpr std::streamsize kMaxSettingsBytes = 64 * 1024;
}  // namespace

void FileSettingsSource::Fetch(Delivery done) {
    std::ifstream in(path_, std::ios::binary);
    if (!in) {
        done(std::nullopt);
        return;
    }
    std::string text(static_cast<std::size_t>(kMaxSettingsBytes) + 1, '\0');
    in.read(text.data(), kMaxSettingsBytes + 1);
    const std::streamsize got = in.gcount();
    if (got > kMaxSettingsBytes || in.bad()) {
        done(std::nullopt);
        return;
    }
    text.resize(static_cast<std::size_t>(got));
    done(std::move(text));
}

}  // namespace bloom
