/*
 * Converts between GPX documents and GPS records. For reading, runXmlSax drives a Handler that
 * keeps the path of open elements, starts a record at its opening tag, fills it from the text of
 * child elements and appends it at the closing tag. The records gather in a Content of their own
 * and join the caller's only when the whole document has been read, within a point limit shared
 * with earlier documents. Writing goes straight through QXmlStreamWriter and leaves out points
 * without a valid position. A separate tag scan gives an upper bound of the points without
 * parsing.
 */
#include "GPSModels/GarminGpx.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QXmlStreamWriter>

#include <cmath>
#include <cstring>

#include "LCGeoObj/GeoPositionCheck.h"
#include "geometry/core/NumberText.h"

namespace {

const QString kGpx11 = QStringLiteral("http://www.topografix.com/GPX/1/1");
// Both versions of the extension carry hr and cad the same way.
const QString kTrackPointExtension = QStringLiteral("http://www.garmin.com/xmlschemas/TrackPointExtension/");

// A value text longer than this is no number or name a unit writes.
constexpr qsizetype kMaxText = 4096;

// The translation context is that of GarminGPS, so these messages are looked up among its texts.
QString text(const char* source) { return QCoreApplication::translate("GarminGPS", source); }

// Accepts only a finite number, with blanks around it allowed. On failure out keeps its old value,
// so callers must look at the result before using it.
bool number(QStringView text, double& out) {
    const QByteArray ascii = text.trimmed().toLatin1();
    double v = 0;
    if (!kex::num::parseDouble(std::string_view(ascii.constData(), size_t(ascii.size())), v) || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

class Handler : public XmlSaxHandler {
public:
    Handler(GarminGpx::Content& out, qint64 room, qint64 maxPoints, const GarminGpx::PointProgress& progress)
        : out_(out), room_(room), maxPoints_(maxPoints), progress_(progress) {}
    // Tells a stop by the progress callback from the other refusals, which all end the read in the
    // same way.
    bool stopped() const { return stopped_; }

    bool startElement(const QString& name, const QXmlStreamAttributes& attributes) override {
        const QStringView local = localName(name);
        // The parent is taken before the new element is pushed; afterwards the top of the stack
        // would be the element itself.
        const QString parent = stack_.isEmpty() ? QString() : stack_.back();
        stack_.push_back(local.toString());
        // A child element ends the capture of its parent's text. For <name>a<b>c</b></name> the
        // capture stops at <b> and is not resumed, so no name is applied.
        capture_ = false;
        if (stack_.size() == 1) {
            if (local != u"gpx") return fail(text("das erste Element ist nicht „gpx“"));
            return true;
        }
        if (local == u"wpt" && parent == u"gpx") {
            valid_ = position(attributes);
            waypoint_ = GPSWaypoint(QString(), lon_, lat_);
        } else if (local == u"rte" && parent == u"gpx") {
            // The finished route is moved away in endElement, so each <rte> needs a fresh object
            // here; the same goes for the track below.
            route_ = GPSRoute();
        } else if (local == u"trk" && parent == u"gpx") {
            track_ = GPSTrack();
        } else if (local == u"rtept" && parent == u"rte") {
            valid_ = position(attributes);
            waypoint_ = GPSWaypoint(QString(), lon_, lat_);
        } else if (local == u"trkpt" && parent == u"trkseg" && stack_.size() >= 4 &&
                   stack_[stack_.size() - 3] == u"trk") {
            // Needs the full path: with gpx, trk, trkseg, trkpt the stack holds 4 names, and entry
            // 4 - 3 = 1 is trk.
            valid_ = position(attributes);
            // Without this reset a point lacking a time, height, heart rate or cadence would
            // inherit that of the point before it.
            point_ = blank_;
            point_.longitude = lon_;
            point_.latitude = lat_;
        } else if (local == u"name" || local == u"ele" || local == u"time") {
            // The parent decides whose value it is. A <name> inside <metadata>, for example, is
            // not captured and cannot overwrite a track's name.
            capture_ = parent == u"wpt" || parent == u"rte" || parent == u"trk" || parent == u"rtept" ||
                       parent == u"trkpt";
        } else if ((local == u"hr" || local == u"cad") && parent == u"TrackPointExtension") {
            // The namespace is compared by its beginning, so the version at its end and the prefix
            // used in the document do not matter.
            capture_ = namespaceUri().startsWith(kTrackPointExtension);
        }
        text_.clear();
        return true;
    }

    bool characters(const QString& text) override {
        if (!capture_) return true;
        // Text can arrive in several pieces, so the limit applies to their sum: with 4000
        // characters held, 96 more pass and 97 fail. The parameter hides the function text, hence
        // the :: below.
        if (text_.size() + text.size() > kMaxText)
            return fail(::text("ein Wert ist länger als %1 Zeichen").arg(QLocale().toString(kMaxText)));
        text_ += text;
        return true;
    }
    bool wantsCharacters() const override { return capture_; }

    bool endElement(const QString&) override {
        if (stack_.isEmpty()) return true;
        const QString local = stack_.takeLast();
        const QString parent = stack_.isEmpty() ? QString() : stack_.back();
        // The stack has already been popped, so parent is the record the value belongs to.
        // capture_ is still set only if no child element came in between.
        if (capture_) apply(local, parent);
        capture_ = false;
        if (local == u"wpt" && parent == u"gpx") {
            // Only valid points use up room. The check comes before the append, so a point beyond
            // the limit is never stored.
            if (valid_ && !take()) return false;
            if (valid_) out_.waypoints.push_back(waypoint_);
        } else if (local == u"rtept" && parent == u"rte") {
            if (valid_ && !take()) return false;
            if (valid_) route_.points.push_back(waypoint_);
        } else if (local == u"trkpt" && parent == u"trkseg") {
            if (valid_ && !take()) return false;
            if (valid_) track_.points.push_back(point_);
        } else if (local == u"rte" && parent == u"gpx") {
            // A route or track without a usable point is dropped together with its name.
            if (!route_.points.empty()) out_.routes.push_back(std::move(route_));
        } else if (local == u"trk" && parent == u"gpx") {
            if (!track_.points.empty()) out_.tracks.push_back(std::move(track_));
        }
        // Stays set while child elements such as <ele> close and falls when the point's own
        // element does, so that it cannot vouch for a later one.
        valid_ = valid_ && local != u"wpt" && local != u"rtept" && local != u"trkpt";
        return true;
    }

    QString errorString() const override { return error_; }

private:
    bool fail(const QString& why) {
        error_ = why;
        return false;
    }
    bool take() {
        // With room for 2 points the third brings room_ to -1 and fails. The message names the
        // overall limit, not the room this document had left.
        if (--room_ < 0)
            return fail(text("zusammen mehr als %1 Punkte, mehr werden nicht gelesen")
                            .arg(QLocale().toString(maxPoints_)));
        // Counts this document's valid points only and calls progress at 10000, 20000 and so on.
        // An empty function is skipped.
        if (++points_ % GarminGpx::kProgressPoints == 0 && progress_ && !progress_(points_)) {
            stopped_ = true;
            return fail(QCoreApplication::translate("GPSModels", "Die Übertragung wurde abgebrochen."));
        }
        return true;
    }
    // Fills lat_ and lon_ as a side effect, so it must run before they are copied into a record.
    // After a failure they may hold old or half-new values, which is why valid_ keeps such a point
    // out.
    bool position(const QXmlStreamAttributes& a) {
        return number(a.value(QStringLiteral("lat")), lat_) && number(a.value(QStringLiteral("lon")), lon_) &&
               geocheck::validPosition(lon_, lat_);
    }
    // A value that does not parse is ignored and the record stays without it; it does not fail the
    // document.
    void apply(const QString& local, const QString& parent) {
        const bool inWaypoint = parent == u"wpt" || parent == u"rtept";
        double v = 0;
        if (local == u"name") {
            if (parent == u"rte")
                route_.name = text_.trimmed();
            else if (parent == u"trk")
                track_.name = text_.trimmed();
            else if (inWaypoint)
                waypoint_.setName(text_.trimmed());
        } else if (local == u"ele" && number(text_, v)) {
            if (inWaypoint) {
                waypoint_.altitude = v;
                waypoint_.hasAltitude = true;
            } else if (parent == u"trkpt") {
                point_.altitude = v;
                point_.hasAltitude = true;
            }
        } else if (local == u"time" && parent == u"trkpt") {
            const QDateTime t = QDateTime::fromString(text_.trimmed(), Qt::ISODate);
            // An unreadable time leaves the point without one, yet the point itself is kept.
            if (t.isValid()) point_.setTime(t);
        } else if (local == u"hr" && number(text_, v) && v > 0) {
            // A heart rate of 0 counts as no reading, whereas a cadence of 0 below is kept as a
            // real value.
            point_.heartRate = v;
            point_.hasHeartRate = true;
        } else if (local == u"cad" && number(text_, v) && v >= 0) {
            point_.cadence = v;
            point_.hasCadence = true;
        }
    }

    GarminGpx::Content& out_;
    // Points that may still be taken; it can start at or below zero, and then the first valid
    // point fails.
    qint64 room_;
    const qint64 maxPoints_;
    // Held by reference, so the function must outlive the handler. In read it is the caller's
    // argument, which does.
    const GarminGpx::PointProgress& progress_;
    qint64 points_ = 0;
    bool stopped_ = false;
    // Local names of the open elements, from the root to the current one.
    QStringList stack_;
    QString text_;
    QString error_;
    bool capture_ = false;
    bool valid_ = false;
    double lon_ = 0, lat_ = 0;
    GPSWaypoint waypoint_;
    GPSRoute route_;
    GPSTrack track_;
    const GPSTrackPoint blank_;
    GPSTrackPoint point_;
};

QString coordinate(double v) { return QString::fromStdString(kex::num::shortest(v)); }

// The attributes have to follow the start tag directly, and GPX 1.1 wants <ele> before <name>.
void writeWaypoint(QXmlStreamWriter& w, const QString& element, const GPSWaypoint& p) {
    w.writeStartElement(element);
    w.writeAttribute(QStringLiteral("lat"), coordinate(p.latitude));
    w.writeAttribute(QStringLiteral("lon"), coordinate(p.longitude));
    if (p.hasAltitude && std::isfinite(p.altitude))
        w.writeTextElement(QStringLiteral("ele"), coordinate(p.altitude));
    if (!p.name().isEmpty()) w.writeTextElement(QStringLiteral("name"), xmlLegalText(p.name()));
    w.writeEndElement();
}

}  // namespace

namespace GarminGpx {

// Counts opening tags by local name alone. Points with a bad position or in a wrong place are
// included, which makes the result an upper bound for what read takes.
qint64 countPointElements(QByteArrayView d) {
    qint64 n = 0;
    qsizetype at = 0;
    const auto skipPast = [&d, &at](const char* end) {
        const qsizetype found = d.indexOf(QByteArrayView(end), at);
        // With no end mark the position moves to the end of the data, and the loop finds no
        // further tag.
        at = found < 0 ? d.size() : found + qsizetype(std::strlen(end));
    };
    while ((at = d.indexOf('<', at)) >= 0) {
        ++at;
        const QByteArrayView rest = d.sliced(at);
        // Commented-out points and tags quoted in CDATA are text to the parser, so they are passed
        // over whole.
        if (rest.startsWith("!--")) {
            skipPast("-->");
            continue;
        }
        if (rest.startsWith("![CDATA[")) {
            skipPast("]]>");
            continue;
        }
        // Skipping closing tags keeps <wpt></wpt> from counting twice; the search simply goes on
        // to the next '<'.
        if (rest.isEmpty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '!') continue;
        qsizetype end = at;
        while (end < d.size() && !std::strchr(" \t\r\n/>", d[end])) ++end;
        QByteArrayView name = d.sliced(at, end - at);
        // The prefix is cut off: gpx:trkpt becomes trkpt.
        if (const qsizetype colon = name.lastIndexOf(':'); colon >= 0) name = name.sliced(colon + 1);
        if (name == "trkpt" || name == "rtept" || name == "wpt") ++n;
        at = end;
    }
    return n;
}

// The texts are clauses about the file, meant to follow an introduction by the caller. The line is
// added only where it points to a place in the document, and only when the reader knows it.
QString readerProblem(const XmlReadResult& r) {
    const QString line = r.line > 0 ? text(" (Zeile %1)").arg(QLocale().toString(r.line)) : QString();
    switch (r.error) {
        case XmlReadError::None:
            return QString();
        case XmlReadError::OpenFailed:
            return text("sie lässt sich nicht öffnen");
        case XmlReadError::ReadFailed:
            return text("sie lässt sich nicht lesen");
        case XmlReadError::TooLarge:
            return text("sie ist zu groß");
        case XmlReadError::TooDeep:
            return text("ihre Elemente sind zu tief verschachtelt") + line;
        case XmlReadError::TooManyElements:
            return text("sie hat zu viele Elemente") + line;
        case XmlReadError::EntityRefused:
            return text("sie enthält Entitäten, die nicht gelesen werden") + line;
        case XmlReadError::Malformed:
            return text("sie ist kein vollständiges, gültiges XML") + line;
        case XmlReadError::Aborted:
            return text("ihr Inhalt ist kein GPX") + line;
    }
    return QString();
}

qint64 Content::points() const {
    qint64 n = qint64(waypoints.size());
    for (const GPSRoute& r : routes) n += qint64(r.points.size());
    for (const GPSTrack& t : tracks) n += qint64(t.points.size());
    return n;
}

bool read(const QByteArray& document, const XmlCaps& caps, qint64 maxPoints, Content& out, QString* error,
          const PointProgress& progress, bool* stopped, qint64 counted) {
    Content found;
    // The room is what earlier reads left over: with maxPoints 100, counted 30 and 20 points in
    // out it is 50, and the 51st valid point fails.
    Handler handler(found, maxPoints - counted - out.points(), maxPoints, progress);
    const XmlReadResult r = runXmlSax(document, handler, caps, true);
    if (stopped) *stopped = handler.stopped();
    if (!r.ok()) {
        // Aborted means the handler refused, and only the handler knows why. The other errors come
        // from the reader itself.
        if (error) *error = r.error == XmlReadError::Aborted ? handler.errorString() : readerProblem(r);
        return false;
    }
    // Nothing is moved before the read has succeeded, so a failure leaves out as it was. Appending
    // lets several documents gather in one Content.
    for (GPSTrack& t : found.tracks) out.tracks.push_back(std::move(t));
    for (GPSRoute& rt : found.routes) out.routes.push_back(std::move(rt));
    for (GPSWaypoint& w : found.waypoints) out.waypoints.push_back(std::move(w));
    return true;
}

QByteArray write(const std::vector<GPSTrack>& tracks, const std::vector<GPSRoute>& routes,
                 const std::vector<GPSWaypoint>& waypoints) {
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("gpx"));
    w.writeDefaultNamespace(kGpx11);
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1.1"));
    w.writeAttribute(QStringLiteral("creator"), QStringLiteral("Glidora"));
    // Waypoints, then routes, then tracks is the order GPX 1.1 prescribes for the children of
    // <gpx>.
    for (const GPSWaypoint& p : waypoints)
        if (geocheck::validPosition(p.longitude, p.latitude)) writeWaypoint(w, QStringLiteral("wpt"), p);
    for (const GPSRoute& route : routes) {
        // A route is written even if none of its points is valid; reading it back drops it as
        // empty.
        w.writeStartElement(QStringLiteral("rte"));
        if (!route.name.isEmpty()) w.writeTextElement(QStringLiteral("name"), xmlLegalText(route.name));
        for (const GPSWaypoint& p : route.points)
            if (geocheck::validPosition(p.longitude, p.latitude)) writeWaypoint(w, QStringLiteral("rtept"), p);
        w.writeEndElement();
    }
    for (const GPSTrack& track : tracks) {
        w.writeStartElement(QStringLiteral("trk"));
        if (!track.name.isEmpty()) w.writeTextElement(QStringLiteral("name"), xmlLegalText(track.name));
        // Each track gets a single segment, so segment limits merged by a read do not come back.
        w.writeStartElement(QStringLiteral("trkseg"));
        for (const GPSTrackPoint& p : track.points) {
            if (!geocheck::validPosition(p.longitude, p.latitude)) continue;
            w.writeStartElement(QStringLiteral("trkpt"));
            w.writeAttribute(QStringLiteral("lat"), coordinate(p.latitude));
            w.writeAttribute(QStringLiteral("lon"), coordinate(p.longitude));
            if (p.hasAltitude && std::isfinite(p.altitude))
                w.writeTextElement(QStringLiteral("ele"), coordinate(p.altitude));
            // Converted to UTC, the ISO text ends in Z, so a reader does not take it for local
            // time.
            if (p.hasTime && p.time().isValid())
                w.writeTextElement(QStringLiteral("time"), p.time().toUTC().toString(Qt::ISODate));
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

}  // namespace GarminGpx
