#pragma once
// NMEA 0183 recordings (".log"): the sentences of a GPS receiver as text
// lines, read into one line named after the file. Every new position (GGA,
// RMC or GLL of any talker; more than 0.000005 degrees from the last one)
// becomes a point with the height (GGA), the speed (RMC) and, once a date is
// known, the time stamp (UTC, as the receiver sends it); further sentences of
// the same fix (same position and time of day) bring their values to that
// point rather than to the next one. Sentences with a
// wrong checksum, other sentences and other lines are skipped. A recording
// without a fix gives a line without points.
//
// Codes: 20 the file cannot be opened or is larger than the cap, 50 the GPS
// device layer's parser is not installed (GpsFormatHooks.h). The format has
// no writer: exportAll writes nothing and returns false with code 0.

#include "LCGeoObj/ImportExport/BaseFormat.h"

#include <QByteArray>

class Path;
class NmeaSentenceParser;

class LOGFormat : public BaseFormat {
public:
    LOGFormat();
    bool exportAll(const QString& file) override;
    bool import(const QString& file) override;

    void setMaxBytes(qint64 bytes) { maxBytes_ = bytes; }

    // Feeds the recording's lines (pieces of at most 1023 characters) to the
    // parser and appends a point to the line for every new position. Public
    // for the benchmark.
    static void readRecording(const QByteArray& bytes, NmeaSentenceParser& parser, Path& line);

private:
    qint64 maxBytes_;
};
