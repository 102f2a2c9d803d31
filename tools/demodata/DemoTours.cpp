// The prepared tours: two small tour projects on the demo area, each with
// its description page and a drawn picture, and the files beside them that
// the project browser passes over. Fixed ids and stored-exact positions, so
// every run writes the same projects.

#include "tools/demodata/DemoTours.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <iterator>
#include <vector>

namespace demo {

namespace {

// Default compression for PNG; JPEG at 85 %.
int pictureQuality(const char* format) { return qstrcmp(format, "jpg") == 0 ? 85 : -1; }

struct Corner {
    double east, north;  // metres from the demo area's south-west corner
};

struct Tour {
    const char* stem;
    const char* pictureFormat;  // "png" or "jpg"
    const char* title;          // UTF-8, project and line name
    const char* text;           // UTF-8, the page's description
    LCGUID lineId;
    std::vector<Corner> line;
    LCGUID pointId;
    const char* pointName;  // UTF-8
    Corner point;
    // The picture's colours: sky at the top and at the horizon, far ridge,
    // near slope.
    QColor skyTop, skyLow, ridge, slope;
};

std::vector<Tour> tours() {
    return {
        {kAlpineTours[0],
         "png",
         "Almrunde",
         "Rundweg über die Almwiesen zur Oberen Alm: 5,5 km, gut markiert.",
         5001,
         {{2000, 6000},
          {2600, 6400},
          {3300, 6900},
          {3900, 7400},
          {3500, 7800},
          {2800, 7600},
          {2200, 7000},
          {2000, 6000}},
         5002,
         "Obere Alm",
         {3900, 7400},
         QColor(70, 130, 200),
         QColor(190, 220, 245),
         QColor(110, 120, 140),
         QColor(80, 150, 70)},
        {kAlpineTours[1],
         "jpg",
         "Gratweg",
         "Aussichtsreicher Weg über den Grat zum Hochkopf: 3,4 km, Trittsicherheit nötig.",
         5003,
         {{6000, 2000}, {6500, 2600}, {7100, 3100}, {7600, 3900}, {8200, 4500}},
         5004,
         "Hochkopf",
         {8200, 4500},
         QColor(200, 90, 60),
         QColor(250, 200, 120),
         QColor(90, 70, 90),
         QColor(60, 110, 60)},
    };
}

// A mountain view: sky, sun, a far ridge with snow on its peaks, a near
// slope and the tour as a dashed red line up to a marker.
QImage tourPicture(const Tour& tour) {
    const int w = kTourPictureWidth, h = kTourPictureHeight;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h * 0.6);
    sky.setColorAt(0, tour.skyTop);
    sky.setColorAt(1, tour.skyLow);
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(kTourSunColour));
    p.drawEllipse(QPointF(w * 0.82, h * 0.2), 18, 18);

    const QPointF peaks[] = {{0, h * 0.62},         {w * 0.18, h * 0.3},  {w * 0.3, h * 0.45},
                             {w * 0.5, h * 0.15},   {w * 0.68, h * 0.4},  {w * 0.8, h * 0.28},
                             {double(w), h * 0.55}, {double(w), h * 0.7}, {0, h * 0.7}};
    p.setBrush(tour.ridge);
    p.drawPolygon(peaks, int(std::size(peaks)));
    // Snow on the three peaks: the top fifth of each.
    p.setBrush(Qt::white);
    for (int i : {1, 3, 5}) {
        const QPointF top = peaks[i], left = peaks[i - 1], right = peaks[i + 1];
        const QPointF snow[] = {top, top + (left - top) * 0.2, top + (right - top) * 0.2};
        p.drawPolygon(snow, 3);
    }

    QPainterPath slope(QPointF(0, h * 0.75));
    slope.cubicTo(w * 0.3, h * 0.55, w * 0.6, h * 0.8, w, h * 0.62);
    slope.lineTo(w, h);
    slope.lineTo(0, h);
    slope.closeSubpath();
    p.setBrush(tour.slope);
    p.drawPath(slope);

    p.setPen(QPen(QColor(200, 20, 20), 3, Qt::DashLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath route(QPointF(w * 0.1, h * 0.95));
    route.cubicTo(w * 0.35, h * 0.85, w * 0.3, h * 0.7, w * 0.55, h * 0.68);
    p.drawPath(route);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(200, 20, 20));
    p.drawEllipse(QPointF(w * 0.55, h * 0.68), 5, 5);
    p.end();
    return image;
}

// The page in Latin-1 (the browser reads pages as 8-bit text).
QByteArray tourPage(const Tour& tour, const QString& picture) {
    const QString title = QString::fromUtf8(tour.title);
    const QString html =
        QStringLiteral(
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"
            "<title>%1</title></head>\n<body>\n<h2>%1</h2>\n"
            "<p><img src=\"%2\" width=\"%3\" height=\"%4\" alt=\"%1\"></p>\n<p>%5</p>\n"
            "<p>Wegpunkt: %6</p>\n</body></html>\n")
            .arg(title, picture)
            .arg(kTourPictureWidth)
            .arg(kTourPictureHeight)
            .arg(QString::fromUtf8(tour.text), QString::fromUtf8(tour.pointName));
    return html.toLatin1();
}

void addTourObjects(const Tour& tour, const QString& link, GeoObjectManager* gom) {
    // The line first: the browser previews the first link of the file.
    auto* line = new Path(Path::kLine);
    line->setId(tour.lineId);
    line->setName(QString::fromUtf8(tour.title));
    line->setLink(link);
    for (const Corner& c : tour.line) line->addPoint(pointAt(c.east, c.north), true);
    gom->addObject(line);
    gom->addObject(
        makePoint(2, 2, tour.pointId, QString::fromUtf8(tour.pointName), tour.point.east, tour.point.north));
}

bool copyFile(const QString& from, const QString& to, QString* error) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        if (error) *error = featuredb::messages::cannotRead(from);
        return false;
    }
    return writeBytes(to, source.readAll(), error);
}

}  // namespace

bool writeTourProjects(const QString& folder, const Options&, QString* error) {
    const DemoAreaScope scope(folder);
    if (!scope.hasProduct(error)) return false;
    const QString dir =
        QDir(folder).absolutePath() + QLatin1Char('/') + QLatin1String(kAlpineFolder) + QLatin1Char('/');
    QStringList projects;
    for (const Tour& tour : tours()) {
        const QString stem = QString::fromUtf8(tour.stem);
        const QString picture = stem + QLatin1Char('.') + QLatin1String(tour.pictureFormat);
        const QString page = stem + QStringLiteral(".htm");
        const QString link = QStringLiteral("./") + QLatin1String(kAlpineFolder) + QLatin1Char('/') + page;
        const QString project = dir + stem + QStringLiteral(".vxt");
        if (!QDir().mkpath(dir) ||
            !tourPicture(tour).save(dir + picture, tour.pictureFormat, pictureQuality(tour.pictureFormat))) {
            if (error) *error = featuredb::messages::cannotWrite(dir + picture);
            return false;
        }
        if (!writeBytes(dir + page, tourPage(tour, picture), error) ||
            !writeProject(
                project, 2.0, QString::fromUtf8(tour.title),
                [&tour, &link](GeoObjectManager* gom) { addTourObjects(tour, link, gom); }, error))
            return false;
        projects << project;
    }
    // The backup and the upper-case copy are valid projects: only their names
    // keep them out of the browser's list.
    return copyFile(projects[0], dir + QLatin1String(kBackupTour), error) &&
           copyFile(projects[1], dir + QLatin1String(kUpperCaseTour), error) &&
           writeBytes(dir + QLatin1String(kTourNotes),
                      QStringLiteral("Vor dem Aufbruch Wetterbericht und Ausrüstung prüfen.\n").toUtf8(),
                      error);
}

}  // namespace demo
