#include "UtilsLib/LocalSettings.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace {

QMutex gMutex;
QString gFolder;

QString machineGroup(const QString& key) {
    QString k = key;
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (k.startsWith(QLatin1Char('/'))) k.remove(0, 1);
    while (k.endsWith(QLatin1Char('/'))) k.chop(1);
    return QStringLiteral("HKEY_LOCAL_MACHINE/") + k;
}

QString folderLocked() {
    if (!gFolder.isEmpty()) return gFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

}  // namespace

void LocalSettings::setFolder(const QString& folder) {
    QMutexLocker lock(&gMutex);
    gFolder = folder;
}

QString LocalSettings::filePath() {
    QMutexLocker lock(&gMutex);
    return QDir(folderLocked()).filePath(QStringLiteral("registry.ini"));
}

QStringList LocalSettings::machineStrings(const QString& key) {
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.beginGroup(machineGroup(key));
    QStringList result;
    const QStringList names = settings.childKeys();
    for (const QString& name : names) {
        QVariant v = settings.value(name);
        if (v.typeId() == QMetaType::QString) result << v.toString();
    }
    return result;
}

void LocalSettings::setMachineString(const QString& key, const QString& valueName, const QString& data) {
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.beginGroup(machineGroup(key));
    settings.setValue(valueName, data);
}

void LocalSettings::removeMachineKey(const QString& key) {
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.remove(machineGroup(key));
}

QByteArray LocalSettings::cipherKey(const QString& name, const QByteArray& defaultKey) {
    QSettings settings(filePath(), QSettings::IniFormat);
    QString hex = settings.value(QStringLiteral("Keys/") + name).toString();
    if (hex.isEmpty()) return defaultKey;
    QByteArray key = QByteArray::fromHex(hex.toLatin1());
    return key.size() == defaultKey.size() ? key : defaultKey;
}
