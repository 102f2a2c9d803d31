/*
 * Keeps one shared open flag per watched object, keyed by address. The object's destroyed signal
 * clears the flag and drops the entry, while post and closed read it under the same mutex.
 */
#include "search/ReceiverGuard.h"

#include <QCoreApplication>
#include <QEvent>

namespace search {

ReceiverGuard::~ReceiverGuard() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [receiver, w] : watched_) {
        // The connected lambda captures this, so a connection left behind would call into a
        // destroyed guard.
        QObject::disconnect(w.connection);
        w.ticket->open = false;
    }
    watched_.clear();
}

ReceiverGuard::Ticket ReceiverGuard::watch(QObject* receiver) {
    if (!receiver) return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = watched_.find(receiver);
    if (it != watched_.end()) return it->second.ticket;
    Watched w{std::make_shared<Cell>(), {}};
    // Runs in the receiver's destruction, on its thread, before Qt takes back
    // the events still queued for it.
    w.connection = QObject::connect(receiver, &QObject::destroyed, [this, receiver] {
        std::lock_guard<std::mutex> closing(mutex_);
        auto found = watched_.find(receiver);
        if (found == watched_.end()) return;
        found->second.ticket->open = false;
        // With the entry gone, a later object at the same address gets a fresh, open ticket.
        watched_.erase(found);
    });
    // Copied out first, since the move below empties w.
    Ticket ticket = w.ticket;
    watched_.emplace(receiver, std::move(w));
    return ticket;
}

bool ReceiverGuard::post(const Ticket& ticket, QObject* receiver, QEvent* event, int priority) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ticket || !ticket->open || !receiver) {
        // postEvent takes ownership of the event, so a refused one is freed here; either way the
        // caller must not touch it afterwards.
        delete event;
        return false;
    }
    QCoreApplication::postEvent(receiver, event, priority);
    return true;
}

bool ReceiverGuard::closed(const Ticket& ticket) {
    if (!ticket) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return !ticket->open;
}

}  // namespace search
