// Part 3 of the demo data: a project on the demo area with a tour crossing a
// bridge, a forest area, a routed line with its routing points and options,
// a folder inside a folder, one point object of each kind, a tour point
// tied to a text point, and for the height profile a bike ride with all its
// measured values and a walk with heights only.
//
// Every geographic position is a value that reads back from its file text to
// the same number, so that opening and saving the project again writes the
// same bytes.

#include "tools/demodata/DemoData.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/Product.h"
#include "coords/CoordManager.h"
#include "geometry/core/NumberText.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace demo {

double asStored(double v) {
    double out = v;
    kex::num::parseDouble(kex::num::fixed(v, 10), out);
    return out;
}

P2D geoAt(double east, double north) {
    const P2D g =
        CoordManager::instance()->convertSystemToGeo(kAreaWest + east, kAreaSouth + north, csGK, kGKZone);
    return P2D(asStored(g.x), asStored(g.y));
}

PathPoint pointAt(double east, double north) {
    PathPoint p;
    const P2D g = geoAt(east, north);
    p.setGeoPosition(g.x, g.y);
    return p;
}

POI* makePoint(int type2D, int type3D, LCGUID id, const QString& name, double east, double north) {
    auto* poi = new POI(type2D, type3D);
    poi->setId(id);
    poi->setName(name);
    poi->setGeoPosition(geoAt(east, north));
    return poi;
}

namespace {

// Ids of the demo objects: fixed, so that every run writes the same file.
enum : LCGUID {
    kIdTour = 3001,
    kIdArea,
    kIdRoute,
    kIdOuterFolder,
    kIdInnerFolder,
    kIdEveningTour,
    kIdPicture,
    kIdText,
    kIdMarker,
    kIdAnnotation,
    kIdCycleTour,
    kIdRidgeWalk,
    kIdSlideShowLine = 3100,  // its picture points follow
};

// The tour: a loop round the hills with a bridge over a valley and a point
// at the hut.
Path* makeTour(LCGUID hutId) {
    auto* tour = new Path(Path::kLine);
    tour->setId(kIdTour);
    tour->setName(QStringLiteral("Rundtour Hochwald"));
    tour->setRemark(QStringLiteral("Rundweg über beide Gipfel"));
    const QDateTime start(QDate(2026, 6, 21), QTime(9, 0), Qt::UTC);
    const int n = 36;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        PathPoint p = pointAt(5000.0 + 3000.0 * std::cos(a), 5000.0 + 2200.0 * std::sin(a));
        p.setDateTime(start.addSecs(150 * i));
        p.setHeight(asStored(420.0 + 80.0 * std::sin(3.0 * a)));
        if (i % 3 == 0) p.setPulse(110.0 + i);
        if (i == 20) p.setLinkId(hutId);
        tour->addPoint(p, true);
    }
    // The bridge over the valley: points 10 to 14.
    tour->markRange(10, 14);
    tour->setBridge();
    tour->clearMarks();
    return tour;
}

// A bike ride east across the north of the area with everything a training
// computer records: time stamps, heights, pulse, power and cadence. The
// rider slows on climbs, where pulse and power rise.
Path* makeCycleTour() {
    auto* tour = new Path(Path::kLine);
    tour->setId(kIdCycleTour);
    tour->setName(QString::fromUtf8(kCycleTourName));
    const QDateTime start(QDate(2026, 7, 4), QTime(7, 30), Qt::UTC);
    const int n = 60;
    double east = 1500.0, north = 8800.0, seconds = 0.0;
    double height = 380.0;
    for (int i = 0; i < n; ++i) {
        const double nextEast = 1500.0 + 120.0 * i;
        const double nextNorth = 8800.0 + 300.0 * std::sin(i / 8.0);
        const double nextHeight = 380.0 + 60.0 * std::sin(i / 9.0) + 15.0 * std::sin(i / 3.0);
        const double step = std::hypot(nextEast - east, nextNorth - north);
        const double slope = step > 0.0 ? (nextHeight - height) / step : 0.0;
        const double speed = std::clamp(7.0 - 45.0 * slope, 2.5, 12.0);
        seconds += step / speed;
        east = nextEast, north = nextNorth, height = nextHeight;
        PathPoint p = pointAt(east, north);
        p.setDateTime(start.addSecs(static_cast<qint64>(std::lround(seconds))));
        p.setHeight(asStored(height));
        p.setPulse(std::round(std::clamp(128.0 + 400.0 * slope + 6.0 * std::sin(i / 5.0), 95.0, 185.0)));
        p.setWatt(std::round(std::clamp(160.0 + 1800.0 * slope, 0.0, 480.0)));
        p.setRPM(std::round(86.0 + 6.0 * std::sin(i / 4.0) - (slope > 0.04 ? 10.0 : 0.0)));
        tour->addPoint(p, true);
    }
    return tour;
}

// A walk along a ridge with heights only: the profile derives slopes,
// speeds and times from the chosen speed profile.
Path* makeRidgeWalk() {
    auto* walk = new Path(Path::kLine);
    walk->setId(kIdRidgeWalk);
    walk->setName(QString::fromUtf8(kRidgeWalkName));
    for (int i = 0; i < 25; ++i) {
        PathPoint p = pointAt(6000.0 + 80.0 * i, 900.0 + 25.0 * (i % 4));
        p.setHeight(asStored(560.0 + 45.0 * std::sin(i / 4.0) + 4.0 * i));
        walk->addPoint(p, true);
    }
    return walk;
}

Path* makeArea() {
    auto* area = new Path(Path::kArea);
    area->setId(kIdArea);
    area->setName(QStringLiteral("Waldgebiet Nord"));
    const double corners[][2] = {{3000, 7000}, {4500, 8200}, {6500, 8000},
                                 {7200, 6800}, {5600, 6200}, {3800, 6300}};
    for (const auto& c : corners) area->addPoint(pointAt(c[0], c[1]), true);
    return area;
}

Path* makeRoute() {
    auto* route = new Path(Path::kRouting);
    route->setId(kIdRoute);
    route->setName(QStringLiteral("Route zum Gipfel"));
    const int n = 20;
    for (int i = 0; i < n; ++i)
        route->addPoint(pointAt(1000.0 + 200.0 * i, 1500.0 + 120.0 * i + 60.0 * (i % 2)), true);
    struct Stop {
        int index;
        const char* name;
        bool byUser;
    };
    const Stop stops[] = {
        {0, "Parkplatz Talstation", false}, {9, "Brunnen", true}, {n - 1, "Gipfelkreuz", true}};
    for (const Stop& s : stops) {
        RoutingPathPoint r;
        r.setName(s.name);
        r.nameByUser = s.byUser;
        r.pathIndex = s.index;
        const PathPoint* p = route->point(s.index);
        r.geoPosition = P2D(p->longitude(), p->latitude());
        r.geoUserPosition = geoAt(1000.0 + 200.0 * s.index + 15.0, 1500.0 + 120.0 * s.index - 10.0);
        route->addRoutingPoint(r);
    }
    route->setRoutingParameter("Profil", 2);
    route->setRoutingParameter("Autobahn", 0);
    route->setRoutingParameter("Steigung", 15);
    return route;
}

// The pictures of the slide show: a sky, a hill and a row of trees, in their
// own colours (drawn without fonts: the generator has no GUI application).
bool drawSlidePicture(const QString& file, int width, int height, const QColor& sky, const QColor& hill,
                      int trees) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(sky);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(hill);
    p.drawEllipse(QRectF(-0.2 * width, 0.55 * height, 1.4 * width, 0.9 * height));
    const double sun = 0.12 * std::min(width, height);
    p.setBrush(QColor(250, 220, 90));
    p.drawEllipse(QRectF(0.72 * width, 0.1 * height, sun, sun));
    p.setBrush(QColor(20, 70, 30));
    for (int i = 0; i < trees; ++i) {
        const double x = width * (0.15 + 0.7 * i / std::max(1, trees - 1 + (trees == 1)));
        const QPointF crown[] = {QPointF(x, 0.35 * height), QPointF(x - 0.05 * width, 0.62 * height),
                                 QPointF(x + 0.05 * width, 0.62 * height)};
        p.drawPolygon(crown, 3);
    }
    p.end();
    return image.save(file, "PNG");
}

// A short line at the forest's edge with a picture point at each of its
// four points.
Path* makeSlideShowLine(const QString& folder, GeoObjectManager* gom) {
    const QString pictures = QDir(folder).filePath(QLatin1String(kSlideShowPictures));
    if (!QDir().mkpath(pictures)) return nullptr;
    struct Slide {
        const char* file;
        int width, height;
        QColor sky, hill;
        const char* caption;
        int trees;
    } slides[] = {
        {"waldrand.png", 1200, 800, QColor(110, 160, 220), QColor(40, 120, 50), "Waldrand", 5},
        {"turm.png", 600, 900, QColor(200, 120, 90), QColor(90, 70, 60), "Aussichtsturm", 1},
        {"wiese.png", 1600, 900, QColor(140, 190, 235), QColor(120, 170, 40), "Blumenwiese", 3},
        {"quelle.png", 320, 240, QColor(60, 90, 140), QColor(30, 60, 90), "Quelle", 2},
    };
    auto* line = new Path(Path::kLine);
    line->setId(kIdSlideShowLine);
    line->setName(QString::fromUtf8(kSlideShowLineName));
    LCGUID id = kIdSlideShowLine + 1;
    double east = 2600.0;
    for (const Slide& s : slides) {
        const QString file = pictures + QLatin1Char('/') + QLatin1String(s.file);
        if (!drawSlidePicture(file, s.width, s.height, s.sky, s.hill, s.trees)) {
            delete line;
            return nullptr;
        }
        POI* poi = makePoint(0, 0, id++, QString::fromUtf8(s.caption), east, 4300.0);
        poi->setPicFileName(2, file);
        gom->addObject(poi);
        PathPoint p = pointAt(east, 4300.0);
        p.setLinkId(poi->id());
        line->addPoint(p, true);
        east += 350.0;
    }
    return line;
}

}  // namespace

bool writeDemoProject(const QString& folder, const QString& file, double formatVersion,
                      const QString& description, QString* error, bool withSlideShow) {
    // The product gives the version text of the file.
    const DemoAreaScope scope(folder);
    if (!scope.hasProduct(error)) return false;
    GeoObjectManager* gom = GeoObjectManager::instance();
    ProjectManager* pm = ProjectManager::instance();
    pm->reset();
    pm->newProject(QStringLiteral("Demo Hochwald"));
    pm->setDescription(description);

    POI* picture = makePoint(0, 0, kIdPicture, QStringLiteral("Aussicht Nordhang"), 4200.0, 7600.0);
    POI* text = makePoint(1, 1, kIdText, QStringLiteral("Hütte am Sattel"), 0.0, 0.0);
    text->setText(2, QStringLiteral("Hütte am Sattel"));
    text->setHeight(asStored(512.5));
    POI* marker = makePoint(2, 2, kIdMarker, QStringLiteral("Treffpunkt"), 1200.0, 1400.0);
    POI* annotation = makePoint(3, 2, kIdAnnotation, QStringLiteral("Hochwald"), 5200.0, 5600.0);
    annotation->setText(0, QStringLiteral("Hochwald"));

    Path* tour = makeTour(kIdText);
    // The hut lies on the tour: the tour's point 20 follows the text point.
    text->setGeoPosition(tour->point(20)->geoPosition());

    gom->addObject(tour);
    gom->addObject(makeArea());
    gom->addObject(makeRoute());
    auto* outer = new ObjectContainer(1);
    outer->setId(kIdOuterFolder);
    outer->setName(QStringLiteral("Ausflüge"));
    gom->addObject(outer);
    auto* inner = new ObjectContainer(1);
    inner->setId(kIdInnerFolder);
    inner->setName(QStringLiteral("Sommer 2026"));
    gom->addObject(inner, outer);
    auto* evening = new Path(Path::kLine);
    evening->setId(kIdEveningTour);
    evening->setName(QStringLiteral("Abendrunde"));
    for (int i = 0; i < 8; ++i) evening->addPoint(pointAt(8000.0 + 150.0 * i, 2000.0 + 90.0 * (i % 3)), true);
    gom->addObject(evening, inner);
    gom->addObject(marker, outer);
    gom->addObject(picture);
    gom->addObject(text);
    gom->addObject(annotation);
    gom->addObject(makeCycleTour());
    gom->addObject(makeRidgeWalk());
    tour->updateLinkedPOIs();
    if (withSlideShow) {
        Path* slideShow = makeSlideShowLine(folder, gom);
        if (!slideShow) {
            if (error) *error = QString::fromUtf8("Die Bilder der Diashow in „%1“ können nicht gezeichnet werden.").arg(QDir(folder).filePath(QLatin1String(kSlideShowPictures)));
            pm->reset();
            return false;
        }
        gom->addObject(slideShow);
        slideShow->updateLinkedPOIs();
    }

    bool ok = QDir().mkpath(QFileInfo(file).absolutePath());
    if (ok) {
        ok = pm->saveProjectAs(file, formatVersion);
        if (!ok && error) *error = featuredb::messages::cannotWrite(file);
    } else if (error) {
        *error = featuredb::messages::cannotCreateFolder(QFileInfo(file).absolutePath());
    }
    pm->reset();
    return ok;
}

bool writeGeoObjects(const QString& folder, const Options& options, QString* error) {
    return writeDemoProject(folder, folder + QLatin1Char('/') + QLatin1String(kDemoProject), 2.0,
                            QStringLiteral("<p>Eine Tagestour im <b>Hochwald</b> mit Brücke, Waldgebiet, "
                                           "Route und Punkten.</p>"),
                            error, options.slideShow);
}

}  // namespace demo
