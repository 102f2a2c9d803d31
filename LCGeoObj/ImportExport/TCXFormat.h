#pragma once
// TCX files (TrainingCenterDatabase version 1 and 2).
//
// Reading: the document is read piece by piece through the capped XML reader
// into a compact element tree (TcxTree.h; no namespace processing), walked
// like a DOM by element names; courses become lines whose course points
// become text points, every lap of an activity becomes one line. Codes: 20
// the file cannot be opened, 21 larger than the caps allow, 24 not
// well-formed, 23 the root is not TrainingCenterDatabase of version 1 or 2.
// Lines are added one by one as they are read; version 2 emits
// sigObjectListChanged once at the end.
//
// Writing: the selected lines as version 2 courses, streamed and saved
// through a QSaveFile (10 nothing selected, 20 cannot open, 22 cannot commit).
// The text has the layout of a DOM printed with an indent of one blank.

#include <QDateTime>
#include <QString>

#include "LCGeoObj/ImportExport/BaseFormat.h"
#include "LCGeoObj/ImportExport/TcxTree.h"
#include "UtilsLib/CappedXmlReader.h"

class Path;

namespace tcxns {
extern const QString kVersion1;
extern const QString kVersion2;
}  // namespace tcxns

class TCXFormat : public BaseFormat {
public:
    TCXFormat();
    bool exportAll(const QString& file) override;
    bool import(const QString& file) override;

    void setCaps(const XmlCaps& caps) { caps_ = caps; }

    // ISO 8601 with "Z", an offset or no zone (local); fractions become
    // milliseconds. Invalid when the text does not parse.
    static QDateTime parseTime(const QString& text);
    // The written form: no fraction; "Z", "+hh:mm" or nothing for local time.
    static QString timeText(const QDateTime& t);

    bool isVersion2 = false;

    // Reading steps (each adds what it builds to GeoObjectManager).
    void readVersion2(const TcxElement& root);
    void readCourse(const TcxElement& course);
    void readActivity(const TcxElement& activity, const QString& prefix);
    void readLap(const TcxElement& lap, const QString& name);
    void readMultiSportSession(const TcxElement& session);
    void readTrackpoints(const TcxElement& element, Path& line);
    void readCoursePoint(const TcxElement& coursePoint);
    void readVersion1(const TcxElement& root);
    void readCourseFolder(const TcxElement& folder);
    void readVersion1Course(const TcxElement& course);
    void readHistory(const TcxElement& history);
    void readHistoryFolder(const TcxElement& folder, const QString& sport);
    void readRun(const TcxElement& run, const QString& prefix);
    void readMultiSportFolder(const TcxElement& folder);
    void readVersion1MultiSportSession(const TcxElement& session);
    void readFirstSport(const TcxElement& sport);
    void readNextSport(const TcxElement& sport);
    void readTrackAsPath(const TcxElement& element, const QString& name);

private:
    // Adds the line when it has points, else deletes it.
    void addLine(Path* line);
    XmlCaps caps_;
};
