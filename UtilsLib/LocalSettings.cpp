#include "UtilsLib/LocalSettings.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <algorithm>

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

namespace {

// Typed registry values other than plain strings are kept as a byte array
// "<tag>:<payload>" so that the INI file still tells them apart.
struct TypeTag {
    RegistryValue::Type type;
    const char* tag;
};
constexpr TypeTag kTypeTags[] = {
    {RegistryValue::ExpandString, "expand"}, {RegistryValue::MultiString, "multi"},
    {RegistryValue::DWord, "dword"},         {RegistryValue::QWord, "qword"},
    {RegistryValue::Binary, "binary"},
};

RegistryValue decodeValue(const QString& name, const QVariant& v) {
    RegistryValue r;
    r.name = name;
    if (v.typeId() == QMetaType::QString) {
        r.data = v.toString();
        return r;
    }
    if (v.typeId() == QMetaType::QStringList) {
        r.type = RegistryValue::MultiString;
        r.data = v.toStringList();
        return r;
    }
    const QByteArray bytes = v.toByteArray();
    r.type = RegistryValue::Binary;
    r.data = bytes;
    const int colon = bytes.indexOf(':');
    if (v.typeId() != QMetaType::QByteArray || colon < 0) return r;
    const QByteArray tag = bytes.left(colon);
    const QByteArray payload = bytes.mid(colon + 1);
    for (const TypeTag& t : kTypeTags) {
        if (tag != t.tag) continue;
        bool ok = true;
        switch (t.type) {
            case RegistryValue::ExpandString:
                r.data = QString::fromUtf8(payload);
                break;
            case RegistryValue::MultiString: {
                QStringList items;
                for (const QByteArray& item : payload.split('\0')) items << QString::fromUtf8(item);
                if (payload.isEmpty()) items.clear();
                r.data = items;
                break;
            }
            case RegistryValue::DWord:
                r.data = payload.toUInt(&ok);
                break;
            case RegistryValue::QWord:
                r.data = payload.toULongLong(&ok);
                break;
            default:
                r.data = payload;
                break;
        }
        if (ok)
            r.type = t.type;
        else
            r.data = bytes;
        return r;
    }
    return r;
}

QVariant encodeValue(const RegistryValue& value) {
    if (value.type == RegistryValue::String) return value.data.toString();
    QByteArray payload;
    switch (value.type) {
        case RegistryValue::ExpandString:
            payload = value.data.toString().toUtf8();
            break;
        case RegistryValue::MultiString: {
            const QStringList items = value.data.toStringList();
            for (int i = 0; i < items.size(); ++i) {
                if (i) payload += '\0';
                payload += items[i].toUtf8();
            }
            break;
        }
        case RegistryValue::DWord:
            payload = QByteArray::number(value.data.toUInt());
            break;
        case RegistryValue::QWord:
            payload = QByteArray::number(value.data.toULongLong());
            break;
        default:
            payload = value.data.toByteArray();
            break;
    }
    for (const TypeTag& t : kTypeTags)
        if (t.type == value.type) return QByteArray(t.tag) + ':' + payload;
    return payload;
}

}  // namespace

bool LocalSettings::machineKeyExists(const QString& key) {
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.beginGroup(machineGroup(key));
    return !settings.childKeys().isEmpty() || !settings.childGroups().isEmpty();
}

QStringList LocalSettings::machineSubKeys(const QString& key) {
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.beginGroup(machineGroup(key));
    QStringList names = settings.childGroups();
    std::sort(names.begin(), names.end());
    return names;
}

QList<RegistryValue> LocalSettings::machineValues(const QString& key) {
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.beginGroup(machineGroup(key));
    QStringList names = settings.childKeys();
    std::sort(names.begin(), names.end());
    QList<RegistryValue> result;
    // The key's default value (no name) is stored as "@", as .reg files write it.
    for (const QString& name : names)
        result << decodeValue(name == QLatin1String("@") ? QString() : name, settings.value(name));
    return result;
}

void LocalSettings::setMachineValue(const QString& key, const RegistryValue& value) {
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.beginGroup(machineGroup(key));
    settings.setValue(value.name.isEmpty() ? QStringLiteral("@") : value.name, encodeValue(value));
}

QVariant LocalSettings::value(const QString& name, const QVariant& defaultValue) {
    QSettings settings(filePath(), QSettings::IniFormat);
    return settings.value(name, defaultValue);
}

void LocalSettings::setValue(const QString& name, const QVariant& value) {
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(name, value);
}
