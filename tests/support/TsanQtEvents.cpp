// Built into the test programs only under the thread checks (make tsan).
//
// Qt's event queue hands a posted event from the posting thread to the
// receiver's thread under Qt's own lock, which the checks cannot see (Qt is
// not instrumented and its mutexes are futex calls): everything the poster
// wrote into the event, or before posting it, would look unordered against
// the receiver's handler. The programs tell the checks of that one ordering:
// posting releases the event, its delivery acquires it. Posts from the
// project's code come here instead of Qt's function (and go on to it);
// deliveries are seen through Qt's event-notify callback. Calls queued for
// an object order the same way through the object, queued signals through
// one token (below); tsan.supp leaves out the copies of their arguments.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <dlfcn.h>

extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);

namespace {
// Every post also releases this token: events taken back undelivered
// (removePostedEvents, below) are freed by the receiver's thread without a
// delivery that would acquire them one by one.
char postedEvents;
}  // namespace

void QCoreApplication::postEvent(QObject* receiver, QEvent* event, int priority) {
    using Post = void (*)(QObject*, QEvent*, int);
    static const Post qtPost =
        reinterpret_cast<Post>(::dlsym(RTLD_NEXT, "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi"));
    __tsan_release(event);
    __tsan_release(&postedEvents);
    qtPost(receiver, event, priority);
}

void QCoreApplication::removePostedEvents(QObject* receiver, int eventType) {
    using Remove = void (*)(QObject*, int);
    static const Remove qtRemove =
        reinterpret_cast<Remove>(::dlsym(RTLD_NEXT, "_ZN16QCoreApplication18removePostedEventsEP7QObjecti"));
    __tsan_acquire(&postedEvents);
    qtRemove(receiver, eventType);
}

// A queued signal is posted inside Qt (no call comes to postEvent above), and
// its event does not tell its sender without Qt's private headers: every
// signal the project's code emits releases one token that every queued call
// delivered acquires. Coarser than one per event, and only for queued calls:
// what a thread did before it emitted is seen as done before any queued
// call delivered later.
namespace {
char queuedSignals;
}  // namespace

void QMetaObject::activate(QObject* sender, const QMetaObject* meta, int signal, void** arguments) {
    using Activate = void (*)(QObject*, const QMetaObject*, int, void**);
    static const Activate qtActivate =
        reinterpret_cast<Activate>(::dlsym(RTLD_NEXT, "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv"));
    __tsan_release(&queuedSignals);
    qtActivate(sender, meta, signal, arguments);
}

// A call queued for an object (QMetaObject::invokeMethod with a functor)
// releases the object, and every queued call delivered to it acquires it.
bool QMetaObject::invokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                   void* ret) {
    using Invoke = bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*);
    static const Invoke qtInvoke = reinterpret_cast<Invoke>(::dlsym(
        RTLD_NEXT, "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv"));
    __tsan_release(object);
    return qtInvoke(object, slot, type, ret);
}

namespace {

bool acquireDeliveredEvent(void** data) {
    // data: receiver, event, result; false lets the delivery go on.
    __tsan_acquire(data[1]);
    if (static_cast<QEvent*>(data[1])->type() == QEvent::MetaCall) {
        __tsan_acquire(data[0]);
        __tsan_acquire(&queuedSignals);
    }
    return false;
}

[[maybe_unused]] const bool registered =
    QInternal::registerCallback(QInternal::EventNotifyCallback, acquireDeliveredEvent);

}  // namespace
