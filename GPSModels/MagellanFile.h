#pragma once
// Waypoint (".upt"), track (".log"), route (".rte") and geocache (".gs")
// files of Magellan units: lines of "$PMGN" sentences, read through the
// layout a "$PMGNFMT" line declares (MagellanFormat).
//
// Writers end every line with CR LF, append the XOR checksum to every data
// line and to the closing "$PMGNCMD,END", and save atomically. Coordinates
// are written as degrees times 100 plus minutes ("%.4f") with their
// hemisphere letter, as units and other programs read them; the readers also
// take the older form of negative values with "N" and "E". Texts are 8-bit
// (Latin-1); line breaks and the characters ",", "*" and "$" in names and
// comments are written as blanks so they can neither shift the later fields
// nor start sentences of their own. Track times are UTC, as the units keep
// them; the date follows the declared fields of a track sentence, where the
// track reader finds it again. Two-digit years of 50 and less are 20yy.
//
// Readers append to the given list, skip lines they cannot use and fail
// only when the file cannot be opened. A file without a "$PMGNFMT" line is
// read with the layout our writer declares for its kind.

#include <QString>

#include <vector>

#include "GPSModels/GPSRecords.h"
#include "LCGeoObj/ImportExport/GpsFormatHooks.h"

class MagellanFile : public MagellanFileAccess {
public:
    static MagellanFile* instance();

    bool writeWaypoints(const QString& fileName, const std::vector<GPSWaypoint>* waypoints) override;
    bool readWaypoints(const QString& fileName, std::vector<GPSWaypoint>* out) override;
    // One track goes to fileName; several go to one file each in its folder,
    // named after the track (made a safe file name, unique in this run) with
    // ".log"; fileName itself is then not written.
    bool writeTracks(const QString& fileName, const std::vector<GPSTrack>* tracks) override;
    bool readTracks(const QString& fileName, std::vector<GPSTrack>* out) override;
    bool writeRoutes(const QString& fileName, const std::vector<GPSRoute>* routes) override;
    bool readRoutes(const QString& fileName, std::vector<GPSRoute>* out) override;
    bool writeGeocaches(const QString& fileName, const std::vector<GPSWaypoint>* caches) override;
    bool readGeocaches(const QString& fileName, std::vector<GPSWaypoint>* out) override;

    // "$PMGNCMD,END" -> "$PMGNCMD,END*3D".
    static QString appendChecksum(const QString& line);
    // At least five characters, "$" first, "*" third from the end and the
    // two hexadecimal digits equal to the XOR of the characters between.
    static bool verifyChecksum(const QString& line);
    // 48.1173 -> "4807.0380", -0.5 -> "-70.0000" (the older negative form).
    static QString coordinateText(double degrees);

private:
    MagellanFile() = default;
};
