#include "web/web_driver.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cmath>

#include "core/settings_store.h"

namespace bw {

WebDriver::WebDriver() : origin_(emscripten_get_now()) {}

WebDriver::~WebDriver() {
    if (timeout_) emscripten_clear_timeout(timeout_);
}

Millis WebDriver::now() const {
    // The nearest millisecond: a timer armed from the truncated time would fire up to a
    // whole millisecond late, half a millisecond on average.
    return static_cast<Millis>(std::llround(emscripten_get_now() - origin_));
}

void WebDriver::Dispatch(const std::function<void()>& handler) {
    ++depth_;
    // Ticks that fell due before this event run first, in order.
    runGuarded([this] { scheduler_.RunUntil(now()); });
    runGuarded(handler);
    if (selfCheck_) selfCheck_();
    --depth_;
    finish();
}

void WebDriver::SetSelfCheck(const std::function<void()>& check) {
    selfCheck_ = check;
    scheduler_.SetAfterTick(check);
}

void WebDriver::onTimeout(void* self) {
    auto* d = static_cast<WebDriver*>(self);
    d->timeout_ = 0;
    d->runGuarded([d] { d->scheduler_.RunUntil(d->now()); });
    d->finish();
}

void WebDriver::runGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const StoreError& e) {
        // As the desktop's boundary does: the message, and the program goes on. The box
        // does not block: ticks go on while it is up.
        if (showError_) showError_(e.what());
    }
}

void WebDriver::Stop() {
    stopped_ = true;
    if (timeout_) emscripten_clear_timeout(timeout_);
    timeout_ = 0;
}

void WebDriver::finish() {
    if (depth_ > 0) return;  // the outermost dispatch re-arms and repaints once
    if (!stopped_) rearm();
    if (afterRun_) afterRun_();
}

void WebDriver::rearm() {
    const auto due = scheduler_.NextDue();
    if (timeout_ && due == armedFor_) return;  // armed for that tick already
    if (timeout_) emscripten_clear_timeout(timeout_);
    timeout_ = 0;
    armedFor_ = due;
    if (!due) return;
    const Millis wait = std::max<Millis>(0, *due - now());
    timeout_ = emscripten_set_timeout(&WebDriver::onTimeout, double(wait), this);
}

}  // namespace bw
