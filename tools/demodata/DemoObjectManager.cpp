// The object manager's share of the demo data: the product keys that open
// its device submenus (the Xplova and Garmin ones) and its photo upload, and
// the demo project once more with its forest area locked, so that the object
// manager shows every kind of object, folders and a locked item.

#include "tools/demodata/DemoData.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/LCGeoObject.h"
#include "LCGeoObj/ProjectManager.h"
#include "UtilsLib/XML_File.h"

#include <QDir>
#include <QFileInfo>

namespace demo {

void writeObjectManagerProductKeys(XML_File& product) {
    product.writeBool(QStringLiteral("FALKCROSSOVER"), true);
    product.writeBool(QStringLiteral("GARMINGPSMAPEXPORT"), true);
    product.writeString(QStringLiteral("LOCRHOME"), QLatin1String(kPhotoUploadHome));
    // The map export: at most 4096 tiles of 256 pixels, the level of the
    // demo map's own tiles, and the credit of Garmin maps without a data set.
    product.writeInt(QStringLiteral("MAXEXPORTTILES"), 4096);
    product.writeInt(QStringLiteral("PDAEXPORTLEVEL"), 0);
    product.writeString(QStringLiteral("GPSEXPORTCOPYRIGHT"), QStringLiteral("Demodaten © Glidora"));
}

bool writeObjectManagerProject(const QString& folder, const Options&, QString* error) {
    const DemoAreaScope area(folder);
    if (!area.hasProduct(error)) return false;
    ProjectManager* pm = ProjectManager::instance();
    pm->reset();
    const QString source = folder + QLatin1Char('/') + QLatin1String(kDemoProject);
    const QString target = folder + QLatin1Char('/') + QLatin1String(kObjectManagerProject);
    bool ok = pm->readProject(source, false);
    QString text = featuredb::messages::cannotRead(source);
    if (ok) {
        LCGeoObject* forest =
            GeoObjectManager::instance()->findObjectByName(QStringLiteral("Waldgebiet Nord"));
        ok = forest != nullptr;
        text = QString::fromUtf8("Dem Demo-Projekt fehlt seine Waldfläche.");
        if (ok) {
            forest->setLocked(true);
            ok = QDir().mkpath(QFileInfo(target).absolutePath()) && pm->saveProjectAs(target, 2.0);
            text = featuredb::messages::cannotWrite(target);
        }
    }
    pm->reset();
    return ok || fail(error, text);
}

}  // namespace demo
