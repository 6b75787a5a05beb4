#include "online/service_settings_source.h"

#include <httplib.h>

namespace bloom {

namespace {
// Six values; an answer this big is not theirs.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;
}  // namespace

ServiceSettingsSource::~ServiceSettingsSource() {
    if (worker_.joinable()) worker_.join();
}

void ServiceSettingsSource::Fetch(Delivery done) {
    done_ = std::move(done);
    if (answer_) return;
    answer_ = std::make_shared<Answer>();
    worker_ = std::thread([url = baseUrl_, answer = answer_] {
        httplib::Client http(url);
        http.set_connection_timeout(2, 0);
        http.set_read_timeout(5, 0);
        std::optional<std::string> text;
        if (httplib::Result res = http.Get("/settings");
            res && res->status == 200 && res->body.size() <= kMaxSettingsBytes)
            text = res->body;
        std::lock_guard lock(answer->mutex);
        answer->text = std::move(text);
        answer->arrived = true;
    });
}

void ServiceSettingsSource::Poll() {
    if (!answer_) return;
    std::optional<std::string> text;
    {
        std::lock_guard lock(answer_->mutex);
        if (!answer_->arrived) return;
        text = std::move(answer_->text);
    }
    worker_.join();
    answer_.reset();
    Delivery done = std::move(done_);
    done_ = nullptr;
    if (done) done(std::move(text));
}

}  // namespace bloom
