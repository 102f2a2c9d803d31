/*
 * Turns a ".xol" overlay document into map objects. The file is read under a byte cap, parsed into
 * a DOM and walked from overlay through shapes to shape, and a shape's type decides whether it
 * becomes a point object, a line or an area. Corner positions come through pointsBelow, which
 * converts grid values to longitude and latitude and drops bad ones, so the branches can judge a
 * shape by how many corners remain. New objects go to GeoObjectManager one by one, and the list
 * signal follows after the last. Failures are detected before the first object is made, so a
 * refused file adds nothing.
 */
#include "LCGeoObj/ImportExport/XOLFormat.h"

#include <QDomDocument>
#include <QList>

#include <cmath>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/GeoPositionCheck.h"
#include "LCGeoObj/ImportExport/ExportSupport.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "UtilsLib/CappedXmlReader.h"
#include "coords/CoordManager.h"

namespace {

// Single-precision 2 pi, as the outlines were always drawn with.
constexpr double kTwoPi = 6.2831854820251465;

// The element children of `parent` whose lower-cased tag is `name`.
QList<QDomElement> children(const QDomElement& parent, const char* name) {
    // Looks at direct children only, in document order. Just the tag is lower-cased, so `name` has
    // to be passed in lower case or nothing matches.
    QList<QDomElement> out;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName().toLower() == QLatin1String(name)) out << e;
    return out;
}

// Every points -> point position below the element.
QList<P2D> pointsBelow(const QDomElement& element) {
    // Several "points" elements are joined into one list in document order; the rectangle, ellipse
    // and triangle branches rely on that order and on the count.
    QList<P2D> out;
    for (const QDomElement& points : children(element, "points"))
        for (const QDomElement& point : children(points, "point")) {
            // A point off the globe is left out (a shape missing corners is
            // then refused whole).
            const P2D p = XOLFormat::readPoint(point);
            if (geocheck::validPosition(p)) out << p;
        }
    return out;
}

// Reduces a text to the Latin-1 range: "Zürich" survives, while characters outside that range are
// lost.
QString latin1(const QString& text) { return QString::fromLatin1(text.toLatin1()); }

// Attribute values are read with a decimal point whatever the user's locale: "600000.5" is a
// number, "600000,5" is not and yields 0.
double attributeNumber(const QDomElement& e, const char* name) {
    // "inf" and "nan" stay what they are: the position check refuses them.
    return e.attribute(QLatin1String(name)).toDouble();
}

// Builds a filled outline from corners given as x = longitude, y = latitude. The closing corner is
// not repeated here. The new Path belongs to the caller until it is handed to the manager.
Path* area(const QString& name, const QString& fallback, const QString& comment, const RGBAColor& colour,
           const QList<P2D>& points) {
    auto* path = new Path(Path::kArea);
    path->setPathColor(2, colour);
    path->setName(name.isEmpty() ? fallback : name);
    path->setRemark(comment);
    for (const P2D& p : points) {
        PathPoint point;
        point.setGeoPosition(p.x, p.y);
        path->addPoint(point, true);
    }
    path->pointsChanged();
    return path;
}

}  // namespace

XOLFormat::XOLFormat() : maxBytes_(importexport::kXolMaxBytes) {}

bool XOLFormat::exportAll(const QString&) {
    errorCode = kNothingSuitable;
    return false;
}

P2D XOLFormat::readPoint(const QDomElement& point) {
    const double x = attributeNumber(point, "x"), y = attributeNumber(point, "y");
    // Values refused here never reach the conversion. The NaN pair stands for "no position" and is
    // caught later by the validPosition tests in pointsBelow and in the text branch.
    if (!geocheck::validGrid(x, y)) return P2D(std::nan(""), std::nan(""));
    return CoordManager::instance()->convertSystemToGeo(x, y, csCH1903, kZoneUnset);
}

RGBAColor XOLFormat::parseColour(const QString& text) {
    QString t = text;
    // With a leading '#' only the six characters after it are kept. "#FF8000" becomes "FF8000" and
    // gives red 255/255 = 1, green 128/255 = about 0.5 and blue 0.
    if (t.startsWith(u'#')) t = t.mid(1, 6);
    if (t.size() < 6) return RGBAColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Each channel is judged alone: a pair that is not hexadecimal counts as 0 and leaves the
    // others intact, so "FFZZ00" gives pure red.
    auto component = [&](int at) {
        bool ok = false;
        const int v = QStringView(t).mid(at, 2).toInt(&ok, 16);
        return ok ? float(v) / 255.0f : 0.0f;
    };
    return RGBAColor(component(0), component(2), component(4), 1.0f);
}

bool XOLFormat::import(const QString& file) {
    QByteArray bytes;
    const XmlReadResult read = readCappedBytes(file, maxBytes_, bytes);
    if (!read.ok()) {
        errorCode = read.error == XmlReadError::OpenFailed ? kCannotOpen : kCannotRead;
        return false;
    }
    XmlCaps caps;
    // The same byte limit applies to the raw read and to the parser.
    caps.maxBytes = maxBytes_;
    QDomDocument doc;
    if (!readCappedDom(bytes, doc, caps).ok() || doc.documentElement().tagName().toLower() != u"overlays") {
        errorCode = kCannotRead;
        return false;
    }
    GeoObjectManager* gom = GeoObjectManager::instance();
    for (const QDomElement& overlay : children(doc.documentElement(), "overlay"))
        for (const QDomElement& shapes : children(overlay, "shapes"))
            for (const QDomElement& shape : children(shapes, "shape")) {
                const QString type = shape.attribute(QStringLiteral("type")).toLower();
                const QString name = shape.attribute(QStringLiteral("name"));
                const QString comment = shape.attribute(QStringLiteral("comment"));
                // A shape without this attribute passes an empty text and so gets opaque black.
                const RGBAColor lineColour = parseColour(shape.attribute(QStringLiteral("lineColor")));
                if (type == u"waypoint") {
                    const QString icon = shape.attribute(QStringLiteral("icon"));
                    // Only a waypoint with neither icon nor name becomes a plain marker; otherwise
                    // the name is the label, and the icon text stands in when the name is empty.
                    const bool marker = icon.isEmpty() && name.isEmpty();
                    const QString label = latin1(name.isEmpty() ? icon : name);
                    // Makes one object per point, so a waypoint with three valid points yields
                    // three objects with the same label and remark.
                    for (const P2D& p : pointsBelow(shape)) {
                        auto* poi = marker ? new POI(2, 2) : new POI(1, 1);
                        if (!marker) {
                            poi->setName(label);
                            poi->setText(2, label);
                        }
                        poi->setRemark(comment);
                        poi->setGeoPosition(p);
                        gom->addObject(poi);
                    }
                } else if (type == u"polyline") {
                    auto* line = new Path(Path::kLine);
                    line->setPathColor(2, lineColour);
                    line->setName(name.isEmpty() ? QStringLiteral("Linie") : name);
                    line->setRemark(comment);
                    // A polyline keeps its vertices one level deeper than the other shapes:
                    // waypoints, then inner shapes of type waypoint, then their points. Points
                    // directly below the polyline are not read.
                    for (const QDomElement& waypoints : children(shape, "waypoints"))
                        for (const QDomElement& inner : children(waypoints, "shape")) {
                            if (inner.attribute(QStringLiteral("type")).toLower() != u"waypoint") continue;
                            for (const P2D& p : pointsBelow(inner)) {
                                PathPoint point;
                                point.setGeoPosition(p.x, p.y);
                                line->addPoint(point, true);
                            }
                        }
                    line->pointsChanged();
                    gom->addObject(line);
                } else if (type == u"polygon") {
                    gom->addObject(
                        area(name, QStringLiteral("Flaeche"), comment, lineColour, pointsBelow(shape)));
                } else if (type == u"text") {
                    // (0, 0) means that no point has been found yet; the test after the loop
                    // rejects it.
                    P2D position(0.0, 0.0);
                    QString text;
                    for (QDomElement e = shape.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                        const QString tag = e.tagName().toLower();
                        if (tag == u"points") {
                            // Points are read directly here, without the filter of pointsBelow, so
                            // the position may be NaN. If there are several, the last one counts.
                            for (const QDomElement& point : children(e, "point")) position = readPoint(point);
                        } else if (tag == u"text") {
                            text = e.text();
                        }
                    }
                    // Needs both a text and a usable position. The 0.01 degree limits catch the
                    // untouched (0, 0) start value; Switzerland lies far east and north of them,
                    // so no Swiss position is lost.
                    if (text.isEmpty() || !geocheck::validPosition(position) || position.x <= 0.01 ||
                        position.y <= 0.01)
                        continue;
                    auto* poi = new POI(3, 2);
                    poi->setTextColor(0, lineColour);
                    poi->setFrameColor(0, parseColour(shape.attribute(QStringLiteral("fillColor"))));
                    // A value starting with '1' makes the background nearly clear; anything else,
                    // a missing attribute included, leaves it nearly opaque.
                    poi->setBackAlpha(
                        0, shape.attribute(QStringLiteral("transparentBG")).startsWith(u'1') ? 0.1 : 0.9);
                    poi->setName(latin1(name.isEmpty() ? QStringLiteral("Annotation") : name));
                    poi->setText(2, latin1(text));
                    poi->setGeoPosition(position);
                    poi->setRemark(comment);
                    gom->addObject(poi);
                } else if (type == u"rect") {
                    const QList<P2D> c = pointsBelow(shape);
                    if (c.size() != 2) continue;
                    // The two points are opposite corners, and the other two are made by swapping
                    // coordinates: (7, 46) and (8, 47) give (7, 46), (8, 46), (8, 47), (7, 47). As
                    // the corners are already converted, the sides follow longitude and latitude,
                    // not the grid axes.
                    gom->addObject(area(name, QStringLiteral("Rechteck"), comment, lineColour,
                                        {c[0], P2D(c[1].x, c[0].y), c[1], P2D(c[0].x, c[1].y)}));
                } else if (type == u"ellipse") {
                    const QList<P2D> c = pointsBelow(shape);
                    if (c.size() != 2) continue;
                    const P2D centre((c[0].x + c[1].x) * 0.5, (c[0].y + c[1].y) * 0.5);
                    // Half the extent of the bounding box per axis. If the corners come in reverse
                    // order a or b is negative, which only changes where the outline starts and
                    // which way it runs.
                    const double a = (c[1].x - c[0].x) * 0.5, b = (c[1].y - c[0].y) * 0.5;
                    QList<P2D> outline;
                    // Twenty corners, 18 degrees apart, without repeating the first. For the box
                    // (7, 46) to (8, 47) the centre is (7.5, 46.5) and both half extents are 0.5,
                    // so i = 0 gives (8, 46.5) and i = 5 gives (7.5, 47).
                    for (int i = 0; i < 20; ++i) {
                        const double phi = i * kTwoPi / 20.0;
                        outline << P2D(centre.x + std::cos(phi) * a, centre.y + std::sin(phi) * b);
                    }
                    gom->addObject(area(name, QStringLiteral("Ellipse"), comment, lineColour, outline));
                } else if (type == u"triangle") {
                    const QList<P2D> c = pointsBelow(shape);
                    if (c.size() != 3) continue;
                    gom->addObject(area(name, QStringLiteral("Dreieck"), comment, lineColour, c));
                }
            }
    // Sent once after the whole walk, also when no shape produced an object; such a file still
    // counts as a successful import.
    emit gom->sigObjectListChanged();
    errorCode = kOk;
    return true;
}
