#pragma once
// Taking the answer of a resource's future. ACE_Future's ready() and the
// first look of get() read the value without the lock the worker's set()
// writes it under, so they order nothing: a loader could see an answer
// whose region or tile was not yet visible to it. These read the future
// under its own lock (an observer is told there), which makes the hand-over
// of what the worker built visibly ordered.

#include <ace/Future.h>

#include <condition_variable>
#include <mutex>
#include <utility>

namespace terrain {

template <class T>
class FutureTaker : public ACE_Future_Observer<T> {
public:
    // Called under the future's lock: at attach when the answer is there,
    // else by set() on the worker.
    void update(const ACE_Future<T>& future) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (got_) return;
        future.get(value_);
        got_ = true;
        arrived_.notify_all();
    }
    bool got() {
        std::lock_guard<std::mutex> lock(mutex_);
        return got_;
    }
    T wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait(lock, [this] { return got_; });
        return std::move(value_);
    }
    T take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::move(value_);
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    T value_{};
    bool got_ = false;
};

// Whether the answer has arrived. (A future is a shared handle: these take
// their own copy of it.)
template <class T>
bool futureReady(ACE_Future<T> future) {
    FutureTaker<T> taker;
    future.attach(&taker);
    future.detach(&taker);
    return taker.got();
}

// The answer into `out` if it has arrived; false (out untouched) otherwise.
template <class T>
bool takeIfReady(ACE_Future<T> future, T& out) {
    FutureTaker<T> taker;
    future.attach(&taker);
    future.detach(&taker);
    if (!taker.got()) return false;
    out = taker.take();
    return true;
}

// Waits for the answer and returns it.
template <class T>
T waitForAnswer(ACE_Future<T> future) {
    FutureTaker<T> taker;
    future.attach(&taker);
    T value = taker.wait();
    future.detach(&taker);
    return value;
}

}  // namespace terrain
