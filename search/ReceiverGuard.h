#pragma once
// The search workers tell the window that asked by posting an event to it.
// A window may go while its request runs (it is closed, or the program
// ends): a post to it after that would write into freed memory. Each
// request keeps a ticket of its receiver; the receiver's destruction closes
// the ticket, and a post through a closed ticket is dropped. Closing and
// posting take one lock, so a post is either queued before the receiver's
// destruction began (and taken back by it) or not made.
#include <QObject>

#include <memory>
#include <mutex>
#include <unordered_map>

class QEvent;

namespace search {

class ReceiverGuard {
public:
    struct Cell {
        bool open = true;  // under the guard's lock
    };
    using Ticket = std::shared_ptr<Cell>;

    ReceiverGuard() = default;
    ReceiverGuard(const ReceiverGuard&) = delete;
    ReceiverGuard& operator=(const ReceiverGuard&) = delete;
    ~ReceiverGuard();

    // The receiver's ticket, open until it is destroyed; none for none.
    Ticket watch(QObject* receiver);
    // Posts the event while the ticket is open, else frees it; true when
    // posted.
    bool post(const Ticket& ticket, QObject* receiver, QEvent* event, int priority);
    // True when the ticket's receiver is gone (a null ticket never closes).
    bool closed(const Ticket& ticket);

private:
    struct Watched {
        Ticket ticket;
        QMetaObject::Connection connection;
    };
    std::mutex mutex_;
    std::unordered_map<QObject*, Watched> watched_;
};

}  // namespace search
