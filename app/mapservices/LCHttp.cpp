/*
 * Collects the body of one web answer and tells its listeners once how the download ended. The
 * transport feeds chunks through appendData and then calls one of the notify methods. These meet
 * in raise, which records the outcome and calls the listeners. One mutex guards body, listeners
 * and outcome.
 */
#include "app/mapservices/LCHttp.h"

bool LCHttpResponse::appendData(const char* data, size_t size) {
    if (cancel_.cancelled()) return false;
    std::lock_guard guard(lock_);
    if (overflowed_) return false;
    // The body never exceeds the limit, so this subtraction cannot wrap, as adding size to the
    // length could. With a limit of 100 and 90 bytes held, a chunk of 10 fits and one of 11
    // overflows.
    if (size > maxBodyBytes_ - body_.size()) {
        overflowed_ = true;
        // Swapping with a fresh string gives the memory back; clear() may keep the capacity.
        std::string().swap(body_);
        return false;
    }
    body_.append(data, size);
    return true;
}

bool LCHttpResponse::overflowed() const {
    std::lock_guard guard(lock_);
    return overflowed_;
}

std::string LCHttpResponse::body() const {
    std::lock_guard guard(lock_);
    return body_;
}

void LCHttpResponse::addListener(std::shared_ptr<LCListener> listener) {
    if (!listener) return;
    std::lock_guard guard(lock_);
    listeners_.push_back(std::move(listener));
}

void LCHttpResponse::removeListeners() {
    std::lock_guard guard(lock_);
    listeners_.clear();
}

int LCHttpResponse::outcome() const {
    std::lock_guard guard(lock_);
    return outcome_;
}

void LCHttpResponse::notifyFinished() { raise(LCEvent::Finished); }
void LCHttpResponse::notifyFailed() { raise(LCEvent::Failed); }
void LCHttpResponse::notifyCancelled() { raise(LCEvent::Cancelled); }

void LCHttpResponse::raise(int type) {
    std::vector<std::shared_ptr<LCListener>> listeners;
    {
        std::lock_guard guard(lock_);
        // Checked and set under one lock, so when two threads raise different events the first
        // wins and the other does nothing.
        if (outcome_ != 0) return;
        outcome_ = type;
        listeners = listeners_;
    }
    // Runs without the lock, because an override that reads body() takes the same mutex.
    if (type == LCEvent::Finished) onFinished();
    // A listener may be called without the lock held: it may add listeners
    // or read the body.
    LCHttpEvent event(type, weak_from_this().lock());
    for (const auto& listener : listeners)
        if (listener->eventType() == type) listener->onEvent(event);
}
