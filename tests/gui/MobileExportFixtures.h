#pragma once
// Fixtures of the directory browser tests, made at test time: a PC tree with
// a read-only file, a hidden file and links to a file and a folder, and a
// device double with "\Storage Card", "\Windows", "\My Documents",
// read-only and hidden files and the storage profile "Storage Card".
#include "LCGeoObj/ImportExport/GPXFormatNavad.h"
#include "MobileDeviceExport/RapiHelper.h"
#include "gui/MobileExport/DirectoryBrowser.h"
#include "gui/MobileExport/DirectoryBrowserItems.h"
#include "tests/support/RapiFolderDevice.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace mobiletest {

inline void put(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// <root>/pc: Data/a.gpx, Data/Tracks/t.gpx, ro.txt (read-only), .hidden,
// file-link -> Data/a.gpx, dir-link -> Data.
inline QString makePcTree(const QString& root) {
    const QString pc = root + "/pc";
    put(pc + "/Data/a.gpx", "gpx");
    put(pc + "/Data/Tracks/t.gpx");
    put(pc + "/ro.txt");
    QFile::setPermissions(pc + "/ro.txt", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    put(pc + "/.hidden");
    QFile::link(pc + "/Data/a.gpx", pc + "/file-link");
    QFile::link(pc + "/Data", pc + "/dir-link");
    return pc;
}

// A device whose hidden files are a list of device paths.
class Device : public test::RapiFolderDevice {
public:
    explicit Device(const QString& root) : RapiFolderDevice(root) {
        profiles.insert(QStringLiteral("SDMemory"), QStringLiteral("Storage Card"));
    }
    bool findAllFiles(const QString& pattern, quint32 flags, std::vector<CE_FIND_DATA>& entries) override {
        ++listings;
        patterns.append(pattern);
        if (!RapiFolderDevice::findAllFiles(pattern, flags, entries)) return false;
        for (CE_FIND_DATA& e : entries) {
            const QString name = QString::fromUtf16(e.cFileName);
            if (hidden.contains(pattern.chopped(1) + name)) e.dwFileAttributes |= 0x2;
        }
        return true;
    }
    QSet<QString> hidden;
    QStringList patterns;
    int listings = 0;
};

// <root>/dev as the device: \Storage Card\Tracks\t1.gpx, \Storage
// Card\ro.gpx (read-only, hidden), \Storage Card\hidden.gpx, \Windows,
// \My Documents, \top.txt.
inline QString makeDeviceTree(const QString& root, Device*& device) {
    const QString dev = root + "/dev";
    put(dev + "/Storage Card/Tracks/t1.gpx", "track");
    put(dev + "/Storage Card/ro.gpx");
    put(dev + "/Storage Card/hidden.gpx");
    QDir().mkpath(dev + "/Windows");
    QDir().mkpath(dev + "/My Documents");
    put(dev + "/top.txt");
    device = new Device(dev);
    device->readOnly.append("\\Storage Card\\ro.gpx");
    device->hidden.insert("\\Storage Card\\ro.gpx");
    device->hidden.insert("\\Storage Card\\hidden.gpx");
    return dev;
}

class Volumes : public MountedVolumeProvider {
public:
    QList<MountedVolume> list;
    QList<MountedVolume> volumes() const override { return list; }
};

inline QtDirectoryBrowserItem* childNamed(QTreeWidgetItem* parent, const QString& name) {
    for (int i = 0; parent && i < parent->childCount(); ++i) {
        auto* c = static_cast<QtDirectoryBrowserItem*>(parent->child(i));
        if (c->fileInfo().fileName() == name) return c;
    }
    return nullptr;
}

inline QStringList childNames(QTreeWidgetItem* parent) {
    QStringList names;
    for (int i = 0; parent && i < parent->childCount(); ++i)
        names.append(static_cast<QtDirectoryBrowserItem*>(parent->child(i))->fileInfo().fileName());
    names.sort();
    return names;
}

inline QtDirectoryBrowserItem* top(QtDirectoryBrowser& b, int i) {
    return static_cast<QtDirectoryBrowserItem*>(b.topLevelItem(i));
}

}  // namespace mobiletest
