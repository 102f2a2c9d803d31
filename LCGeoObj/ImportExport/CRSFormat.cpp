/*
 * Turns course documents into lines and selected lines into course documents. An import passes the
 * capped bytes through joinLines, which removes line breaks and indents, then through scan, which
 * walks from tag to tag and collects Course values, and only then creates a Path per course from
 * the points that got a position. Since nothing is added before the scan ends, a broken file
 * leaves the project unchanged. An export builds the whole document in one string, works out times
 * from the distance where a line has no usable ones, and commits the text through a QSaveFile.
 */
#include "LCGeoObj/ImportExport/CRSFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>

#include <cmath>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/GeoPositionCheck.h"
#include "LCGeoObj/ImportExport/ExportSupport.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/CappedXmlReader.h"
#include "geometry/core/NumberText.h"

namespace {

// Decodes the five predefined entities and numeric character references.
QString decodeEntities(const QString& text) {
    if (!text.contains(u'&')) return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'&') {
            out += text.at(i);
            continue;
        }
        const qsizetype semi = text.indexOf(u';', i + 1);
        // With no semicolon within the next 12 places this is a bare ampersand, which is kept as
        // it stands.
        if (semi < 0 || semi - i > 12) {
            out += text.at(i);
            continue;
        }
        const QStringView ref = QStringView(text).mid(i + 1, semi - i - 1);
        QString replacement;
        if (ref == u"lt")
            replacement = QStringLiteral("<");
        else if (ref == u"gt")
            replacement = QStringLiteral(">");
        else if (ref == u"amp")
            replacement = QStringLiteral("&");
        else if (ref == u"quot")
            replacement = QStringLiteral("\"");
        else if (ref == u"apos")
            replacement = QStringLiteral("'");
        else if (ref.startsWith(u'#')) {
            bool ok = false;
            const uint code = ref.size() > 1 && (ref.at(1) == u'x' || ref.at(1) == u'X')
                                  ? ref.mid(2).toUInt(&ok, 16)
                                  : ref.mid(1).toUInt(&ok, 10);
            // Zero, surrogates and values above 0x10FFFF are not characters, so such a reference
            // stays in the text as written. Both "&#65;" and "&#x41;" give "A".
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t c = code;
                replacement = QString::fromUcs4(&c, 1);
            }
        }
        if (replacement.isEmpty()) {
            out += text.at(i);
            continue;
        }
        out += replacement;
        // Going on behind the semicolon decodes each reference once: "&amp;lt;" becomes "&lt;" and
        // is not decoded further.
        i = semi;
    }
    return out;
}

// Unconvertible texts count as 0; "inf" and "nan" stay what they are, so
// the checks of positions and heights refuse them.
double numberOrZero(const QString& text) {
    double v = 0.0;
    if (!kex::num::parseDouble(text.toStdString(), v)) return 0.0;
    return v;
}

// Places beyond the end of the text, or a text that is no number, count as 0.
int fieldAt(const QString& text, int from, int length) {
    bool ok = false;
    const int v = text.mid(from, length).toInt(&ok, 10);
    return ok ? v : 0;
}

QString escapeText(const QString& text) {
    QString out = xmlLegalText(text);
    // The ampersand must go first; otherwise the one in "&lt;" would be escaped again.
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    return out;
}

QString number10(double v) { return QString::fromStdString(kex::num::general(v, 10)); }
QString degrees(double v) { return QString::fromStdString(kex::num::fixed(v, 7)); }

// The quoted T and Z are literal text, so the time must be turned into UTC before it is formatted.
QString utcText(const QDateTime& t) {
    return t.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

}  // namespace

CRSFormat::CRSFormat() : maxBytes_(importexport::kCrsMaxBytes) {}

// A missing date gives an invalid time, since month 0 and day 0 are no date, while a date without
// a clock time gives midnight. Without the "Z" the result is local time. A fraction of a second is
// not read.
QDateTime CRSFormat::parseTime(const QString& text) {
    const QDate date(fieldAt(text, 0, 4), fieldAt(text, 5, 2), fieldAt(text, 8, 2));
    const QTime time(fieldAt(text, 11, 2), fieldAt(text, 14, 2), fieldAt(text, 17, 2), 0);
    const QString t = text.trimmed();
    const bool utc = t.endsWith(u'Z') || t.endsWith(u'z');
    return utc ? QDateTime(date, time, Qt::UTC) : QDateTime(date, time);
}

// Indents and line breaks vanish, so a CDATA marker on the line below its tag ends up right behind
// the tag, where scan looks for it. A text broken over two lines is joined without a space.
QString CRSFormat::joinLines(const QByteArray& utf8) {
    const QString all = QString::fromUtf8(utf8);
    QString out;
    out.reserve(all.size());
    qsizetype start = 0;
    while (start <= all.size()) {
        qsizetype end = all.indexOf(u'\n', start);
        if (end < 0) end = all.size();
        out += QStringView(all).mid(start, end - start).toString().simplified();
        start = end + 1;
    }
    return out;
}

bool CRSFormat::scan(const QString& text, QList<Course>& courses, int& code) {
    // A usual course runs from 0 to 1 (course), 2 (its name), 3 (track point), 4 (position) and
    // back to 3 once both degrees are read. The order of the values counts, as the test for a new
    // course compares the state with kPoint.
    enum { kBefore = 0, kCourse = 1, kNamed = 2, kPoint = 3, kPosition = 4 };
    int state = kBefore;
    int current = -1;  // index of the current point in the current course
    double lat = 0.0, lon = 0.0;
    bool latRead = false, lonRead = false;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    auto fail = [&] {
        code = 24;
        return false;
    };
    while (pos < n) {
        const qsizetype open = text.indexOf(u'<', pos);
        if (open < 0) break;
        // End tags are skipped unread: the state changes only on start tags and on a complete
        // position.
        if (open + 1 < n && text.at(open + 1) == u'/') {
            const qsizetype close = text.indexOf(u'>', open + 2);
            if (close < 0) return fail();
            pos = close + 1;
            continue;
        }
        const qsizetype close = text.indexOf(u'>', open + 1);
        // A tag that is never closed, or one without a name, makes the whole scan fail.
        if (close < 0 || close == open + 1) return fail();
        const QString tag = text.mid(open + 1, close - open - 1).toUpper();
        pos = close + 1;
        qsizetype textEnd = text.indexOf(u'<', pos);
        if (textEnd < 0) textEnd = n;
        QString value = text.mid(pos, textEnd - pos);
        static const QString kCdata = QStringLiteral("<![CDATA[");
        // The marker itself starts with "<", so the value looks empty at first. Taking the section
        // whole keeps a "<" inside it from being read as a tag. Without an end marker the value
        // stays empty.
        if (value.isEmpty() && QStringView(text).mid(pos, 9).compare(kCdata, Qt::CaseInsensitive) == 0) {
            const qsizetype end = text.indexOf(QStringLiteral("]]>"), pos + 9);
            if (end >= 0) {
                value = text.mid(pos + 9, end - pos - 9);
                pos = end + 3;
            }
        }
        const bool haveCourse = !courses.isEmpty();
        if (tag == u"COURSE" && state <= kPoint) {
            // The name is checked only when the next course starts, so the last course may lack
            // one.
            if (haveCourse && courses.last().name.isEmpty()) return fail();
            courses.append(Course());
            current = -1;
            state = kCourse;
        } else if (!haveCourse) {
            continue;  // anything before the first course
        } else if (tag == u"NAME" && state == kCourse) {
            // Only the first name after the start of a course counts, as the state then moves on.
            courses.last().name = decodeEntities(value);
            state = kNamed;
        } else if (tag == u"TRACKPOINT") {
            Course& c = courses.last();
            // A point that got no position is used again for the next track point, so at most the
            // last point of a course lacks one. points and positioned grow together and share the
            // index.
            if (current < 0 || c.positioned[current]) {
                c.points.append(PathPoint());
                c.positioned.append(false);
                current = int(c.points.size()) - 1;
            }
            state = kPoint;
        } else if (state == kPoint && current >= 0) {
            PathPoint& p = courses.last().points[current];
            if (tag == u"TIME") {
                p.setDateTime(parseTime(value));
            } else if (tag == u"ALTITUDEMETERS") {
                const double height = numberOrZero(value);
                if (geocheck::finite(height)) p.setHeight(height);
            } else if (tag == u"POSITION") {
                // Both flags start anew, so a latitude left over from an incomplete position
                // cannot pair with a new longitude.
                latRead = lonRead = false;
                state = kPosition;
            }
        } else if (state == kPosition && current >= 0) {
            // In files laid out as exportAll writes them, the lap's begin and end degrees come
            // before the first track point, so the state keeps them out of the points.
            if (tag == u"LATITUDEDEGREES") {
                lat = numberOrZero(value);
                latRead = true;
            } else if (tag == u"LONGITUDEDEGREES") {
                lon = numberOrZero(value);
                lonRead = true;
            }
            // The two degrees may come in either order. A refused position leaves the point open
            // for the next track point.
            if (latRead && lonRead) {
                Course& c = courses.last();
                // A position off the globe is no position.
                if (geocheck::validPosition(lon, lat)) {
                    c.points[current].setGeoPosition(lon, lat);
                    c.positioned[current] = true;
                }
                latRead = lonRead = false;
                // Back in kPoint, a time or height that follows the position still reaches the
                // same point.
                state = kPoint;
            }
        }
    }
    return true;
}

bool CRSFormat::import(const QString& file) {
    if (QFileInfo(file).suffix().toLower() != u"crs") {
        errorCode = 23;
        return false;
    }
    QByteArray bytes;
    const XmlReadResult r = readCappedBytes(file, maxBytes_, bytes);
    if (!r.ok()) {
        errorCode = r.error == XmlReadError::OpenFailed ? 20 : r.error == XmlReadError::TooLarge ? 21 : 24;
        return false;
    }
    QList<Course> courses;
    int code = 0;
    const QString text = joinLines(bytes);
    bytes = QByteArray();
    if (!scan(text, courses, code)) {
        errorCode = code;
        return false;
    }
    if (courses.isEmpty()) {
        errorCode = 10;
        return false;
    }
    GeoObjectManager* gom = GeoObjectManager::instance();
    for (const Course& c : std::as_const(courses)) {
        Path* path = new Path(Path::kLine);
        path->setName(c.name);
        // Points without a position are dropped; a course with none left still becomes a line, an
        // empty one.
        for (qsizetype i = 0; i < c.points.size(); ++i)
            if (c.positioned[i]) path->addPoint(c.points[i], true);
        path->pointsChanged();
        gom->addObject(path);
    }
    errorCode = 0;
    return true;
}

bool CRSFormat::exportAll(const QString& file) {
    const QList<LCGeoObject*> objects = importexport::selection();
    QSaveFile out(file);
    if (!importexport::openForWriting(out, errorCode)) return false;
    QString s;
    s += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n");
    s += QStringLiteral(
        "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v1\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v1 "
        "http://www.garmin.com/xmlschemas/TrainingCenterDatabasev1.xsd\">\n");
    s += QStringLiteral("  <Courses>\n    <CourseFolder Name=\"Strecken\">\n");
    const QDateTime epoch(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    for (LCGeoObject* o : objects) {
        Path* path = dynamic_cast<Path*>(o);
        // A line with a point off the globe is left out whole: its length
        // and times would not be numbers either.
        if (!path || path->pointCount() < 2 || !geocheck::validPositions(*path)) continue;
        const double length = path->length();
        const int last = path->pointCount() - 1;
        bool hasTimes = path->point(0)->getDateTime().isValid();
        double total = 0.0;
        // The line's own times count only when its first and last points both have one and the
        // last lies at least a second after the first. Otherwise the times are calculated for the
        // whole line.
        if (hasTimes) {
            const QDateTime end = path->point(last)->getDateTime();
            total = end.isValid() ? double(path->point(0)->getDateTime().secsTo(end)) : 0.0;
            if (total < 1.0) hasTimes = false;
        }
        // 10 km/h is 0.36 s per metre, so 1000 m take 360 s.
        if (!hasTimes) total = length * 0.36;
        PathPoint& first = *path->point(0);
        PathPoint& lastPoint = *path->point(last);
        s += QStringLiteral("      <Course>\n");
        // The name is cut before it is escaped, so no entity is cut in two; the escaped text can
        // be longer than 15 characters.
        s += QStringLiteral("        <Name>") + escapeText(path->name().left(15)) +
             QStringLiteral("</Name>\n");
        s += QStringLiteral("        <Lap>\n");
        s += QStringLiteral("          <TotalTimeSeconds>") + number10(total) +
             QStringLiteral("</TotalTimeSeconds>\n");
        s += QStringLiteral("          <DistanceMeters>") + number10(length) +
             QStringLiteral("</DistanceMeters>\n");
        auto position = [&](const char* element, PathPoint& p) {
            s += QStringLiteral("          <%1>\n").arg(QLatin1String(element));
            s += QStringLiteral("            <LatitudeDegrees>") + number10(p.latitude()) +
                 QStringLiteral("</LatitudeDegrees>\n");
            s += QStringLiteral("            <LongitudeDegrees>") + number10(p.longitude()) +
                 QStringLiteral("</LongitudeDegrees>\n");
            s += QStringLiteral("          </%1>\n").arg(QLatin1String(element));
        };
        position("BeginPosition", first);
        position("EndPosition", lastPoint);
        s += QStringLiteral("          <Intensity>Active</Intensity>\n          <Cadence>0</Cadence>\n");
        s += QStringLiteral("        </Lap>\n        <Track>\n");
        double distance = 0.0, previousX = 0.0;
        P2D previous;
        for (int i = 0; i <= last; ++i) {
            PathPoint& p = *path->point(i);
            const P2D here = p.get2DPosition();
            // Straight distances between neighbouring points in the 2D model add up to the way
            // from the start to this point.
            if (i > 0) distance += std::hypot(here.x - previous.x, here.y - previous.y);
            previous = here;
            // Whole microseconds, so that a distance a projection puts a hair
            // short of 100 m still gives 36.000 s.
            double x = std::round(distance * 0.36 * 1e6) / 1e6;
            if (std::fabs(x - previousX) < 0.01) x += 0.01;
            previousX = x;
            QDateTime t;
            // Once hasTimes has been cleared above, even a point's own valid time is passed over.
            if (hasTimes && p.getDateTime().isValid()) {
                t = p.getDateTime();
            } else {
                // x counts seconds from the epoch: 100 m give 36 s and so the clock time
                // 00:00:36.000.
                t = epoch.addMSecs(importexport::clampedMilliseconds(std::round(x * 1e6) / 1e3));
            }
            s += QStringLiteral("          <Trackpoint>\n");
            s += QStringLiteral("            <Time>") + utcText(t) + QStringLiteral("</Time>\n");
            s += QStringLiteral("            <Position>\n");
            s += QStringLiteral("              <LatitudeDegrees>") + degrees(p.latitude()) +
                 QStringLiteral("</LatitudeDegrees>\n");
            s += QStringLiteral("              <LongitudeDegrees>") + degrees(p.longitude()) +
                 QStringLiteral("</LongitudeDegrees>\n");
            s += QStringLiteral("            </Position>\n");
            // A height that is not finite costs only this element; the point itself is still
            // written.
            if (const double height = importexport::pointHeight(p); geocheck::finite(height))
                s += QStringLiteral("            <AltitudeMeters>") + number10(height) +
                     QStringLiteral("</AltitudeMeters>\n");
            s += QStringLiteral("            <DistanceMeters>") + number10(distance) +
                 QStringLiteral("</DistanceMeters>\n");
            s += QStringLiteral("            <SensorState>Absent</SensorState>\n");
            s += QStringLiteral("          </Trackpoint>\n");
        }
        s += QStringLiteral("        </Track>\n      </Course>\n");
    }
    s += QStringLiteral("    </CourseFolder>\n  </Courses>\n</TrainingCenterDatabase>\n");
    // QSaveFile replaces the target only on commit, so up to here an existing file is as it was.
    if (!importexport::writeAndCommit(out, s.toUtf8(), errorCode)) return false;
    errorCode = 0;
    return true;
}
