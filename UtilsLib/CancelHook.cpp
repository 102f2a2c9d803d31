/*
 * Delivers a cancel to the hook whichever comes first, cancel() or setHook(), as both hold one
 * lock.
 */
#include "UtilsLib/CancelHook.h"

void CancelHook::cancel() {
    std::lock_guard guard(lock_);
    cancelled_ = true;
    if (hook_) hook_();
}

bool CancelHook::cancelled() const {
    std::lock_guard guard(lock_);
    return cancelled_;
}

void CancelHook::setHook(std::function<void()> hook) {
    std::lock_guard guard(lock_);
    hook_ = std::move(hook);
    if (cancelled_ && hook_) hook_();
}
