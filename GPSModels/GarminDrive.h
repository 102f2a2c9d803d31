#pragma once
// Garmin units that appear as a USB mass-storage drive: a mounted file
// system holding "Garmin/GarminDevice.xml". The unit keeps its tracks,
// routes and waypoints as GPX files below "Garmin/GPX" (the current track
// in "Current/Current.gpx", older ones in "Archive/", the saved and the
// received ones in "GPX" itself).
//
// GarminDriveTransport is the transfer layer of GarminGPS over such units.
// grm_find_drive() gives the first unit in mount order the code 1 (the
// units are numbered from 1 in that order; 0 when none is mounted). Only a
// code the last grm_find_drive() handed out reaches a unit: a serial port
// number or -1 answers nothing, as serial Garmin units are not reached.
//
// Reads turn every GPX file of the unit (current, archives, the others of
// "Garmin/GPX", each in name order) into the model's text blocks. One parse
// of the files serves the reads and counts of tracks, routes and waypoints
// while the files stay unchanged, and so does a refusal: files that failed
// fail the other kinds at once. The parse tells `progress` by files and
// points and stops when that cancels. Files large enough to hold more
// points than the cap are counted first, and a unit over it is refused
// before any point is parsed. Tracks also come without the text block
// (readTracks): each file's tracks are handed over as soon as the file is
// read, as the block would carry them, and freed then. The files
// are outside data: each is read under a size cap and the capped XML
// reader, all of them together under a size and a point cap; a file that
// cannot be read fails the whole read, naming the file.
//
// Writes turn a block into one GPX 1.1 file in "Garmin/GPX" (where the
// device page's line export puts its files too, and where the unit shows
// them as saved tracks), named
// after the whole name of the first track, route or waypoint (made safe for
// the file system; a number is added when the name is taken, nothing is
// overwritten). A drive has no name limit: names reach the unit whole. The file is written
// under a temporary name, flushed to the drive and renamed only when
// complete, so a unit pulled right after holds the whole file or none.
// A read-only or full drive fails the write and leaves nothing behind.
//
// Links on the unit are not followed: a unit's own drive holds none, so a
// symbolic link named like one of its folders ("Garmin", "GPX", "Current",
// "Archive", "CustomMaps"), even one that leads nowhere, leads off the unit, and every read or
// write through it is refused with a message naming it.
//
// The mount points come from /proc/self/mounts; the environment variable
// GLIDORA_GARMIN_MOUNTS ("/media/a:/media/b", empty for none) replaces them.
// Every Garmin command of the program finds its unit here (unitFolder).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "GPSModels/GarminGpx.h"
#include "GPSModels/GarminTransport.h"

class GarminDriveTransport : public GarminTransport {
public:
    struct Limits {
        qint64 maxFileBytes = qint64(64) << 20;    // one GPX file
        qint64 maxTotalBytes = qint64(512) << 20;  // all files of one read
        int maxFiles = 10'000;
        qint64 maxPoints = 10'000'000;  // track, route and waypoint points of one read
        // Track points a read of routes or waypoints keeps for a later read
        // of tracks.
        qint64 keptTrackPoints = 1'000'000;
    };

    GarminDriveTransport();
    ~GarminDriveTransport() override;

    // The mount points in mount order.
    static QStringList mountPoints();
    // The mount points that hold a unit, in mount order.
    static QStringList unitFolders();

    // A folder of the first unit, as "Garmin/GPX" or "Garmin/CustomMaps"
    // names it (each step matched in any case). `unitFound` is false when
    // no unit is mounted; `path` is empty when the folder is missing (and
    // not to be made) or cannot be reached, `problem` then says why in
    // German (a link on the way, a folder that could not be made).
    struct Folder {
        bool unitFound = false;
        QString path;
        QString problem;
    };
    static Folder unitFolder(const QString& relative, bool create);
    // The same below a given unit folder.
    static Folder folderOf(const QString& unit, const QString& relative, bool create);

    signed char grm_find_drive() override;
    const char* grm_read_tr3(int address, qsizetype* length) override;
    const char* grm_read_rte(int address, qsizetype* length) override;
    const char* grm_read_wp(int address, qsizetype* length) override;
    int grm_write_tr(int address, const char* block, qsizetype length) override;
    int grm_write_rte(int address, const char* block, qsizetype length) override;
    int grm_write_wp(int address, const char* block, qsizetype length) override;
    void grm_free(const char* block) override;
    int readTracks(int address, const GPSTrackSink& take) override;
    bool countsRecords() const override { return true; }
    int countRecords(int address, int kind) override;
    QString problem() const override { return problem_; }
    bool reachesSerialUnits() const override { return false; }
    int nameLimit() const override { return 0; }

    // The path of the file the last successful write made.
    QString lastWritten() const { return lastWritten_; }

    Limits limits;

private:
    enum class Kind { Tracks, Routes, Waypoints };
    // The unit folder the address stands for, or empty.
    QString unitOf(int address);
    const char* read(int address, Kind kind, qsizetype* length);
    struct FileMark;
    // The unit's GPX files in reading order with their marks and sizes;
    // false with problem_ set.
    bool unitFiles(const QString& unit, QStringList& files, std::vector<FileMark>& marks, qint64& totalBytes);
    // Every file once into `content`, telling `progress`; false with
    // problem_ set (or when `tracksOfFile` stopped). With `tracksOfFile`,
    // each file's tracks go there instead, the file's records freed after.
    using FileTracks = std::function<bool(std::vector<GPSTrack>& tracks,
                                          const std::function<bool(qint64 done, qint64 total)>& step)>;
    bool parse(const QString& unit, const QStringList& files, qint64 totalBytes, GarminGpx::Content& content,
               const FileTracks& tracksOfFile = {});
    // Before any point is parsed: whether the files hold no more point
    // elements than the cap allows (counted only where their size could
    // hold more); false with problem_ set, or when `goOn` cancels.
    bool pointsWithinCap(const QStringList& files, qint64 totalBytes, const std::function<bool()>& goOn);
    // One parse of all files into cache_ with the counts of the three kinds;
    // a parse that fails is remembered with its reason until the files
    // change, so the reads of the other kinds fail at once.
    bool parseWhole(const QString& unit, const QStringList& files, const std::vector<FileMark>& marks,
                    qint64 totalBytes);
    bool refusedBefore(const QString& unit, const std::vector<FileMark>& marks);
    void rememberRefusal(const QString& unit, const std::vector<FileMark>& marks);
    int write(int address, Kind kind, const char* block, qsizetype length);
    const char* keep(QByteArray block, qsizetype* length);

    signed char handedOut_ = 0;
    QString problem_;
    QString lastWritten_;
    std::map<const char*, std::unique_ptr<QByteArray>> blocks_;

    // One parse serves the three kinds: what it read of the kinds not yet
    // asked for, while the unit's files stay as they were.
    struct FileMark {
        QString path;
        qint64 size = 0;
        qint64 modified = 0;
        bool operator==(const FileMark&) const = default;
    };
    struct Parsed {
        QString unit;
        std::vector<FileMark> marks;
        GarminGpx::Content content;
        std::array<bool, 3> available{true, true, true};
        // Tracks, routes and waypoints the parse found; -1 unknown.
        std::array<qint64, 3> counts{-1, -1, -1};
        // Why the files failed, when they did.
        QString refusal;
    };
    std::unique_ptr<Parsed> cache_;
    bool cancelled_ = false;
};
