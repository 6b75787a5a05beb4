/*
 * Fetches the remote settings text over HTTP while the main thread keeps running. Fetch starts a
 * worker that fills a shared Answer under its mutex; Poll later takes the text out on the caller's
 * thread and hands it to the delivery. A set answer_ means a request is under way, and a Fetch
 * made then just replaces the delivery.
 */
#include "online/service_settings_source.h"

#include "online/http_link.h"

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
        HttpOptions options;
        options.readSeconds = 5;
        std::optional<std::string> text;
        if (HttpReply reply = OpenHttpLink(url, options)->Send("GET", "/settings", {}, {}, {});
            reply.status == 200 && reply.body.size() <= kMaxSettingsBytes)
            text = std::move(reply.body);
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
    // The request's state is cleared before the delivery runs, so the delivery may call Fetch
    // again at once.
    answer_.reset();
    Delivery done = std::move(done_);
    done_ = nullptr;
    if (done) done(std::move(text));
}

}  // namespace bloom
