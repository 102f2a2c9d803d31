#include "gui/TiravelGUI/ToolWindowCalls.h"

#include <QObject>

namespace {
constexpr const char* kCalls = "toolWindowCalls";
}  // namespace

bool toolwindow::invokeOrNote(QObject* window, const char* operation, const QByteArray& argumentTypes,
                              const QStringList& shownArguments, const std::function<bool()>& invoke) {
    if (!window) return false;
    const QByteArray signature = QByteArray(operation) + '(' + argumentTypes + ')';
    if (window->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature.constData())) >= 0)
        return invoke();
    QString call = QString::fromLatin1(operation);
    if (!shownArguments.isEmpty())
        call += QLatin1Char('(') + shownArguments.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList calls = window->property(kCalls).toStringList();
    calls << call;
    window->setProperty(kCalls, calls);
    return false;
}

QStringList toolWindowCalls(const QObject* window) {
    return window ? window->property(kCalls).toStringList() : QStringList();
}

void clearToolWindowCalls(QObject* window) {
    if (window) window->setProperty(kCalls, QVariant());
}
