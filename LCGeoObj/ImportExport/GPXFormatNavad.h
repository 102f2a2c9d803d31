#pragma once
// GPX for NAVAD navigation devices: the GPX format with the photo extension
// switched on for exportAll (a 240 x 400 PNG of each picture point's picture
// in the folder named like the GPX file without ".gpx"), and the search for
// a connected device's map folder.

#include <QList>
#include <QString>

#include "LCGeoObj/ImportExport/GPXFormat.h"

// One mounted volume.
struct MountedVolume {
    QString root;            // root folder, without a trailing "/" (except "/")
    bool removable = false;  // a card, stick or other removable medium
};

// The mounted volumes the device search looks at; tests install one that
// names temporary folders.
class MountedVolumeProvider {
public:
    virtual ~MountedVolumeProvider();
    virtual QList<MountedVolume> volumes() const = 0;
    // Null restores the system's provider. The caller keeps ownership.
    static void install(MountedVolumeProvider* provider);
    static const MountedVolumeProvider& current();
};

// QStorageInfo's mounted volumes; removable when the block device says so
// (/sys/class/block/<disk>/removable) or the volume is mounted below
// /media, /run/media or /mnt.
class SystemMountedVolumeProvider : public MountedVolumeProvider {
public:
    QList<MountedVolume> volumes() const override;
};

class GPXFormatNavad : public GPXFormat {
public:
    GPXFormatNavad() = default;
    ~GPXFormatNavad() override;

    bool exportAll(const QString& file) override;
    bool import(const QString& file) override;

    // "<root>/User/Maps" of the first removable volume that has that folder;
    // empty when none has it.
    static QString deviceMapsFolder();
};
