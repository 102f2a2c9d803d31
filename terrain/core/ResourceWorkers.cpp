#include "terrain/core/ResourceWorkers.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

ResourceWorkers::ResourceWorkers(Loop loop) : loop_(std::move(loop)) {}

ResourceWorkers::~ResourceWorkers() {
    wait();
    // Requests nobody served any more are freed with the queue.
    while (ACE_Method_Request* r = queue_.method_count() ? queue_.dequeue() : nullptr) delete r;
}

bool ResourceWorkers::start(int threads, int priority) {
    std::lock_guard lock(startLock_);
    if (live_ > 0) return true;
    if (threads < 1) threads = 1;
    priority_ = priority;
    live_ = threads;
    // force_active: threads of an earlier start may still be finishing.
    if (activate(THR_NEW_LWP | THR_JOINABLE, threads, 1) == -1) {
        live_ = 0;
        return false;
    }
    return true;
}

bool ResourceWorkers::post(ACE_Method_Request* request, int threads, int priority) {
    if (queue_.enqueue(request) == -1) {
        delete request;
        return false;
    }
    return start(threads, priority);
}

bool ResourceWorkers::retireIfIdle() {
    std::lock_guard lock(startLock_);
    if (queue_.method_count() != 0) return false;
    --live_;
    return true;
}

void ResourceWorkers::retire() {
    std::lock_guard lock(startLock_);
    --live_;
}

int ResourceWorkers::svc() {
    applyPriority(priority_);
    loop_();
    return 0;
}

void ResourceWorkers::applyPriority(int priority) {
    // Only lowering is possible without privileges; the idle priority maps to
    // a high nice value of this thread.
    if (priority >= 0) return;
    int nice = priority <= -15 ? 15 : -priority;
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
}
