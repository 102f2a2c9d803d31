#pragma once
// The worker threads of an active file resource: an ACE task with an
// activation queue whose service loop the resource supplies. Workers that
// end when idle are restarted by the next request; the resource waits for
// every worker before it frees what they read.

#include <ace/Activation_Queue.h>
#include <ace/Method_Request.h>
#include <ace/Task.h>

#include <atomic>
#include <functional>
#include <mutex>

class ResourceWorkers : public ACE_Task<ACE_MT_SYNCH> {
public:
    // The loop runs on each worker thread; it returns when the worker ends.
    using Loop = std::function<void()>;
    explicit ResourceWorkers(Loop loop);
    ~ResourceWorkers() override;

    ACE_Activation_Queue& queue() { return queue_; }

    // Starts `threads` workers unless some are live. A priority below 0
    // lowers the workers' scheduling priority (a higher nice value); 0 and
    // above keep the normal priority. False when no thread could be started.
    bool start(int threads, int priority);
    // Enqueues a request (ownership passes to the queue) and makes sure a
    // worker serves it. False (request deleted) when it could not be queued.
    bool post(ACE_Method_Request* request, int threads, int priority);
    // For the service loop of a stop-when-idle worker: true (and the worker
    // counted out) when the queue is empty, so that the worker may end.
    bool retireIfIdle();
    // Counts a worker out that ends for another reason.
    void retire();
    int liveWorkers() const { return live_.load(); }
    size_t queued() { return queue_.method_count(); }
    // Blocks until every worker thread has ended.
    void waitForWorkers() { wait(); }

    int svc() override;

private:
    static void applyPriority(int priority);
    Loop loop_;
    ACE_Activation_Queue queue_;
    std::mutex startLock_;
    std::atomic<int> live_{0};
    std::atomic<int> priority_{0};
};
