#pragma once
// A remote-API device double: device paths ("\Storage Card\x") map onto a
// folder (<root>/Storage Card/x), storage profiles are a table, and the
// number of connects is counted. Header-only.
#include "MobileDeviceExport/RapiHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace test {

class RapiFolderDevice : public RapiDevice {
public:
    explicit RapiFolderDevice(QString root) : root_(std::move(root)) {}

    QString local(const QString& path) const { return root_ + QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')); }

    bool connect() override {
        if (!answers) return false;
        ++connects;
        return true;
    }
    void disconnect() override { ++disconnects; }
    quint32 fileAttributes(const QString& path) override {
        const QFileInfo info(local(path));
        if (!info.exists()) return Missing;
        quint32 a = info.isDir() ? Directory : 0x80;
        if (!info.isWritable() || readOnly.contains(path)) a |= ReadOnly;
        return a;
    }
    bool createDirectory(const QString& path) override { return QDir().mkdir(local(path)); }
    bool deleteFile(const QString& path) override { return QFile::remove(local(path)); }
    std::unique_ptr<QIODevice> openFile(const QString& path, QIODevice::OpenMode mode) override {
        auto file = std::make_unique<QFile>(local(path));
        if (!file->open(mode)) return nullptr;
        return file;
    }
    QStringList registrySubkeys(const QString& key) override {
        return key == QStringLiteral("System\\StorageManager\\Profiles") ? profiles.keys() : QStringList();
    }
    QString registryString(const QString& key, const QString& value) override {
        const QString prefix = QStringLiteral("System\\StorageManager\\Profiles\\");
        if (value != QStringLiteral("Folder") || !key.startsWith(prefix)) return QString();
        return profiles.value(key.mid(prefix.size()));
    }

    bool answers = true;
    int connects = 0;
    int disconnects = 0;
    QMap<QString, QString> profiles;  // profile name -> "Folder"
    QStringList readOnly;             // device paths marked read-only

private:
    QString root_;
};

}  // namespace test
