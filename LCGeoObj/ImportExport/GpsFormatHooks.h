#pragma once
// The GPS device layer as the exchange formats see it. The NMEA sentence
// parser and the Magellan text files live in the device library, which comes
// after the geo objects in the library order; the LOG reader and the Magellan
// file commands reach them through the interfaces below, which the device
// library installs with installGpsFormatHooks() (GPSModels/GpsFormatHooksInstall.h).
// The program and the tests call that once at start-up. Without it the LOG
// reader fails with code 50 and the Magellan commands find no files.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "GPSModels/GPSRecords.h"

// A plain NMEA 0183 sentence parser: one sentence in, the position state out.
class NmeaSentenceParser {
public:
    virtual ~NmeaSentenceParser();
    // The text the next parseAvailable() parses.
    virtual void setSentence(const QString& text) = 0;
    // 0 when the checksum fails, else 1 (GGA, RMC and GLL update the state).
    virtual int parseAvailable() = 0;
    // The last value received; false (out untouched) while there is none.
    virtual bool longitude(double* out) const = 0;
    virtual bool latitude(double* out) const = 0;
    virtual bool altitude(double* out) const = 0;
    // Kilometres per hour.
    virtual bool speed(double* out) const = 0;
    virtual bool dateTime(int* hours, int* minutes, int* seconds) const = 0;
    virtual bool fixDateTime(int* day, int* month, int* year) const = 0;
};

// The Magellan text files ("$PMGN" sentences). Writers: false for a missing
// or empty list or a file that cannot be created. Readers append to the list
// and fail only when the file cannot be opened.
class MagellanFileAccess {
public:
    virtual ~MagellanFileAccess();
    virtual bool writeWaypoints(const QString& fileName, const std::vector<GPSWaypoint>* waypoints) = 0;
    virtual bool readWaypoints(const QString& fileName, std::vector<GPSWaypoint>* out) = 0;
    virtual bool writeTracks(const QString& fileName, const std::vector<GPSTrack>* tracks) = 0;
    virtual bool readTracks(const QString& fileName, std::vector<GPSTrack>* out) = 0;
    virtual bool writeRoutes(const QString& fileName, const std::vector<GPSRoute>* routes) = 0;
    virtual bool readRoutes(const QString& fileName, std::vector<GPSRoute>* out) = 0;
    virtual bool writeGeocaches(const QString& fileName, const std::vector<GPSWaypoint>* caches) = 0;
    virtual bool readGeocaches(const QString& fileName, std::vector<GPSWaypoint>* out) = 0;
};

struct GpsFormatHooks {
    // A fresh parser per import; null (or unset) when the device layer is absent.
    std::function<std::unique_ptr<NmeaSentenceParser>()> createNmeaParser;
    // The process-wide Magellan file service; null when absent.
    std::function<MagellanFileAccess*()> magellanFile;

    static GpsFormatHooks& current();
};
