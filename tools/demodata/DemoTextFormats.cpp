// The demo tour as a line file "Demo Hochwald.pth" and a coordinate list
// "Demo Hochwald.txt" (geographic) in the demo product's import base
// folder, written with the formats' own writers from the demo project.

#include "tools/demodata/DemoData.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/ASCIIFormat.h"
#include "LCGeoObj/ImportExport/PTHFormat.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/ProjectManager.h"
#include "coords/CoordManager.h"

#include <QDir>

namespace demo {

bool writeTextFormatFiles(const QString& folder, const Options&, QString* error) {
    const QString base = importBaseFolder(folder);
    if (base.isEmpty()) return fail(error, QStringLiteral("cannot read the demo product in %1").arg(folder));
    if (!QDir().mkpath(base)) return fail(error, QStringLiteral("cannot create %1").arg(base));

    const DemoAreaScope scope(folder);
    ProjectManager* pm = ProjectManager::instance();
    pm->reset();
    bool ok = pm->readProject(folder + QLatin1Char('/') + QLatin1String(kDemoProject), false);
    Path* tour = nullptr;
    if (ok) {
        tour = dynamic_cast<Path*>(
            GeoObjectManager::instance()->findObjectByName(QStringLiteral("Rundtour Hochwald")));
        ok = tour != nullptr;
        if (!ok) fail(error, QStringLiteral("the demo project lacks its tour"));
    } else {
        fail(error, QStringLiteral("cannot read the demo project"));
    }
    if (ok) {
        PTHFormat pth;
        ok = pth.exportObject(tour,
                              QDir(base).filePath(QString::fromLatin1(kTextTour) + QStringLiteral(".pth"))) &&
             ASCIIFormat::writePath(
                 QDir(base).filePath(QString::fromLatin1(kTextTour) + QStringLiteral(".txt")), tour, csGEO);
        if (!ok) fail(error, QStringLiteral("cannot write the line file or the coordinate list"));
    }
    pm->reset();
    return ok;
}

}  // namespace demo
