/*
 * Stands in for a device by working on a local folder: local() translates each device path, and
 * the file calls then act on the real disk. Registry questions are answered from `profiles`, and
 * findAllFiles builds its entries from the folder's listing. A test sets the public fields
 * beforehand and reads the counters afterwards. Apart from connect(), no call looks at `answers`
 * or needs a connection first.
 */
#pragma once
// A remote-API device double: device paths ("\Storage Card\x") map onto a
// folder (<root>/Storage Card/x), storage profiles are a table, and the
// number of connects is counted. Header-only.
#include "MobileDeviceExport/RapiHelper.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace test {

class RapiFolderDevice : public RapiDevice {
public:
    explicit RapiFolderDevice(QString root) : root_(std::move(root)) {}

    // The path has to begin with a backslash, as it is joined to the root without a separator.
    QString local(const QString& path) const {
        return root_ + QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    }

    bool connect() override {
        if (!answers) return false;
        ++connects;
        return true;
    }
    void disconnect() override { ++disconnects; }
    quint32 fileAttributes(const QString& path) override {
        const QFileInfo info(local(path));
        if (!info.exists()) return Missing;
        quint32 a = info.isDir() ? quint32(Directory) : 0x80u;
        // The list is compared with the path exactly as spelled, including case. It changes only
        // the attributes reported; deleteFile and openFile go by the disk.
        if (!info.isWritable() || readOnly.contains(path)) a |= ReadOnly;
        return a;
    }
    // Makes the last level only: false when the parent is missing or the folder already exists.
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
        // For a key ending in "Profiles\Card" this looks up "Card"; an unknown profile gives an
        // empty string.
        return profiles.value(key.mid(prefix.size()));
    }

    // Only patterns of a whole folder ("<folder>\*") are understood.
    bool findAllFiles(const QString& pattern, quint32 flags, std::vector<CE_FIND_DATA>& entries) override {
        if (!pattern.endsWith(QStringLiteral("\\*"))) return false;
        // "\Storage Card\*" loses two characters here and only the star below, where the backslash
        // is still needed before the file name.
        const QDir folder(local(pattern.chopped(2)));
        // A missing folder is a failure, while an empty one succeeds and adds no entries.
        if (!folder.exists()) return false;
        for (const QFileInfo& info :
             folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
            if ((flags & FAF_FOLDERS_ONLY) && !info.isDir()) continue;
            CE_FIND_DATA e;
            if (flags & FAF_ATTRIBUTES)
                e.dwFileAttributes = fileAttributes(pattern.chopped(1) + info.fileName());
            // Not every file system keeps a birth time; the last change then takes its place.
            if (flags & FAF_CREATION_TIME)
                e.ftCreationTime =
                    fileTime(info.birthTime().isValid() ? info.birthTime() : info.lastModified());
            if (flags & FAF_LASTACCESS_TIME) e.ftLastAccessTime = fileTime(info.lastRead());
            if (flags & FAF_LASTWRITE_TIME) e.ftLastWriteTime = fileTime(info.lastModified());
            // Only the low 32 bits: a file of 4 GiB and 5 bytes reports 5.
            if (flags & FAF_SIZE_LOW) e.nFileSizeLow = info.isDir() ? 0 : quint32(info.size());
            if (flags & FAF_NAME) {
                // The cut bounds the copy into the entry's name field.
                const QString name = info.fileName().left(259);
                std::copy_n(reinterpret_cast<const char16_t*>(name.utf16()), name.size(), e.cFileName);
            }
            entries.push_back(e);
        }
        return true;
    }
    static CE_FILETIME fileTime(const QDateTime& time) {
        // Milliseconds since 1970 become 100-nanosecond ticks since 1601, split into two halves:
        // the start of 1970 is 116444736000000000.
        const quint64 ticks = quint64(time.toMSecsSinceEpoch() + 11644473600000LL) * 10000u;
        return CE_FILETIME{quint32(ticks), quint32(ticks >> 32)};
    }

    // Set to false, connect() fails and is not counted.
    bool answers = true;
    int connects = 0;
    int disconnects = 0;
    QMap<QString, QString> profiles;  // profile name -> "Folder"
    QStringList readOnly;             // device paths marked read-only

private:
    QString root_;
};

}  // namespace test
