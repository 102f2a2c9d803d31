#include "LCGeoObj/ImportExport/TCXFormat.h"

#include <QDomDocument>
#include <QSaveFile>
#include <QTimeZone>
#include <QXmlStreamWriter>

#include <cmath>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/ExportSupport.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "geometry/core/NumberText.h"

namespace tcxns {
const QString kVersion1 = QStringLiteral("http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v1");
const QString kVersion2 = QStringLiteral("http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2");
}  // namespace tcxns

namespace {

// Descendants of a name in document order.
template <typename F>
void forEachBelow(const QDomElement& e, const QString& name, F f) {
    const QDomNodeList list = e.elementsByTagName(name);
    for (int i = 0; i < list.size(); ++i) f(list.item(i).toElement());
}

// Direct children of a name.
template <typename F>
void forEachChild(const QDomElement& e, const QString& name, F f) {
    for (QDomElement c = e.firstChildElement(name); !c.isNull(); c = c.nextSiblingElement(name)) f(c);
}

bool insideMultiSport(const QDomElement& e) {
    for (QDomNode n = e.parentNode(); !n.isNull(); n = n.parentNode())
        if (n.isElement() && n.toElement().tagName() == u"MultiSportSession") return true;
    return false;
}

bool finiteNumber(const QString& text, double& out) {
    bool ok = false;
    out = text.toDouble(&ok);
    return ok && std::isfinite(out);
}

QString significant6(double v) { return QString::fromStdString(kex::num::general(v, 6)); }
QString degrees(double v) { return QString::fromStdString(kex::num::fixed(v, 7)); }

}  // namespace

TCXFormat::TCXFormat() { caps_.maxBytes = importexport::kTcxMaxBytes; }

QDateTime TCXFormat::parseTime(const QString& text) {
    return QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
}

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
            const int a = std::abs(offset) / 60;
            return clock + (offset < 0 ? u'-' : u'+') +
                   QStringLiteral("%1:%2")
                       .arg(a / 60, 2, 10, QLatin1Char('0'))
                       .arg(a % 60, 2, 10, QLatin1Char('0'));
        }
    }
}

bool TCXFormat::import(const QString& file) {
    QByteArray bytes;
    XmlReadResult r = readCappedBytes(file, caps_.maxBytes, bytes);
    if (!r.ok()) {
        errorCode = r.error == XmlReadError::OpenFailed ? 20 : r.error == XmlReadError::TooLarge ? 21 : 24;
        return false;
    }
    QDomDocument doc;
    r = readCappedDom(bytes, doc, caps_, false);
    bytes = QByteArray();
    if (!r.ok()) {
        errorCode = importexport::codeOfReadError(r, 24);
        return false;
    }
    const QDomElement root = doc.documentElement();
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

void TCXFormat::addLine(Path* line) {
    if (line->pointCount() > 0) {
        line->pointsChanged();
        GeoObjectManager::instance()->addObject(line);
    } else {
        delete line;
    }
}

void TCXFormat::readVersion2(const QDomElement& root) {
    forEachBelow(root, QStringLiteral("Course"), [&](const QDomElement& c) { readCourse(c); });
    forEachBelow(root, QStringLiteral("Activities"), [&](const QDomElement& activities) {
        // Activities of a multisport session are read once, under the
        // session's names.
        forEachBelow(activities, QStringLiteral("Activity"), [&](const QDomElement& a) {
            if (!insideMultiSport(a)) readActivity(a, QString());
        });
        forEachBelow(activities, QStringLiteral("MultiSportSession"),
                     [&](const QDomElement& s) { readMultiSportSession(s); });
    });
    emit GeoObjectManager::instance()->sigObjectListChanged();
    errorCode = 0;
}

void TCXFormat::readCourse(const QDomElement& course) {
    Path* line = new Path(Path::kLine);
    const QDomNodeList names = course.elementsByTagName(QStringLiteral("Name"));
    line->setName(names.isEmpty() ? QString() : names.item(0).toElement().text());
    forEachBelow(course, QStringLiteral("Track"), [&](const QDomElement& t) { readTrackpoints(t, *line); });
    addLine(line);
    forEachBelow(course, QStringLiteral("CoursePoint"), [&](const QDomElement& p) { readCoursePoint(p); });
}

void TCXFormat::readActivity(const QDomElement& activity, const QString& prefix) {
    const QString name = prefix + activity.attribute(QStringLiteral("Sport"));
    forEachBelow(activity, QStringLiteral("Lap"), [&](const QDomElement& lap) { readLap(lap, name); });
}

void TCXFormat::readLap(const QDomElement& lap, const QString& name) {
    Path* line = new Path(Path::kLine);
    line->setName(name + u'_' + lap.attribute(QStringLiteral("StartTime")));
    forEachBelow(lap, QStringLiteral("Track"), [&](const QDomElement& t) { readTrackpoints(t, *line); });
    addLine(line);
}

void TCXFormat::readMultiSportSession(const QDomElement& session) {
    const QDomElement first = session.firstChildElement();
    if (first.isNull()) return;
    const QString id = first.tagName() == u"Id" ? first.text() : QString();
    const QString prefix = QStringLiteral("MultiSport_") + id + u'_';
    const QDomElement second = first.nextSiblingElement();
    if (second.isNull()) return;
    if (second.tagName() == u"FirstSport")
        readActivity(second.firstChildElement(), prefix + QStringLiteral("FirstSport_"));
    const QDomNodeList next = session.elementsByTagName(QStringLiteral("NextSport"));
    for (int n = 0; n < next.size(); ++n) {
        QDomElement child = next.item(n).toElement().firstChildElement();
        if (child.isNull()) return;
        const QString number = QStringLiteral("_") + QString::number(n);
        if (child.tagName() == u"Transition") {
            readLap(child, prefix + number + QStringLiteral("_Transition"));
            child = child.nextSiblingElement();
            if (child.isNull()) return;
        }
        if (child.tagName() == u"Activity")
            readActivity(child, prefix + number + QStringLiteral("_Activity"));
    }
}

void TCXFormat::readTrackpoints(const QDomElement& element, Path& line) {
    QString time, lat, lon, height, pulse, cadence;
    forEachBelow(element, QStringLiteral("Trackpoint"), [&](const QDomElement& tp) {
        for (QDomElement c = tp.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
            const QString tag = c.tagName();
            if (tag == u"Time") {
                time = c.text();
            } else if (tag == u"Position") {
                lat = c.firstChildElement(QStringLiteral("LatitudeDegrees")).text();
                lon = c.firstChildElement(QStringLiteral("LongitudeDegrees")).text();
            } else if (tag == u"AltitudeMeters") {
                height = c.text();
            } else if (tag == u"HeartRateBpm") {
                pulse = isVersion2 ? c.firstChildElement(QStringLiteral("Value")).text() : c.text();
            } else if (tag == u"Cadence") {
                cadence = c.text();
            }
        }
        double la = 0.0, lo = 0.0;
        if (!finiteNumber(lat, la)) return;
        if (!finiteNumber(lon, lo)) lo = 0.0;
        // A position off the globe is left out like an unreadable latitude.
        if (std::fabs(la) > 90.0 || std::fabs(lo) > 180.0) return;
        PathPoint p;
        p.setGeoPosition(lo, la);
        double h = 0.0;
        if (finiteNumber(height, h)) p.setHeight(h);
        bool ok = false;
        const int bpm = pulse.toInt(&ok, 10);
        if (ok) p.setPulse(bpm);
        const int rpm = cadence.toInt(&ok, 10);
        if (ok) p.setRPM(rpm);
        const QDateTime t = parseTime(time);
        if (t.isValid()) p.setDateTime(t);
        line.addPoint(p, true);
    });
}

void TCXFormat::readCoursePoint(const QDomElement& coursePoint) {
    double lat = 0.0, lon = 0.0;
    const QDomElement position = coursePoint.firstChildElement(QStringLiteral("Position"));
    if (!finiteNumber(position.firstChildElement(QStringLiteral("LatitudeDegrees")).text(), lat)) return;
    if (!finiteNumber(position.firstChildElement(QStringLiteral("LongitudeDegrees")).text(), lon)) lon = 0.0;
    if (std::fabs(lat) > 90.0 || std::fabs(lon) > 180.0) return;
    const QString name = coursePoint.firstChildElement(QStringLiteral("Name")).text();
    POI* poi = new POI(1, 1);
    poi->setGeoPosition(P2D(lon, lat));
    poi->setName(name);
    poi->setText(2, name);
    poi->setDateTime(parseTime(coursePoint.firstChildElement(QStringLiteral("Time")).text()));
    GeoObjectManager::instance()->addObject(poi);
}

void TCXFormat::readVersion1(const QDomElement& root) {
    forEachBelow(root, QStringLiteral("Courses"), [&](const QDomElement& courses) {
        forEachBelow(courses, QStringLiteral("CourseFolder"),
                     [&](const QDomElement& f) { readCourseFolder(f); });
    });
    forEachBelow(root, QStringLiteral("History"), [&](const QDomElement& h) { readHistory(h); });
    errorCode = 0;
}

void TCXFormat::readCourseFolder(const QDomElement& folder) {
    for (QDomElement c = folder.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == u"Course")
            readVersion1Course(c);
        else if (c.tagName() == u"Folder")
            readCourseFolder(c);
    }
}

void TCXFormat::readVersion1Course(const QDomElement& course) {
    Path* line = nullptr;
    for (QDomElement c = course.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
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

void TCXFormat::readHistory(const QDomElement& history) {
    for (QDomElement c = history.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString tag = c.tagName();
        if (tag == u"Running" || tag == u"Biking" || tag == u"Other")
            readHistoryFolder(c, tag);
        else if (tag == u"MultiSport")
            readMultiSportFolder(c);
    }
}

void TCXFormat::readHistoryFolder(const QDomElement& folder, const QString& sport) {
    for (QDomElement c = folder.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == u"Folder")
            readHistoryFolder(c, sport);
        else if (c.tagName() == u"Run")
            readRun(c, sport);
    }
}

void TCXFormat::readRun(const QDomElement& run, const QString& prefix) {
    forEachChild(run, QStringLiteral("Lap"), [&](const QDomElement& lap) { readLap(lap, prefix); });
}

void TCXFormat::readMultiSportFolder(const QDomElement& folder) {
    for (QDomElement c = folder.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == u"Folder")
            readMultiSportFolder(c);
        else if (c.tagName() == u"MultiSportSession")
            readVersion1MultiSportSession(c);
    }
}

void TCXFormat::readVersion1MultiSportSession(const QDomElement& session) {
    for (QDomElement c = session.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        if (c.tagName() == u"FirstSport")
            readFirstSport(c);
        else if (c.tagName() == u"NextSport")
            readNextSport(c);
    }
}

void TCXFormat::readFirstSport(const QDomElement& sport) {
    const QString prefix = QStringLiteral("Multisport_") + sport.attribute(QStringLiteral("Sport"));
    forEachChild(sport, QStringLiteral("Run"), [&](const QDomElement& run) { readRun(run, prefix); });
}

void TCXFormat::readNextSport(const QDomElement& sport) {
    // A transition is a lap: read as a line like the transitions of version 2.
    forEachChild(sport, QStringLiteral("Transition"),
                 [&](const QDomElement& t) { readLap(t, QStringLiteral("Multisport_Transition")); });
    readFirstSport(sport);
}

void TCXFormat::readTrackAsPath(const QDomElement& element, const QString& name) {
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
    auto text = [&w](const char* name, const QString& value) {
        w.writeTextElement(QLatin1String(name), xmlLegalText(value));
    };
    auto position = [&](double lat, double lon) {
        w.writeStartElement(QStringLiteral("Position"));
        text("LatitudeDegrees", degrees(lat));
        text("LongitudeDegrees", degrees(lon));
        w.writeEndElement();
    };
    const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0));
    GeoObjectManager* gom = GeoObjectManager::instance();
    for (LCGeoObject* o : objects) {
        Path* path = dynamic_cast<Path*>(o);
        if (!path) continue;
        w.writeStartElement(QStringLiteral("Course"));
        text("Name", path->name());
        w.writeStartElement(QStringLiteral("Track"));
        const bool hasTimes = path->allPointsHaveTime();
        double distance = 0.0;
        for (int i = 0; i < path->pointCount(); ++i) {
            if (i > 0) {
                const P2D a = path->pointPosition(i - 1), b = path->pointPosition(i);
                distance += std::hypot(b.x - a.x, b.y - a.y);
            }
            PathPoint& p = *path->point(i);
            // Truncated to whole milliseconds after rounding to microseconds
            // (a projection's last bits never take a millisecond away).
            const double ms = std::round(distance / 2.7777777777777777 * 1e6) / 1e3;
            const QDateTime computed = epoch.addMSecs(importexport::clampedMilliseconds(ms));
            const QDateTime t = hasTimes && p.getDateTime().isValid() ? p.getDateTime() : computed;
            w.writeStartElement(QStringLiteral("Trackpoint"));
            text("Time", timeText(t));
            position(p.latitude(), p.longitude());
            text("AltitudeMeters", significant6(importexport::pointHeight(p)));
            if (p.hasPulse()) {
                const int bpm = int(std::clamp(p.pulse(), 0.0, 255.0));
                if (bpm != 0) {
                    w.writeStartElement(QStringLiteral("HeartRateBpm"));
                    w.writeAttribute(QStringLiteral("xsi:type"),
                                     QStringLiteral("HeartRateInBeatsPerMinute_t"));
                    text("Value", QString::number(bpm));
                    w.writeEndElement();
                }
            }
            if (p.hasRPM()) text("Cadence", QString::number(int(std::clamp(p.rpm(), 0.0, 254.0))));
            w.writeEndElement();
        }
        w.writeEndElement();  // Track
        for (int i = 0; i < path->pointCount(); ++i) {
            PathPoint& p = *path->point(i);
            if (!p.hasLinkId()) continue;
            POI* poi = dynamic_cast<POI*>(gom->findObjectById(p.linkId()));
            if (!poi) continue;
            w.writeStartElement(QStringLiteral("CoursePoint"));
            text("Name", poi->name().left(10));
            text("Time", poi->dateTime().isValid() ? timeText(poi->dateTime())
                                                   : QStringLiteral("2000-01-01T00:00:00"));
            position(poi->geoPosition().y, poi->geoPosition().x);
            text("AltitudeMeters", significant6(importexport::pointHeight(p)));
            text("PointType", QStringLiteral("Generic"));
            w.writeEndElement();
        }
        w.writeEndElement();  // Course
    }
    w.writeEndElement();  // Courses
    w.writeEndElement();
    w.writeEndDocument();
    while (document.startsWith('\n')) document.remove(0, 1);
    document.prepend("<?xml version=\"1.0\" encoding=\"utf-8\"  standalone=\"no\"?>\n");
    QSaveFile out(file);
    if (!importexport::openForWriting(out, errorCode)) return false;
    if (!importexport::writeAndCommit(out, document, errorCode)) return false;
    errorCode = 0;
    return true;
}
