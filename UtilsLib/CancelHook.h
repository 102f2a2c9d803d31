#pragma once
// A cancel that reaches work running on another thread: cancel() sets the
// flag and calls the hook the work has set (under the lock, so the hook must
// only post and return). A hook set after the cancel is called at once;
// clearing it (an empty hook) before the work's state goes makes sure no
// call comes later.

#include <functional>
#include <mutex>

class CancelHook {
public:
    void cancel();
    bool cancelled() const;
    void setHook(std::function<void()> hook);

private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
    std::function<void()> hook_;
};
