// The object manager's import and export commands. The runs themselves (and
// the tables they use) are in ObjectFileFormats; these members set the
// window icon and announce the changed views.

#include "gui/ObjectManager/WinObject.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "gui/ObjectManager/ObjectFileFormats.h"

#include <QIcon>

namespace {

constexpr int kGpxImport = 0;

QIcon idleIcon() { return QIcon(QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/downloadseite_32.png")); }

}  // namespace

void WinObject::slotImport() {
    setWindowIcon(QIcon(QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/daten_importieren.png")));
    objectfiles::importWithDialog(this, objectfiles::importStartFolder(), objectfiles::importFilter(), -1,
                                  [this] {
                                      emit sigUpdate2D();
                                      emit sigUpdate3D();
                                  });
    setWindowIcon(idleIcon());
}

void WinObject::importFile(const QString& file) {
    if (file.isEmpty()) return;
    objectfiles::importFiles(this, {file}, -1, [this] {
        emit sigUpdate2D();
        emit sigUpdate3D();
    });
}

// The devices' imports: the device's folder does not become the last
// import folder.
void WinObject::importFilesDialog(const QString& startFolder) {
    objectfiles::importWithDialog(
        this, startFolder, objectfiles::gpxImportFilter(), kGpxImport,
        [this] {
            emit sigUpdate2D();
            emit sigUpdate3D();
        },
        false);
}

void WinObject::slotExport() {
    setWindowIcon(QIcon(QStringLiteral(":/Korvan_Icons/KorvanGUI/Icon/daten_exportieren.png")));
    objectfiles::exportSelection(this, currentObject_);
    setWindowIcon(idleIcon());
}

QString WinObject::exportFilterList() const {
    return objectfiles::exportFilter(GeoObjectManager::instance()->selectedObjects(), currentObject_);
}

QString WinObject::toFileName(const QString& name) { return objectfiles::toFileName(name); }
