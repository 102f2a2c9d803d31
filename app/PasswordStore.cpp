#include "app/PasswordStore.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QHash>

namespace {

// What this process last read from or wrote to the keyring, so that saving
// the settings again does not ask the keyring each time.
QHash<QString, QString>& known() {
    static QHash<QString, QString> values;
    return values;
}

// Runs a keyring job to its end; the keyring answers through the event loop.
bool run(QKeychain::Job& job) {
    job.setAutoDelete(false);
    // A password never lands in a plain file when the keyring fails.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error() == QKeychain::NoError;
}

}  // namespace

bool PasswordStore::available() {
    // Without a session bus of its own the process would have one started
    // for it; it only ever talks to a keyring that already runs.
    if (!QCoreApplication::instance() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
}

bool PasswordStore::read(const QString& key, QString& password) {
    if (!available()) return false;
    QKeychain::ReadPasswordJob job(QString::fromLatin1(Service));
    job.setKey(key);
    if (!run(job)) return false;
    password = job.textData();
    known()[key] = password;
    return true;
}

bool PasswordStore::write(const QString& key, const QString& password) {
    const auto at = known().constFind(key);
    if (at != known().constEnd() && *at == password) return true;
    if (!available()) return false;
    bool ok = false;
    if (password.isEmpty()) {
        QKeychain::DeletePasswordJob job(QString::fromLatin1(Service));
        job.setKey(key);
        // Removing an entry that is not there is no failure.
        ok = run(job) || job.error() == QKeychain::EntryNotFound;
    } else {
        QKeychain::WritePasswordJob job(QString::fromLatin1(Service));
        job.setKey(key);
        job.setTextData(password);
        ok = run(job);
    }
    if (ok) known()[key] = password;
    return ok;
}
