/*
 * Adapts the GPX format to a navigation device: exportAll writes photos too, while the inherited
 * exportObject still goes without them. The device's map folder is found by asking the current
 * volume provider for mounted volumes and testing the removable ones in turn. An installed
 * provider takes precedence over the system's own.
 */
#include "LCGeoObj/ImportExport/GPXFormatNavad.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

MountedVolumeProvider::~MountedVolumeProvider() = default;

namespace {

MountedVolumeProvider* installedProvider = nullptr;

// The whole disk of a partition's block device name ("sdb1" -> "sdb",
// "mmcblk0p1" -> "mmcblk0"), through sysfs.
bool blockDeviceRemovable(const QByteArray& device) {
    if (!device.startsWith("/dev/")) return false;
    const QString name = QString::fromLocal8Bit(device.mid(5));
    if (name.contains(u'/')) return false;
    QString sys = QStringLiteral("/sys/class/block/") + name;
    // Only partitions have a "partition" entry, and the removable flag belongs to the whole disk.
    // Resolving the link first makes ".." lead from "sdb1" to "sdb".
    if (QFileInfo::exists(sys + QStringLiteral("/partition")))
        sys = QFileInfo(sys).canonicalFilePath() + QStringLiteral("/..");
    QFile flag(sys + QStringLiteral("/removable"));
    if (!flag.open(QIODevice::ReadOnly)) return false;
    return flag.read(4).trimmed() == "1";
}

}  // namespace

void MountedVolumeProvider::install(MountedVolumeProvider* provider) { installedProvider = provider; }

const MountedVolumeProvider& MountedVolumeProvider::current() {
    static SystemMountedVolumeProvider system;
    return installedProvider ? *installedProvider : system;
}

QList<MountedVolume> SystemMountedVolumeProvider::volumes() const {
    QList<MountedVolume> out;
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid() || !s.isReady()) continue;
        MountedVolume v;
        v.root = s.rootPath();
        // The mount point counts as well, for volumes whose device has no readable flag or reports
        // 0.
        v.removable = blockDeviceRemovable(s.device()) || v.root.startsWith(QStringLiteral("/media/")) ||
                      v.root.startsWith(QStringLiteral("/run/media/")) ||
                      v.root.startsWith(QStringLiteral("/mnt/"));
        out.append(v);
    }
    return out;
}

GPXFormatNavad::~GPXFormatNavad() = default;

bool GPXFormatNavad::exportAll(const QString& file) { return exportSelection(file, true); }

bool GPXFormatNavad::import(const QString& file) { return GPXFormat::import(file); }

QString GPXFormatNavad::deviceMapsFolder() {
    for (const MountedVolume& v : MountedVolumeProvider::current().volumes()) {
        if (!v.removable) continue;
        // Avoids a double slash: "/media/card/" and "/media/card" both give
        // "/media/card/User/Maps".
        const QString root = v.root.endsWith(u'/') ? v.root.chopped(1) : v.root;
        const QString maps = root + QStringLiteral("/User/Maps");
        if (QFileInfo(maps).isDir()) return maps;
    }
    return QString();
}
