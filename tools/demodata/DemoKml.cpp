// The demo tour as a KMZ archive in the demo product's import base folder:
// the tour "Rundtour Hochwald" of the demo project with the hut on it and the
// view point, as the program exports them, ready to be imported again.

#include "tools/demodata/DemoData.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/KMLFormat.h"
#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/ProjectManager.h"
#include "app/Product.h"

#include <QDir>

namespace demo {

bool writeKmzTour(const QString& folder, const Options&, QString* error) {
    const DemoAreaScope area(folder);
    if (!area.hasProduct(error)) return false;

    ProjectManager* pm = ProjectManager::instance();
    GeoObjectManager* gom = GeoObjectManager::instance();
    pm->reset();
    const QString project = folder + QLatin1Char('/') + QLatin1String(kDemoProject);
    bool ok = pm->readProject(project, false);
    QString text = featuredb::messages::cannotRead(project);
    if (ok) {
        gom->setAllSelected(false);
        for (const char* name : {"Rundtour Hochwald", "Hütte am Sattel", "Aussicht Nordhang"})
            if (LCGeoObject* o = gom->findObjectByName(QString::fromUtf8(name))) o->setSelected(true);
        const QString base = Product::current()->getImportBase();
        const QString file = base + QLatin1String(kKmzTour);
        KMLFormat kml;
        ok = QDir().mkpath(base) && kml.exportAll(file);
        text = QString::fromUtf8("Die Datei „%1“ kann nicht geschrieben werden (Fehler %2).").arg(file).arg(kml.errorCode);
    }
    pm->reset();
    return ok || fail(error, text);
}

}  // namespace demo
