#pragma once
// Settings of the program that live outside its XML settings: the machine-wide
// registry of installed archives (read by blob source lists) and the keys of
// the record and entry ciphers. Kept in "registry.ini" in the user's
// configuration folder; groups below "HKEY_LOCAL_MACHINE" mirror registry
// keys, their values the registry values.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// One value of a machine-wide key with its registry type. `data` holds a
// QString (String, ExpandString), a QStringList (MultiString), a quint32
// (DWord), a quint64 (QWord) or a QByteArray (Binary).
struct RegistryValue {
    enum Type { String, ExpandString, MultiString, DWord, QWord, Binary };
    QString name;
    Type type = String;
    QVariant data;
};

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

    // Whether a machine-wide key holds any value or sub-key.
    static bool machineKeyExists(const QString& key);
    // The names of the sub-keys of a machine-wide key, in the order of their
    // names (case-sensitive), so every reader sees the same order.
    static QStringList machineSubKeys(const QString& key);
    // Every value of a machine-wide key with its type, in the order of their
    // names; the key's default value (empty name) comes first and is kept as
    // "@", as registry export files write it. In the file a plain string is a plain text; the other types are
    // kept as "@ByteArray(<type>:<payload>)" with the type "expand", "multi"
    // (items separated by NUL), "dword", "qword" (decimal) or "binary", and a
    // string list counts as a multi-string.
    static QList<RegistryValue> machineValues(const QString& key);
    static void setMachineValue(const QString& key, const RegistryValue& value);

    // Any other setting of the program ("Folders/CommonAppData", ...).
    static QVariant value(const QString& name, const QVariant& defaultValue = QVariant());
    static void setValue(const QString& name, const QVariant& value);

    // A cipher key: the hex text stored under "Keys/<name>" when it decodes to
    // `defaultKey.size()` bytes, else `defaultKey`.
    static QByteArray cipherKey(const QString& name, const QByteArray& defaultKey);
};
