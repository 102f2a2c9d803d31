#pragma once
// Course files (".crs"): TrainingCenterDatabase version 1 documents with one
// folder of courses, each a named line of track points.
//
// The reader does not parse XML: it scans the text for tags (names compared
// without regard to case; a tag with attributes does not match) and follows
// a small state machine, so it also reads files that are not well-formed.
// Codes: 23 the suffix is not "crs", 20 the file cannot be opened, 21 larger
// than 128 MiB, 24 a broken tag or a second course while the current one has
// no name, 10 no course. The reader adds its lines but emits no signal.
//
// The writer writes every selected line or area of at least two points as a
// course; points without times get times at 10 km/h counted from
// 2000-01-01 00:00:00 UTC. Times are written in UTC, positions with 7
// decimals, names cut to 15 characters and escaped.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "LCGeoObj/ImportExport/BaseFormat.h"
#include "LCGeoObj/PathPoint.h"

class CRSFormat : public BaseFormat {
public:
    CRSFormat();
    bool exportAll(const QString& file) override;
    bool import(const QString& file) override;

    void setMaxBytes(qint64 bytes) { maxBytes_ = bytes; }

    // One course as the scanner read it.
    struct Course {
        QString name;
        QList<PathPoint> points;
        QList<bool> positioned;  // per point: received a position
    };
    // Scans the joined text (see CRSFormat.cpp); false with the error code
    // (24) in `code`. Public for the benchmark and the fuzz target.
    static bool scan(const QString& text, QList<Course>& courses, int& code);
    // The file's lines simplified and joined without separators.
    static QString joinLines(const QByteArray& utf8);
    // "2010-05-01T10:00:00Z" at fixed places; "Z" (or "z") at the end gives UTC.
    static QDateTime parseTime(const QString& text);

private:
    qint64 maxBytes_;
};
