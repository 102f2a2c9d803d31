// Part 4 of the demo data: exchange files in the demo product's import base
// folder, written with the formats' own writers from the demo project of
// part 3: "Demo Hochwald.gpx" (the day tour with heart rates, the hut and
// the view point, whose picture lies in the photo folder "Demo Hochwald"),
// "Demo Hochwald.tcx" and "Demo Hochwald.crs" (the day tour as a course).

#include "tools/demodata/DemoData.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/CRSFormat.h"
#include "LCGeoObj/ImportExport/GPXFormatNavad.h"
#include "LCGeoObj/ImportExport/TCXFormat.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/Product.h"
#include "coords/CoordManager.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

namespace demo {

namespace {

// A picture of the view point: a sky over green hills.
bool writeViewPicture(const QString& file) {
    QImage image(320, 200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const double hill = 120.0 + 30.0 * std::sin(x / 40.0) + 15.0 * std::sin(x / 13.0);
            image.setPixel(x, y,
                           y < hill ? qRgb(120 + y / 2, 170 + y / 4, 235) : qRgb(40, 110 + (x + y) % 40, 50));
        }
    return QDir().mkpath(QFileInfo(file).absolutePath()) && image.save(file, "JPG", 90);
}

}  // namespace

QString importBaseFolder(const QString& folder) {
    const DemoAreaScope scope(folder);
    return scope.hasProduct() ? Product::current()->getImportBase() : QString();
}

bool writeImportFiles(const QString& folder, const Options&, QString* error) {
    const QString base = importBaseFolder(folder);
    if (base.isEmpty()) return fail(error, QString::fromUtf8("Im Ordner „%1“ liegt keine lesbare Produktbeschreibung des Demo-Produkts.").arg(folder));
    if (!QDir().mkpath(base)) return fail(error, featuredb::messages::cannotCreateFolder(base));

    const DemoAreaScope scope(folder);
    ProjectManager* pm = ProjectManager::instance();
    GeoObjectManager* gom = GeoObjectManager::instance();
    pm->reset();
    bool ok = pm->readProject(folder + QLatin1Char('/') + QLatin1String(kDemoProject), false);
    Path* tour = nullptr;
    POI* hut = nullptr;
    POI* view = nullptr;
    if (ok) {
        tour = dynamic_cast<Path*>(gom->findObjectByName(QStringLiteral("Rundtour Hochwald")));
        hut = dynamic_cast<POI*>(gom->findObjectByName(QStringLiteral("Hütte am Sattel")));
        view = dynamic_cast<POI*>(gom->findObjectByName(QStringLiteral("Aussicht Nordhang")));
        if (!tour) tour = dynamic_cast<Path*>(gom->findObjectById(3001));
        ok = tour && hut && view;
        if (!ok && error) *error = QString::fromUtf8("Dem Demo-Projekt fehlen seine Tour oder seine Punkte.");
    } else if (error) {
        *error = QString::fromUtf8("Das Demo-Projekt „%1“ kann nicht gelesen werden.").arg(QLatin1String(kDemoProject));
    }
    if (ok) {
        // Heart rates of a steady climb and descent, one per point.
        for (int i = 0; i < tour->pointCount(); ++i) tour->point(i)->setPulse(105 + (i * 37) % 45);
        const QString picture = folder + QStringLiteral("/Bilder/Aussicht Nordhang.jpg");
        ok = writeViewPicture(picture);
        if (ok)
            view->storePicFileName(picture);
        else if (error)
            *error = featuredb::messages::cannotWrite(picture);
    }
    auto select = [&](std::initializer_list<LCGeoObject*> objects) {
        gom->setAllSelected(false);
        for (LCGeoObject* o : objects) o->setSelected(true);
    };
    if (ok) {
        select({tour, hut, view});
        GPXFormatNavad gpx;  // the GPX writer with its photo folder
        ok = gpx.exportAll(QDir(base).filePath(QStringLiteral("Demo Hochwald.gpx")));
        if (!ok && error) *error = QString::fromUtf8("Die GPX-Datei kann nicht geschrieben werden (Fehler %1).").arg(gpx.errorCode);
    }
    if (ok) {
        select({tour});
        TCXFormat tcx;
        CRSFormat crs;
        ok = tcx.exportAll(QDir(base).filePath(QStringLiteral("Demo Hochwald.tcx"))) &&
             crs.exportAll(QDir(base).filePath(QStringLiteral("Demo Hochwald.crs")));
        if (!ok && error) *error = QString::fromUtf8("Die Kursdateien können nicht geschrieben werden.");
    }
    pm->reset();
    return ok;
}

}  // namespace demo
