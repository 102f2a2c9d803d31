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

// Needs the demo project file already in the folder, since the tour is read back from it. The
// early returns come before the shared project manager is touched; after that, failures only clear
// ok, so control still reaches the final reset.
bool writeTextFormatFiles(const QString& folder, const Options&, QString* error) {
    const QString base = importBaseFolder(folder);
    if (base.isEmpty()) return fail(error, QString::fromUtf8("Im Ordner „%1“ liegt keine lesbare Produktbeschreibung des Demo-Produkts.").arg(folder));
    if (!QDir().mkpath(base)) return fail(error, featuredb::messages::cannotCreateFolder(base));

    const DemoAreaScope scope(folder);
    ProjectManager* pm = ProjectManager::instance();
    pm->reset();
    // Loading fills the shared object manager, which the lookup by name below relies on.
    bool ok = pm->readProject(folder + QLatin1Char('/') + QLatin1String(kDemoProject), false);
    Path* tour = nullptr;
    if (ok) {
        tour = dynamic_cast<Path*>(
            GeoObjectManager::instance()->findObjectByName(QStringLiteral("Rundtour Hochwald")));
        // The cast gives null both for a missing name and for an object that is not a Path, so
        // both end in the same message.
        ok = tour != nullptr;
        if (!ok) fail(error, QString::fromUtf8("Dem Demo-Projekt fehlt seine Tour."));
    } else {
        fail(error, QString::fromUtf8("Das Demo-Projekt „%1“ kann nicht gelesen werden.").arg(QLatin1String(kDemoProject)));
    }
    if (ok) {
        PTHFormat pth;
        // The && stops at the first failure: without the .pth no .txt is attempted, while a failed
        // .txt leaves the .pth in place.
        ok = pth.exportObject(tour,
                              QDir(base).filePath(QString::fromLatin1(kTextTour) + QStringLiteral(".pth"))) &&
             ASCIIFormat::writePath(
                 QDir(base).filePath(QString::fromLatin1(kTextTour) + QStringLiteral(".txt")), tour, csGEO);
        if (!ok) fail(error, QString::fromUtf8("Die Liniendatei oder die Koordinatenliste kann nicht geschrieben werden."));
    }
    // Runs on success and failure alike, and only after the last use of tour, which belongs to the
    // loaded project.
    pm->reset();
    return ok;
}

}  // namespace demo
