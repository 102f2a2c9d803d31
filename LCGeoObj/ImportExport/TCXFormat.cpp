/*
 * Imports training files of two schema versions as lines and points, and exports selected lines as
 * courses of the second version. Import parses the file into a TcxTree, picks readVersion2 or
 * readVersion1 by the root's namespace and walks down to laps, tracks and course points. Both
 * walks meet in readTrackpoints, which fills a Path, and in addLine, which decides whether that
 * line is kept. Objects are added while the walk goes on, after the whole file has been parsed
 * without error. Export builds the document in memory first and touches the target file last.
 */
#include "LCGeoObj/ImportExport/TCXFormat.h"

#include <QFile>
#include <QSaveFile>
#include <QTimeZone>
#include <QXmlStreamWriter>

#include <cmath>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/GeoPositionCheck.h"
#include "LCGeoObj/ImportExport/ExportSupport.h"
#include "LCGeoObj/ImportExport/TcxTree.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "geometry/core/NumberText.h"

namespace tcxns {
// Compared as exact strings with the root's xmlns attribute; a file with any other value is
// refused with code 23.
const QString kVersion1 = QStringLiteral("http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v1");
const QString kVersion2 = QStringLiteral("http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2");
}  // namespace tcxns

namespace {

// Descendants of a name in document order.
template <typename F>
void forEachBelow(const TcxElement& e, const QString& name, F f) {
    // Searches at any depth, whereas forEachChild below sees direct children only. Where an
    // element can contain others of its own name, the choice between the two decides whether the
    // inner ones are read.
    for (const TcxElement& d : e.elementsByTagName(name)) f(d);
}

// Direct children of a name.
template <typename F>
void forEachChild(const TcxElement& e, const QString& name, F f) {
    for (TcxElement c = e.firstChildElement(name); !c.isNull(); c = c.nextSiblingElement(name)) f(c);
}

// Climbs through all ancestors, because an activity of a session sits inside FirstSport or
// NextSport and not directly below the session.
bool insideMultiSport(const TcxElement& e) {
    for (TcxElement n = e.parentElement(); !n.isNull(); n = n.parentElement())
        if (n.tagName() == u"MultiSportSession") return true;
    return false;
}

bool finiteNumber(const QString& text, double& out) {
    bool ok = false;
    out = text.toDouble(&ok);
    return ok && std::isfinite(out);
}

QString significant6(double v) { return QString::fromStdString(kex::num::general(v, 6)); }
// One unit of the seventh decimal is about a centimetre on the ground.
QString degrees(double v) { return QString::fromStdString(kex::num::fixed(v, 7)); }

}  // namespace

// The same limit serves twice: import compares the file size with it and hands it to the tree
// reader.
TCXFormat::TCXFormat() { caps_.maxBytes = importexport::kTcxMaxBytes; }

// A trailing Z or an offset is kept in the result's time spec, a text with neither counts as local
// time, and an unreadable one gives an invalid QDateTime.
QDateTime TCXFormat::parseTime(const QString& text) {
    return QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
}

// Fractions of a second are dropped. The suffix follows the time spec, so a time read by parseTime
// keeps its kind: Z for UTC, none for local time, otherwise the offset.
QString TCXFormat::timeText(const QDateTime& t) {
    const QString clock = t.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    switch (t.timeSpec()) {
        case Qt::UTC:
            return clock + u'Z';
        case Qt::LocalTime:
            return clock;
        default: {
            const int offset = t.offsetFromUtc();
            if (offset == 0 && t.timeSpec() == Qt::OffsetFromUTC) return clock + QStringLiteral("+00:00");
            // The offset in whole minutes: -12600 seconds give 210, written as -03:30.
            const int a = std::abs(offset) / 60;
            return clock + (offset < 0 ? u'-' : u'+') +
                   QStringLiteral("%1:%2")
                       .arg(a / 60, 2, 10, QLatin1Char('0'))
                       .arg(a % 60, 2, 10, QLatin1Char('0'));
        }
    }
}

bool TCXFormat::import(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        errorCode = 20;
        return false;
    }
    // Refuses an oversized file before parsing starts. The result is filled in by hand so that the
    // message comes from the same function as for errors found while reading.
    if (in.size() > caps_.maxBytes) {
        errorCode = 21;
        XmlReadResult tooLarge;
        tooLarge.error = XmlReadError::TooLarge;
        errorDetail = xmlReadReason(tooLarge, caps_);
        return false;
    }
    // Read piece by piece into a tree that keeps each track point as a few
    // values: a large recording is never held whole.
    TcxTree tree;
    const XmlReadResult r = tree.read(in, caps_, tcxns::kVersion2);
    in.close();
    if (!r.ok()) {
        errorCode = importexport::codeOfReadError(r, 24);
        errorDetail = xmlReadReason(r, caps_);
        return false;
    }
    // Elements refer to the tree by pointer, so the tree has to outlive the whole walk below.
    const TcxElement root(&tree, tree.root);
    if (root.tagName() != u"TrainingCenterDatabase") {
        errorCode = 23;
        return false;
    }
    const QString ns = root.attribute(QStringLiteral("xmlns"));
    if (ns == tcxns::kVersion2) {
        isVersion2 = true;
        readVersion2(root);
    } else if (ns == tcxns::kVersion1) {
        isVersion2 = false;
        readVersion1(root);
    } else {
        errorCode = 23;
        return false;
    }
    return true;
}

// Takes over the line: it is either added to the manager or, without points, deleted. Callers must
// not use the pointer afterwards.
void TCXFormat::addLine(Path* line) {
    if (line->pointCount() > 0) {
        line->pointsChanged();
        GeoObjectManager::instance()->addObject(line);
    } else {
        delete line;
    }
}

// The list signal is sent once after everything has been read, not per object.
void TCXFormat::readVersion2(const TcxElement& root) {
    forEachBelow(root, QStringLiteral("Course"), [&](const TcxElement& c) { readCourse(c); });
    forEachBelow(root, QStringLiteral("Activities"), [&](const TcxElement& activities) {
        // Activities of a multisport session are read once, under the
        // session's names.
        forEachBelow(activities, QStringLiteral("Activity"), [&](const TcxElement& a) {
            if (!insideMultiSport(a)) readActivity(a, QString());
        });
        forEachBelow(activities, QStringLiteral("MultiSportSession"),
                     [&](const TcxElement& s) { readMultiSportSession(s); });
    });
    emit GeoObjectManager::instance()->sigObjectListChanged();
    errorCode = 0;
}

// All tracks below the course, whatever laps they are spread over, are joined into one line. The
// course points become objects of their own and are kept even if the line turns out empty.
void TCXFormat::readCourse(const TcxElement& course) {
    Path* line = new Path(Path::kLine);
    const std::vector<TcxElement> names = course.elementsByTagName(QStringLiteral("Name"));
    line->setName(names.empty() ? QString() : names.front().text());
    forEachBelow(course, QStringLiteral("Track"), [&](const TcxElement& t) { readTrackpoints(t, *line); });
    addLine(line);
    forEachBelow(course, QStringLiteral("CoursePoint"), [&](const TcxElement& p) { readCoursePoint(p); });
}

// An activity gives one line per lap, not one for the whole. The name is the prefix and the sport,
// to which readLap appends an underscore and the lap's start time.
void TCXFormat::readActivity(const TcxElement& activity, const QString& prefix) {
    const QString name = prefix + activity.attribute(QStringLiteral("Sport"));
    forEachBelow(activity, QStringLiteral("Lap"), [&](const TcxElement& lap) { readLap(lap, name); });
}

// Also used for transitions and for the laps of version 1 runs, as it needs nothing but a
// StartTime attribute and tracks below the element.
void TCXFormat::readLap(const TcxElement& lap, const QString& name) {
    Path* line = new Path(Path::kLine);
    line->setName(name + u'_' + lap.attribute(QStringLiteral("StartTime")));
    forEachBelow(lap, QStringLiteral("Track"), [&](const TcxElement& t) { readTrackpoints(t, *line); });
    addLine(line);
}

// Relies on the order of the children: the first may be the Id, the second is tested for
// FirstSport. If the first is something else, the id in the names stays empty.
void TCXFormat::readMultiSportSession(const TcxElement& session) {
    const TcxElement first = session.firstChildElement();
    if (first.isNull()) return;
    const QString id = first.tagName() == u"Id" ? first.text() : QString();
    const QString prefix = QStringLiteral("MultiSport_") + id + u'_';
    const TcxElement second = first.nextSiblingElement();
    if (second.isNull()) return;
    if (second.tagName() == u"FirstSport")
        readActivity(second.firstChildElement(), prefix + QStringLiteral("FirstSport_"));
    const std::vector<TcxElement> next = session.elementsByTagName(QStringLiteral("NextSport"));
    // Names carry the position of the NextSport, counted from 0. With id A, the first one's biking
    // activity gives lines starting with MultiSport_A__0_ActivityBiking; the prefix and the number
    // each bring an underscore.
    for (std::size_t n = 0; n < next.size(); ++n) {
        TcxElement child = next[n].firstChildElement();
        if (child.isNull()) return;
        const QString number = QStringLiteral("_") + QString::number(qulonglong(n));
        // A transition stands before the activity, so it is read first and the walk then moves on
        // to its sibling.
        if (child.tagName() == u"Transition") {
            readLap(child, prefix + number + QStringLiteral("_Transition"));
            child = child.nextSiblingElement();
            if (child.isNull()) return;
        }
        if (child.tagName() == u"Activity")
            readActivity(child, prefix + number + QStringLiteral("_Activity"));
    }
}

void TCXFormat::readTrackpoints(const TcxElement& element, Path& line) {
    // The values a track point lacks are taken over from the track point
    // before (within this element).
    TcxSample held;
    // NaN stands for a value not seen yet. Track points before the first position are therefore
    // dropped, and no height is set until one has been read. The sample is local to the call, so
    // nothing is carried from one track to the next.
    held.lat = held.lon = held.height = std::nan("");
    forEachBelow(element, QStringLiteral("Trackpoint"), [&](const TcxElement& tp) {
        const TcxSample* s = tp.sample();
        if (!s) return;
        if (s->has & TcxSample::kTime) held.time = s->time;
        // Latitude and longitude are taken over as a pair, so a point never mixes coordinates of
        // two track points. If the first point has a position and height 200 and the second only a
        // time, the second repeats that position and height.
        if (s->has & TcxSample::kPosition) held.lat = s->lat, held.lon = s->lon;
        if (s->has & TcxSample::kHeight) held.height = s->height;
        // The flag travels with the value: an unreadable pulse replaces a good one held from
        // before, and the points get no pulse until a readable one follows. Cadence works alike.
        if (s->has & TcxSample::kPulse) held.pulse = s->pulse, held.pulseOk = s->pulseOk;
        if (s->has & TcxSample::kCadence) held.cadence = s->cadence, held.cadenceOk = s->cadenceOk;
        // A latitude that is not a finite number leaves the point out; an
        // unreadable longitude counts as 0, one that is not finite leaves it
        // out as does a position off the globe.
        if (std::isnan(held.lat)) return;
        const double lo = std::isnan(held.lon) ? 0.0 : held.lon;
        if (!geocheck::validPosition(lo, held.lat)) return;
        PathPoint p;
        p.setGeoPosition(lo, held.lat);
        if (!std::isnan(held.height)) p.setHeight(held.height);
        if (held.pulseOk) p.setPulse(held.pulse);
        if (held.cadenceOk) p.setRPM(held.cadence);
        if (held.time.isValid()) p.setDateTime(held.time);
        line.addPoint(p, true);
    });
}

// Adds the point directly, without a link to the line of its course. A latitude that is not a
// finite number leaves it out.
void TCXFormat::readCoursePoint(const TcxElement& coursePoint) {
    double lat = 0.0, lon = 0.0;
    const TcxElement position = coursePoint.firstChildElement(QStringLiteral("Position"));
    if (!finiteNumber(position.firstChildElement(QStringLiteral("LatitudeDegrees")).text(), lat)) return;
    const QString lonText = position.firstChildElement(QStringLiteral("LongitudeDegrees")).text();
    if (!finiteNumber(lonText, lon)) {
        // Unreadable counts as 0; a number that is not finite leaves the point out.
        bool ok = false;
        // Tells the failures of finiteNumber apart. An unreadable text such as "abc" gives 0 with
        // ok false and passes; "nan" has ok true, and an overflowing "1e999" gives infinity, so
        // both return.
        if (lonText.toDouble(&ok) != 0.0 || ok) return;
        lon = 0.0;
    }
    if (!geocheck::validPosition(lon, lat)) return;
    const QString name = coursePoint.firstChildElement(QStringLiteral("Name")).text();
    POI* poi = new POI(1, 1);
    poi->setGeoPosition(P2D(lon, lat));
    poi->setName(name);
    poi->setText(2, name);
    poi->setDateTime(parseTime(coursePoint.firstChildElement(QStringLiteral("Time")).text()));
    GeoObjectManager::instance()->addObject(poi);
}

// Courses and history lie in separate branches of the root, and either may be absent.
void TCXFormat::readVersion1(const TcxElement& root) {
    forEachBelow(root, QStringLiteral("Courses"), [&](const TcxElement& courses) {
        forEachBelow(courses, QStringLiteral("CourseFolder"),
                     [&](const TcxElement& f) { readCourseFolder(f); });
    });
    forEachBelow(root, QStringLiteral("History"), [&](const TcxElement& h) { readHistory(h); });
    errorCode = 0;
}

// Recurses into nested folders; the folder names are not used, so courses from all depths end up
// side by side.
void TCXFormat::readCourseFolder(const TcxElement& folder) {
    for (TcxElement c = folder.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == u"Course")
            readVersion1Course(c);
        else if (c.tagName() == u"Folder")
            readCourseFolder(c);
    }
}

// The children are taken in file order, and the line exists only from the Name on. A track before
// it is ignored, and a second Name deletes the line begun so far with its points: of Name, Track,
// Name, Track only the last track remains.
void TCXFormat::readVersion1Course(const TcxElement& course) {
    Path* line = nullptr;
    for (TcxElement c = course.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString tag = c.tagName();
        if (tag == u"Name") {
            delete line;
            line = new Path(Path::kLine);
            line->setName(c.text());
        } else if (tag == u"Track" && line) {
            readTrackpoints(c, *line);
        } else if (tag == u"CoursePoint") {
            readCoursePoint(c);
        }
    }
    if (line) addLine(line);
}

// The tag itself serves as the sport and becomes the start of the line names; multisport folders
// take their names from the sessions inside.
void TCXFormat::readHistory(const TcxElement& history) {
    for (TcxElement c = history.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString tag = c.tagName();
        if (tag == u"Running" || tag == u"Biking" || tag == u"Other")
            readHistoryFolder(c, tag);
        else if (tag == u"MultiSport")
            readMultiSportFolder(c);
    }
}

// The sport is handed down unchanged, so a run in a nested folder is named like one at the top.
void TCXFormat::readHistoryFolder(const TcxElement& folder, const QString& sport) {
    for (TcxElement c = folder.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == u"Folder")
            readHistoryFolder(c, sport);
        else if (c.tagName() == u"Run")
            readRun(c, sport);
    }
}

// Takes the direct laps only; each becomes a line of its own.
void TCXFormat::readRun(const TcxElement& run, const QString& prefix) {
    forEachChild(run, QStringLiteral("Lap"), [&](const TcxElement& lap) { readLap(lap, prefix); });
}

void TCXFormat::readMultiSportFolder(const TcxElement& folder) {
    for (TcxElement c = folder.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == u"Folder")
            readMultiSportFolder(c);
        else if (c.tagName() == u"MultiSportSession")
            readVersion1MultiSportSession(c);
    }
}

void TCXFormat::readVersion1MultiSportSession(const TcxElement& session) {
    for (TcxElement c = session.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == u"FirstSport")
            readFirstSport(c);
        else if (c.tagName() == u"NextSport")
            readNextSport(c);
    }
}

// Serves NextSport as well, since both hold their runs as direct children and name the sport in an
// attribute.
void TCXFormat::readFirstSport(const TcxElement& sport) {
    const QString prefix = QStringLiteral("Multisport_") + sport.attribute(QStringLiteral("Sport"));
    forEachChild(sport, QStringLiteral("Run"), [&](const TcxElement& run) { readRun(run, prefix); });
}

void TCXFormat::readNextSport(const TcxElement& sport) {
    // A transition is a lap: read as a line like the transitions of version 2.
    forEachChild(sport, QStringLiteral("Transition"),
                 [&](const TcxElement& t) { readLap(t, QStringLiteral("Multisport_Transition")); });
    // The runs follow the transition, so the lines are added in that order.
    readFirstSport(sport);
}

// An element without usable track points leaves no object behind, because addLine deletes the
// empty line.
void TCXFormat::readTrackAsPath(const TcxElement& element, const QString& name) {
    Path* line = new Path(Path::kLine);
    line->setName(name);
    readTrackpoints(element, *line);
    addLine(line);
}

// ------------------------------------------------------------------ writer

bool TCXFormat::exportAll(const QString& file) {
    const QList<LCGeoObject*> objects = importexport::selection();
    if (objects.isEmpty()) {
        errorCode = 10;
        return false;
    }
    // Streamed in the layout of a DOM printed with an indent of one blank,
    // with the root's attributes in a fixed order.
    QByteArray document;
    QXmlStreamWriter w(&document);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartElement(QStringLiteral("TrainingCenterDatabase"));
    w.writeAttribute(QStringLiteral("xmlns"), tcxns::kVersion2);
    w.writeAttribute(QStringLiteral("xmlns:xsi"),
                     QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    w.writeAttribute(
        QStringLiteral("xsi:schemaLocation"),
        tcxns::kVersion2 + QStringLiteral(" http://www.garmin.com/xmlschemas/TrainingCenterDatabasev2.xsd"));
    w.writeStartElement(QStringLiteral("Courses"));
    // Every element text passes through xmlLegalText here, so that characters XML forbids in a
    // name do not spoil the document.
    auto text = [&w](const char* name, const QString& value) {
        w.writeTextElement(QLatin1String(name), xmlLegalText(value));
    };
    // Takes the latitude first, while P2D holds the longitude in x; callers with a P2D pass y
    // before x.
    auto position = [&](double lat, double lon) {
        w.writeStartElement(QStringLiteral("Position"));
        text("LatitudeDegrees", degrees(lat));
        text("LongitudeDegrees", degrees(lon));
        w.writeEndElement();
    };
    // Starting point of the computed times. It is a local time, so timeText writes these without a
    // suffix.
    const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0));
    GeoObjectManager* gom = GeoObjectManager::instance();
    for (LCGeoObject* o : objects) {
        Path* path = dynamic_cast<Path*>(o);
        // A line with a point off the globe is left out whole: its distances
        // and times would not be numbers either.
        if (!path || !geocheck::validPositions(*path)) continue;
        w.writeStartElement(QStringLiteral("Course"));
        text("Name", path->name());
        w.writeStartElement(QStringLiteral("Track"));
        // One point without a time switches the whole line to computed times, which keeps real and
        // invented times from being mixed.
        const bool hasTimes = path->allPointsHaveTime();
        double distance = 0.0;
        for (int i = 0; i < path->pointCount(); ++i) {
            if (i > 0) {
                const P2D a = path->pointPosition(i - 1), b = path->pointPosition(i);
                // Sums the plane distances between neighbouring points; heights do not count. The
                // sum only feeds the computed time and is not written.
                distance += std::hypot(b.x - a.x, b.y - a.y);
            }
            PathPoint& p = *path->point(i);
            // Truncated to whole milliseconds after rounding to microseconds
            // (a projection's last bits never take a millisecond away).
            const double ms = std::round(distance / 2.7777777777777777 * 1e6) / 1e3;
            // A distance of 100 gives 36 seconds, so that point is stamped 00:00:36 on the
            // starting day. Since timeText drops fractions, points close together may share a
            // time.
            const QDateTime computed = epoch.addMSecs(importexport::clampedMilliseconds(ms));
            const QDateTime t = hasTimes && p.getDateTime().isValid() ? p.getDateTime() : computed;
            w.writeStartElement(QStringLiteral("Trackpoint"));
            text("Time", timeText(t));
            position(p.latitude(), p.longitude());
            if (const double height = importexport::pointHeight(p); geocheck::finite(height))
                text("AltitudeMeters", significant6(height));
            if (p.hasPulse() && geocheck::finite(p.pulse())) {
                // Limited before the conversion, because casting a double beyond the range of int
                // is undefined. A pulse of 300 becomes 255, and one of 0.6 becomes 0 and is left
                // out.
                const int bpm = int(std::clamp(p.pulse(), 0.0, 255.0));
                if (bpm != 0) {
                    w.writeStartElement(QStringLiteral("HeartRateBpm"));
                    w.writeAttribute(QStringLiteral("xsi:type"),
                                     QStringLiteral("HeartRateInBeatsPerMinute_t"));
                    text("Value", QString::number(bpm));
                    w.writeEndElement();
                }
            }
            // Unlike the pulse, a cadence of 0 is written, and the upper limit is 254. Fractions
            // are cut off: 95.7 gives 95.
            if (p.hasRPM() && geocheck::finite(p.rpm()))
                text("Cadence", QString::number(int(std::clamp(p.rpm(), 0.0, 254.0))));
            w.writeEndElement();
        }
        w.writeEndElement();  // Track
        // A second pass, because the course points follow the finished Track instead of standing
        // between its points.
        for (int i = 0; i < path->pointCount(); ++i) {
            PathPoint& p = *path->point(i);
            if (!p.hasLinkId()) continue;
            // The linked object may be gone or be of another kind; the cast then gives null and
            // the link is skipped.
            POI* poi = dynamic_cast<POI*>(gom->findObjectById(p.linkId()));
            if (!poi || !geocheck::validPosition(poi->geoPosition())) continue;
            w.writeStartElement(QStringLiteral("CoursePoint"));
            // At most ten characters are kept: "Kaffeepause" becomes "Kaffeepaus".
            text("Name", poi->name().left(10));
            text("Time", poi->dateTime().isValid() ? timeText(poi->dateTime())
                                                   : QStringLiteral("2000-01-01T00:00:00"));
            position(poi->geoPosition().y, poi->geoPosition().x);
            // The height is that of the track point holding the link, while the position above is
            // the linked point's own.
            if (const double height = importexport::pointHeight(p); geocheck::finite(height))
                text("AltitudeMeters", significant6(height));
            text("PointType", QStringLiteral("Generic"));
            w.writeEndElement();
        }
        w.writeEndElement();  // Course
    }
    w.writeEndElement();  // Courses
    w.writeEndElement();
    w.writeEndDocument();
    while (document.startsWith('\n')) document.remove(0, 1);
    // The declaration is put in front by hand, since writeStartDocument is never called; leading
    // line breaks were removed above so that the root follows directly.
    document.prepend("<?xml version=\"1.0\" encoding=\"utf-8\"  standalone=\"no\"?>\n");
    // The file is opened only once the document is complete, and replaced only on commit, so a
    // failed export leaves an existing file unchanged.
    QSaveFile out(file);
    if (!importexport::openForWriting(out, errorCode)) return false;
    if (!importexport::writeAndCommit(out, document, errorCode)) return false;
    errorCode = 0;
    return true;
}
