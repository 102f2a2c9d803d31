#pragma once
// ASCII coordinate lists (".txt"): one line as plain text, one coordinate
// pair per text line, without header, name, heights or times.
//
// Written: "%.8f,%.8f" and CR LF per point; latitude and longitude (WGS84
// degrees) in mode 1 (csGEO), otherwise easting and northing of that
// coordinate system (the export facade uses 3, csLUREF), zone chosen by the
// coordinate service.
// Read: text lines of at least 4 characters; "#", ";" or "*" as the first
// non-blank character make a comment. The separator is the first of
// ",; \t:/\\|" that splits every data line into two numbers other than 0.
// A first value below 360 is a latitude, otherwise the pair is a LUREF
// easting and northing.
//
// Codes: import 0, 23 (suffix not "txt"), 24; export 0, 10, 11 (no line in
// the selection), 24. The import adds its line and emits no signal.

#include <QString>
#include <QStringList>

#include "LCGeoObj/ImportExport/BaseFormat.h"

class Path;

class ASCIIFormat : public BaseFormat {
public:
    // The kept lines of a file may hold this many characters at most.
    static constexpr qint64 kMaxCharacters = 51'000'000;

    bool exportAll(const QString& file) override;
    bool import(const QString& file) override;

    // The coordinate system of the export (a CoordSystem value; 1 after
    // construction).
    void setMode(int mode) { mode_ = mode; }
    int mode() const { return mode_; }

    // Writes the line's points into the file (replaced atomically).
    static bool writePath(const QString& file, Path* line, int mode);
    // Appends the file's points to the line.
    static bool readPath(const QString& file, Path* line);
    // The separator a file's text lines share, as readPath chooses it; 0
    // when none fits. Lines shorter than 4 characters must be left out.
    static QChar chooseSeparator(const QStringList& keptLines);

private:
    int mode_ = 1;
};
