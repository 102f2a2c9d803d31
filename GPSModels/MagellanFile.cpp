/*
 * Turns lists of waypoints, tracks, routes and geocaches into sentence files and back. The writers
 * build all lines of a file in memory, pass the data lines through appendChecksum and hand the
 * list to writeLines. The readers load the lines, give a MagellanFormat its layout and then go
 * through the lines one by one: parseSentence selects the layout, readRecord gathers the values
 * into a Record, and the reader builds its objects from that. The layout constants tie both
 * directions together, so a change to a written sentence needs the same change in its constant.
 */
#include "GPSModels/MagellanFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <set>

#include "GPSModels/MagellanFormat.h"
#include "LCGeoObj/ImportExport/ExportSupport.h"
#include "UtilsLib/FileNameSanitiser.h"
#include "geometry/core/NumberText.h"

namespace {

// Field order must match the sentence built in writeTracks. The date that follows NAME there is
// deliberately absent here, because readTracks fetches it through undeclaredFields.
const QString kTrackFormat =
    QStringLiteral("$PMGNFMT,%TRK,LAT,HEMI,LON,HEMI,ALT,UNIT,TIME,VALID,NAME,%META,ASCII");
// Serves the reader only: writeRoutes puts no layout line in the file, so this text has to follow
// any change to the sentences it builds.
const QString kRouteFormat = QStringLiteral(
    "$PMGNFMT,%RTE,NUM_MSG,ID,FLAG,NUM,NAME,WPT_NAME1,ICON1,WPT_NAME2,ICON2,CHKSUM,"
    "%WPL,LAT,HEMI,LON,HEMI,ALT,UNIT,NAME,MSG,ICON,CHKSUM,%META,ASCII");
const QString kWaypointFormat =
    QStringLiteral("$PMGNFMT,%WPL,LAT,HEMI,LON,HEMI,ALT,UNIT,NAME,MSG,ICON,CHKSUM,%META,ASCII");
// Serves the reader only, like the route layout. The value "Unknown" that writeGeocaches sends
// lands in X3.
const QString kGeocacheFormat =
    QStringLiteral("$PMGNFMT,%GEO,LAT,HEMI,LON,HEMI,ALT,UNIT,NAME,MSG,X1,X2,X3,X4,X5,X6");
const QString kEnd = QStringLiteral("$PMGNCMD,END");

// Covers the half-open range from..to, so callers leave out the "$" and the checksum by choosing
// the bounds.
unsigned char xorOf(const QByteArray& bytes, qsizetype from, qsizetype to) {
    unsigned char sum = 0;
    for (qsizetype i = from; i < to; ++i) sum ^= static_cast<unsigned char>(bytes.at(i));
    return sum;
}

// Names and comments as written: no line breaks, and none of the characters
// that would end the field (","), start the checksum ("*") or a sentence
// ("$"); each becomes a blank.
QString flat(const QString& text) {
    QString t = importexport::oneLine(text);
    for (QChar& c : t)
        if (c == u',' || c == u'*' || c == u'$') c = u' ';
    return t;
}

int altitudeInt(const GPSPoint& p) {
    if (!p.hasAltitude || !std::isfinite(p.altitude)) return 0;
    return int(std::clamp(p.altitude, -2.0e9, 2.0e9));
}

// "4807.0380,N" for a latitude, "1131.0020,E" for a longitude; southern and
// western ones as their magnitude with "S" or "W".
QString latitudeFields(double lat) {
    // The sign moves into the letter, so coordinateText gets only magnitudes here and its negative
    // form does not appear in written files.
    return MagellanFile::coordinateText(std::fabs(lat)) +
           (lat < 0 ? QStringLiteral(",S") : QStringLiteral(",N"));
}
QString longitudeFields(double lon) {
    return MagellanFile::coordinateText(std::fabs(lon)) +
           (lon < 0 ? QStringLiteral(",W") : QStringLiteral(",E"));
}

// All texts go into one arg call, which replaces the markers in a single pass; with chained calls
// a name containing "%6" would itself be filled in. The tail supplies whatever the sentence type
// has after the comment.
QString waypointSentence(const char* type, const GPSWaypoint& w, const char* tail) {
    return QStringLiteral("$PMGN%1,%2,%3,%4,M,%5,%6,%7")
        .arg(QLatin1String(type), latitudeFields(w.latitude), longitudeFields(w.longitude),
             QString::number(altitudeInt(w)), flat(w.name()), flat(w.comment()), QLatin1String(tail));
}

// Writes the lines (each ended by CR LF) atomically.
bool writeLines(const QString& fileName, const QStringList& lines) {
    // QSaveFile writes to a temporary file and replaces the target only in commit, so an existing
    // file survives a failed write.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray bytes;
    for (const QString& l : lines) bytes += l.toLatin1() + "\r\n";
    if (file.write(bytes) != bytes.size()) {
        // After cancelWriting, commit discards the temporary file and leaves the target as it was.
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

// The lines of a file without their line ends; false when it cannot be opened.
bool readLines(const QString& fileName, QStringList& lines) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray all = file.readAll();
    for (QByteArray line : all.split('\n')) {
        // Files with LF alone and with CR LF are both accepted, since only a CR directly before
        // the LF is dropped.
        if (line.endsWith('\r')) line.chop(1);
        lines << QString::fromLatin1(line);
    }
    // The LF that ends the last line leaves one empty item behind in the split. Empty lines
    // further up stay in the list and are skipped later by parseSentence.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return true;
}

// The values of one sentence, by field name.
struct Record {
    double lat = 0.0, lon = 0.0, alt = 0.0;
    // Zero is a valid coordinate and altitude, so these flags tell a value that was read from one
    // that was absent.
    bool hasLat = false, hasLon = false, hasAlt = false, hasText = false;
    bool hasTime = false, hasDate = false;
    QString name, message;
    QDate date;
    QTime time;
    QStringList waypointNames;  // WPT_NAME1..4 in format order
};

// Goes through the fields once in declared order. HEMI and UNIT act on values read before them, so
// a layout has to name them after the coordinate or altitude they belong to.
Record readRecord(const MagellanFormat& format) {
    Record r;
    int last = 0;  // 1 latitude, 2 longitude: what a HEMI turns around
    for (int i = 0; i < format.fieldCount(); ++i) {
        const QString name = format.fieldName(i);
        // An empty name or message still makes a waypoint (with a fallback
        // name); any other empty field tells nothing and is passed over.
        if (name == u"NAME" || name == u"MSG") r.hasText = true;
        if (!format.fieldPresent(i)) continue;
        if (name == u"LAT") {
            r.lat = format.fieldDegrees(i), r.hasLat = true, last = 1;
        } else if (name == u"LON") {
            r.lon = format.fieldDegrees(i), r.hasLon = true, last = 2;
        } else if (name == u"HEMI") {
            const QString h = format.fieldText(i).toUpper();
            // For "1131.0020,W" LON gives 11.5167 and the W makes it -11.5167. "N" and "E" change
            // nothing, which is why an older negative value followed by "N" keeps its sign.
            if (h == u"S" && last == 1) r.lat = -r.lat;
            if (h == u"W" && last == 2) r.lon = -r.lon;
        } else if (name == u"ALT") {
            r.alt = format.fieldFloat(i), r.hasAlt = true;
        } else if (name == u"UNIT") {
            // Altitudes are held in metres: 1000 with unit F becomes 304.8. Any other unit letter
            // leaves the number as it is.
            if (format.fieldText(i).toUpper() == u"F") r.alt /= 3.280839895013123;
        } else if (name == u"TIME") {
            r.time = format.fieldTime(i), r.hasTime = true;
        } else if (name == u"DATE") {
            r.date = format.fieldDate(i), r.hasDate = true;
        } else if (name == u"NAME") {
            r.name = format.fieldText(i), r.hasText = true;
        } else if (name == u"MSG") {
            r.message = format.fieldText(i), r.hasText = true;
        } else if (name.startsWith(u"WPT_NAME")) {
            r.waypointNames << format.fieldText(i);
        }
    }
    return r;
}

// A waypoint from a sentence with LAT, LON and NAME or MSG; false otherwise.
bool waypointOf(const Record& r, const QString& fallbackName, GPSWaypoint& w) {
    if (!r.hasLat || !r.hasLon || !r.hasText) return false;
    // The name falls back first to the message and then to the caller's text, so a sentence with
    // only a message gives a waypoint whose name and comment are the same.
    QString name = r.name.isEmpty() ? r.message : r.name;
    if (name.isEmpty()) name = fallbackName;
    // The constructors take longitude before latitude, the reverse of the order in the file.
    w = r.hasAlt ? GPSWaypoint(name, r.lon, r.lat, r.alt) : GPSWaypoint(name, r.lon, r.lat);
    if (!r.message.isEmpty()) w.setComment(r.message);
    return true;
}

// Reads sentences of the format from `first` on into waypoints.
void readWaypointLines(const QStringList& lines, qsizetype first, MagellanFormat& format,
                       const QString& fallbackName, std::vector<GPSWaypoint>* out) {
    for (qsizetype i = first; i < lines.size(); ++i) {
        // Lines of a type the layout does not declare, such as the closing "$PMGNCMD,END", and
        // sentences with nothing but empty fields are passed over.
        if (!format.parseSentence(lines.at(i)) || !format.anyFieldPresent()) continue;
        GPSWaypoint w;
        if (waypointOf(readRecord(format), fallbackName, w)) out->push_back(w);
    }
}

// Tracks and routes: the first "$PMGN" line is the format line, or with the
// built-in format the first data line. Returns the index of the first data line.
qsizetype findFormat(const QStringList& lines, MagellanFormat& format, const QString& builtIn) {
    // Only the first "$PMGN" line is examined. If it declares a layout, the data starts on the
    // next line; otherwise the line may be data itself and its own index is returned. Without any
    // such line the result is lines.size(), so the caller's loop does not run.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).trimmed().startsWith(u"$PMGN", Qt::CaseInsensitive)) continue;
        if (format.parseFormatLine(lines.at(i))) return i + 1;
        MagellanFormat fresh;
        fresh.parseFormatLine(builtIn);
        format = fresh;
        return i;
    }
    return lines.size();
}

}  // namespace

MagellanFile* MagellanFile::instance() {
    // Created on the first call and never deleted, so the object is still usable while other
    // static objects are being destroyed at program end.
    static MagellanFile* file = new MagellanFile();
    return file;
}

QString MagellanFile::appendChecksum(const QString& line) {
    // The sum is taken over Latin-1 bytes because writeLines saves the same conversion; summing
    // UTF-16 units would not match the file for every name.
    const QByteArray bytes = line.toLatin1();
    const unsigned char sum =
        bytes.startsWith('$') ? xorOf(bytes, 1, bytes.size()) : xorOf(bytes, 0, bytes.size());
    // Padded to two digits, so a sum of 7 gives "*07"; parseSentence and verifyChecksum both
    // expect the "*" exactly third from the end.
    return line + QStringLiteral("*%1").arg(uint(sum), 2, 16, QLatin1Char('0')).toUpper();
}

bool MagellanFile::verifyChecksum(const QString& line) {
    const QByteArray bytes = line.toLatin1();
    const qsizetype n = bytes.size();
    if (n < 5 || bytes.at(0) != '$' || bytes.at(n - 3) != '*') return false;
    bool ok = false;
    const uint value = QByteArray(bytes.constData() + n - 2, 2).toUInt(&ok, 16);
    // The digits are compared as a number, so "*3d" passes as well as "*3D".
    return ok && value == xorOf(bytes, 1, n - 3);
}

QString MagellanFile::coordinateText(double x) {
    if (!std::isfinite(x)) x = 0.0;
    // Rounding down keeps the minutes part from being negative. For 11.5167 this gives 1100 +
    // 31.002, written "1131.0020"; for -0.5 it gives -100 + 30, written "-70.0000".
    // MagellanFormat::fieldDegrees rounds down as well and so restores both.
    const double d = std::floor(x);
    return QString::fromStdString(kex::num::fixed(100.0 * d + 60.0 * (x - d), 4));
}

bool MagellanFile::writeWaypoints(const QString& fileName, const std::vector<GPSWaypoint>* waypoints) {
    // A null or empty list fails before any file is touched; the other writers do the same.
    if (!waypoints || waypoints->empty()) return false;
    // The layout line goes first and without a checksum, so readWaypoints finds it before the
    // data.
    QStringList lines{kWaypointFormat};
    for (const GPSWaypoint& w : *waypoints) lines << appendChecksum(waypointSentence("WPL", w, "a"));
    lines << appendChecksum(kEnd);
    return writeLines(fileName, lines);
}

bool MagellanFile::writeGeocaches(const QString& fileName, const std::vector<GPSWaypoint>* caches) {
    if (!caches || caches->empty()) return false;
    QStringList lines;
    for (const GPSWaypoint& w : *caches) lines << appendChecksum(waypointSentence("GEO", w, ",,Unknown,,,,"));
    lines << appendChecksum(kEnd);
    return writeLines(fileName, lines);
}

bool MagellanFile::writeTracks(const QString& fileName, const std::vector<GPSTrack>* tracks) {
    if (!tracks || tracks->empty()) return false;
    const QString folder = QFileInfo(fileName).absolutePath();
    std::set<QString> used;
    for (size_t k = 0; k < tracks->size(); ++k) {
        const GPSTrack& track = (*tracks)[k];
        // The name is repeated in each sentence of the track and is what readTracks separates
        // tracks by. Unnamed tracks are numbered from 0: "Name_0", "Name_1".
        const QString name =
            flat(track.name.isEmpty() ? QStringLiteral("Name_") + QString::number(k) : track.name);
        QString target = fileName;
        if (tracks->size() > 1) {
            // The track's name as a file name that stays in the folder and
            // does not overwrite another track of this run.
            const QString base = sanitiseFileName(name);
            QString bare = base + QStringLiteral(".log");
            // Names are compared in lower case because some file systems ignore case: the base
            // names "Hike" and "hike" give "Hike.log" and "hike_1.log".
            for (int n = 1; used.count(bare.toLower()); ++n)
                bare = base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".log");
            used.insert(bare.toLower());
            target = joinInside(folder, bare);
            // An empty path means that no target inside the folder could be formed. Files of
            // earlier tracks in this run stay on disk, here as after a failed write below.
            if (target.isEmpty()) return false;
        }
        QStringList lines{kTrackFormat};
        for (const GPSTrackPoint& p : track.points) {
            // A point without a valid time is written as midnight of 1 January 2000, which keeps
            // every field in its position.
            QString time = QStringLiteral("000000.00"), date = QStringLiteral("010100");
            if (p.hasTime && p.time().isValid()) {
                const QDateTime utc = p.time().toUTC();
                // Nine characters of "hhmmss.zzz" keep the hundredths and cut the last digit:
                // 101530.256 becomes "101530.25".
                time = utc.toString(QStringLiteral("hhmmss.zzz")).left(9);
                date = utc.toString(QStringLiteral("ddMMyy"));
            }
            const double alt = std::isfinite(p.altitude) ? p.altitude : 0.0;
            lines << appendChecksum(QStringLiteral("$PMGNTRK,%1,%2,%3,M,%4,A,%5,%6")
                                        .arg(latitudeFields(p.latitude), longitudeFields(p.longitude),
                                             QString::fromStdString(kex::num::fixed(alt, 0)), time, name,
                                             date));
        }
        lines << appendChecksum(kEnd);
        if (!writeLines(target, lines)) return false;
    }
    return true;
}

bool MagellanFile::writeRoutes(const QString& fileName, const std::vector<GPSRoute>* routes) {
    if (!routes || routes->empty()) return false;
    QStringList lines;
    // The waypoints of all routes come before the first route sentence, because readRoutes
    // resolves a name only among the waypoints it has already read.
    for (const GPSRoute& r : *routes)
        for (const GPSWaypoint& w : r.points) lines << appendChecksum(waypointSentence("WPL", w, "a"));
    int k = 0;
    for (const GPSRoute& r : *routes) {
        ++k;
        const qsizetype n = qsizetype(r.points.size());
        // Each route sentence carries two waypoints, rounded up: five points need three sentences.
        // An empty route gives none, yet still uses up its number k.
        const qsizetype m = (n + 1) / 2;
        for (qsizetype j = 1; j <= m; ++j) {
            // The numbers are filled in first and the two names together in the last call, so a
            // "%" in a name is not taken for a marker.
            QString s = QStringLiteral("$PMGNRTE,%1,%2,c,%3,%4,%5,a")
                            .arg(m)
                            .arg(j)
                            .arg(k)
                            .arg(flat(r.name), flat(r.points[size_t(2 * j - 2)].name()));
            // With n = 5 and j = 3 the sentence holds points[4], and 5 < 5 fails, so the second
            // name stays empty. The reader passes over it as a field that is not present.
            s += 2 * j - 1 < n ? QStringLiteral(",%1,a").arg(flat(r.points[size_t(2 * j - 1)].name()))
                               : QStringLiteral(",,a");
            lines << appendChecksum(s);
        }
    }
    lines << appendChecksum(kEnd);
    return writeLines(fileName, lines);
}

bool MagellanFile::readWaypoints(const QString& fileName, std::vector<GPSWaypoint>* out) {
    QStringList lines;
    if (!readLines(fileName, lines)) return false;
    // With no list to fill, the result only tells whether the file could be opened.
    if (!out) return true;
    MagellanFormat format;
    // The layout line may stand anywhere but on the last line, where no data could follow it;
    // lines before it are not read.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (format.parseFormatLine(lines.at(i))) {
            readWaypointLines(lines, i + 1, format, QStringLiteral("WP"), out);
            return true;
        }
    // Files without a layout line (GPSBabel writes none) are read with the
    // layout our own writer declares, as tracks and routes are.
    format.parseFormatLine(kWaypointFormat);
    readWaypointLines(lines, 0, format, QStringLiteral("WP"), out);
    return true;
}

bool MagellanFile::readGeocaches(const QString& fileName, std::vector<GPSWaypoint>* out) {
    QStringList lines;
    if (!readLines(fileName, lines)) return false;
    if (!out) return true;
    MagellanFormat format;
    format.parseFormatLine(kGeocacheFormat);
    readWaypointLines(lines, 0, format, QStringLiteral("GeoCache"), out);
    return true;
}

bool MagellanFile::readTracks(const QString& fileName, std::vector<GPSTrack>* out) {
    QStringList lines;
    if (!readLines(fileName, lines)) return false;
    if (!out) return true;
    MagellanFormat format;
    const qsizetype first = findFormat(lines, format, kTrackFormat);
    // Collects the points of sentences that come before any name. If the first name differs and no
    // point was added yet, this track is dropped.
    GPSTrack current(QStringLiteral("Track"));
    for (qsizetype i = first; i < lines.size(); ++i) {
        if (!format.parseSentence(lines.at(i)) || !format.anyFieldPresent()) continue;
        Record r = readRecord(format);
        if (!r.hasDate) {
            // Our own files add the date after the declared fields.
            const QStringList extra = format.undeclaredFields();
            if (!extra.isEmpty()) {
                // dateOf accepts only six digits, so some other text after the declared fields
                // does not pass for a date.
                r.date = MagellanFormat::dateOf(extra.first());
                r.hasDate = r.date.isValid();
            }
        }
        // A changed name closes the current track, while a sentence without a name continues it.
        // The names A, A, B, A therefore give three tracks if each has points.
        if (!r.name.isEmpty() && r.name != current.name) {
            if (!current.name.isEmpty() && !current.points.empty()) out->push_back(std::move(current));
            current = GPSTrack(r.name);
        }
        if (!r.hasLat || !r.hasLon) continue;
        GPSTrackPoint p = r.hasAlt ? GPSTrackPoint(r.lon, r.lat, r.alt) : GPSTrackPoint(r.lon, r.lat);
        // A valid date with an invalid time gives midnight of that day in UTC; a time without a
        // date gives an invalid QDateTime.
        if (r.hasTime || r.hasDate) p.setTime(QDateTime(r.date, r.time, Qt::UTC));
        current.addPoint(std::move(p));
    }
    // The last track has no following name to close it, so it is added here, even when it holds no
    // points.
    out->push_back(std::move(current));
    return true;
}

bool MagellanFile::readRoutes(const QString& fileName, std::vector<GPSRoute>* out) {
    QStringList lines;
    if (!readLines(fileName, lines)) return false;
    if (!out) return true;
    MagellanFormat format;
    const qsizetype first = findFormat(lines, format, kRouteFormat);
    std::vector<GPSWaypoint> waypoints;
    // An index rather than a pointer, because push_back on *out may move the routes.
    qsizetype current = -1;  // index into *out
    for (qsizetype i = first; i < lines.size(); ++i) {
        if (!format.parseSentence(lines.at(i)) || !format.anyFieldPresent()) continue;
        const QString type = format.sentenceType();
        const Record r = readRecord(format);
        if (type == u"WPL") {
            GPSWaypoint w;
            if (waypointOf(r, QStringLiteral("WP"), w)) waypoints.push_back(w);
        } else if (type == u"RTE") {
            // Fields in format order: NAME selects the route, the waypoint
            // names after it add to it.
            for (int f = 0; f < format.fieldCount(); ++f) {
                if (!format.fieldPresent(f)) continue;
                const QString field = format.fieldName(f);
                const QString text = format.fieldText(f);
                if (field == u"NAME") {
                    if (current >= 0 && (*out)[size_t(current)].name == text) continue;
                    // The search covers the whole list, including routes the caller already had in
                    // it, so a route of the same name is extended instead of added twice.
                    const auto found = std::find_if(
                        out->begin(), out->end(), [&](const GPSRoute& route) { return route.name == text; });
                    if (found != out->end()) {
                        current = found - out->begin();
                    } else {
                        out->push_back(GPSRoute(text));
                        current = qsizetype(out->size()) - 1;
                    }
                } else if (field.startsWith(u"WPT_NAME") && current >= 0) {
                    // The first waypoint of that name wins, and a name without a waypoint read
                    // before it adds nothing to the route.
                    const auto w = std::find_if(waypoints.begin(), waypoints.end(),
                                                [&](const GPSWaypoint& p) { return p.name() == text; });
                    if (w != waypoints.end()) (*out)[size_t(current)].addWaypoint(*w);
                }
            }
        }
    }
    return true;
}
