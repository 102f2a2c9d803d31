// The demo data of printing: a zig-zag tour whose legs are longer than a
// page at 1:25 000, so that printing along it needs several overlapping pages.

#include "tools/demodata/DemoData.h"

#include <QDir>
#include <QFileInfo>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "coords/CoordManager.h"

namespace demo {

// Offsets in metres from the area's south-west corner. Each leg goes 2000 across and 8000 up or
// down, about 8246 m, which is roughly 33 cm on paper at 1:25 000.
std::vector<P2D> printTourCorners() {
    return {P2D(1000, 1000), P2D(3000, 9000), P2D(5000, 1000), P2D(7000, 9000), P2D(9000, 1000)};
}

Path* makePrintTour() {
    auto* tour = new Path(Path::kLine);
    tour->setId(3101);
    tour->setName(QStringLiteral("Zickzack über den Hochwald"));
    const P2D origin = CoordManager::instance()->origin2D;
    for (const P2D& c : printTourCorners()) {
        PathPoint p;
        // Area offset to map coordinate, then relative to the 2D origin: the first corner becomes
        // kAreaWest + 1000 - origin.x. The origin must already be that of the demo area.
        p.set2DPosition(kAreaWest + c.x - origin.x, kAreaSouth + c.y - origin.y);
        tour->addPoint(p, true);
    }
    return tour;
}

bool writePrintTour(const QString& folder, const Options&, QString* error) {
    const DemoAreaScope scope(folder);
    if (!scope.hasProduct(error)) return false;
    ProjectManager* pm = ProjectManager::instance();
    pm->reset();
    pm->newProject(QStringLiteral("Drucktour"));
    GeoObjectManager::instance()->addObject(makePrintTour());
    const QString file = folder + QLatin1Char('/') + QLatin1String(kPrintProject);
    // The folder has to exist before saving; if it cannot be created, the save is skipped and ok
    // is false.
    const bool ok = QDir().mkpath(QFileInfo(file).absolutePath()) && pm->saveProjectAs(file, 2.0);
    if (!ok && error) *error = featuredb::messages::cannotWrite(file);
    // Runs after a failed save too, so the shared project manager is reset either way.
    pm->reset();
    return ok;
}

}  // namespace demo
