#pragma once
// Calls an operation of a tool window by its name. A window that offers the
// operation as a slot or invokable gets the call directly; a window that
// lacks it gets the call noted on it instead (toolWindowCalls), so the
// commands can be checked for reaching their window.
//
//   callToolWindow(routing, "slotEndRouting");
//   callToolWindow(exportDialog, "startExport", 2, 2, 0);

#include <QByteArray>
#include <QMetaObject>
#include <QMetaType>
#include <QStringList>
#include <QVariant>

#include <functional>

class QObject;

namespace toolwindow {
// Invokes when the window offers operation(argumentTypes), else notes
// "operation(shownArguments)" on it.
bool invokeOrNote(QObject* window, const char* operation, const QByteArray& argumentTypes,
                  const QStringList& shownArguments, const std::function<bool()>& invoke);
}  // namespace toolwindow

// True when the window carried the operation out, false when the call was
// only noted (or there is no window). Arguments: bool, int, double, QString.
template <typename... Args>
bool callToolWindow(QObject* window, const char* operation, Args... args) {
    QByteArray types;
    ((types += (types.isEmpty() ? "" : ",") + QByteArray(QMetaType::fromType<Args>().name())), ...);
    const QStringList shown{QVariant::fromValue(args).toString()...};
    return toolwindow::invokeOrNote(window, operation, types, shown, [&] {
        return QMetaObject::invokeMethod(window, operation, Qt::DirectConnection,
                                         QArgument<Args>(QMetaType::fromType<Args>().name(), args)...);
    });
}

// The calls noted on a window, oldest first: "operation",
// "operation(true)", "operation(2, 2, 0)".
QStringList toolWindowCalls(const QObject* window);
void clearToolWindowCalls(QObject* window);
