#pragma once
// Settings of the program that live outside its XML settings: the machine-wide
// registry of installed archives (read by blob source lists) and the keys of
// the record and entry ciphers. Kept in "registry.ini" in the user's
// configuration folder; groups below "HKEY_LOCAL_MACHINE" mirror registry
// keys, their values the registry values.

#include <QByteArray>
#include <QString>
#include <QStringList>

class LocalSettings {
public:
    // Folder of the settings file; empty restores the user's configuration
    // folder (QStandardPaths::AppConfigLocation).
    static void setFolder(const QString& folder);
    static QString filePath();

    // The string values under a machine-wide key (separators "\" or "/"), in
    // the order of their names. Values of other types are skipped.
    static QStringList machineStrings(const QString& key);
    static void setMachineString(const QString& key, const QString& valueName, const QString& data);
    static void removeMachineKey(const QString& key);

    // A cipher key: the hex text stored under "Keys/<name>" when it decodes to
    // `defaultKey.size()` bytes, else `defaultKey`.
    static QByteArray cipherKey(const QString& name, const QByteArray& defaultKey);
};
