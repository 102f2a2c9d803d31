#pragma once
// Point lists (".asc", ".csv"): one point of interest per line,
//
//   <longitude>,<latitude>,"<name>"
//
// longitude 1..30 and latitude 30..70 degrees (single precision, blanks
// around the numbers allowed), the name between the first and the last
// character, which must be double quotes. Lines without a comma, or with
// one as their first character, are skipped; any other line must be a
// record. Every record becomes a text point with the name as its sign text.
//
// Before adding the points the import asks (through the prompt interface)
// whether points outside the current 2D map are to be removed and whether a
// list of more than 500 points is to be loaded; cancelling a question ends
// the import with success and adds nothing. The points are added from the
// last to the first under a progress with a cancel button. Only read: the
// export does nothing and reports success. No signal is emitted.
//
// Codes: 23 wrong suffix, 24 a line that is neither skipped nor a record
// (or the file cannot be opened), 50 a file larger than 50,000,000 bytes or
// no usable record. ASCFormat and CSVFormat differ in their suffix, their
// text context, a warning on a format error (ASC only) and the steps of
// their progress.

#include <QList>
#include <QString>

#include "LCGeoObj/ImportExport/BaseFormat.h"

class PointListFormat : public BaseFormat {
public:
    static constexpr qint64 kMaxBytes = 50'000'000;

    bool exportAll(const QString& file) override;
    bool import(const QString& file) override;

    struct Record {
        float lon = 0, lat = 0;
        QString name;
    };
    // The records of a file's text; false at the first line that is
    // neither skipped nor a record.
    static bool parseRecords(const QByteArray& bytes, QList<Record>& records);

    struct Traits {
        const char* context;  // of the texts: the class name
        const char* suffix;
        bool warnOnFormatError;
        const char* progressLabel;
        bool progressInSteps;  // ASC: value and events every count / 150 + 1 points
    };

protected:
    explicit PointListFormat(const Traits& traits) : traits_(traits) {}

private:
    QString text(const char* source, int n = -1) const;
    int ask(const QString& question) const;
    bool formatError();
    bool noRecords();
    const Traits& traits_;
};

class ASCFormat : public PointListFormat {
public:
    ASCFormat();
};

class CSVFormat : public PointListFormat {
public:
    CSVFormat();
};
