// The object manager's commands that take a project elsewhere: the project
// container, geo-referenced pictures, the tour export for the training
// software and the transfers of lines to and from devices and apps. The work
// is done by ProjectContainer, GeoPictures, TourExport and DeviceTransfers;
// these slots give them the window, the 3D view and the import commands.

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/ViewHooks.h"
#include "app/ConfigManager.h"
#include "gui/MobileExport/WinMobileDeviceExportDialog.h"
#include "gui/ObjectManager/DeviceTransfers.h"
#include "gui/ObjectManager/GeoPictures.h"
#include "gui/ObjectManager/ProjectContainer.h"
#include "gui/ObjectManager/TourExport.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Widgets/MainWindowAccess.h"
#include "gui/Views/WGlidora.h"
#include "render/Camera.h"
#include "render/ProjectiveCamera.h"
#include "render/Viewer.h"

#include <QBuffer>

namespace {

DeviceTransfers* transfersOf(WinObject* window)
{
    if (auto* t = window->findChild<DeviceTransfers*>(QStringLiteral("deviceTransfers"), Qt::FindDirectChildrenOnly))
        return t;
    auto* t = new DeviceTransfers(window);
    t->setParent(window);
    t->setObjectName(QStringLiteral("deviceTransfers"));
    t->importFilesDialog = [window](const QString& folder) { window->importFilesDialog(folder); };
    t->importFiles = [window](const QStringList& files) {
        for (const QString& f : files) window->importFile(f);
    };
    return t;
}

}  // namespace

// ---------------------------------------------------------------- container

void WinObject::slotPackContainer()
{
    projectcontainer::packContainer(this, GeoObjectManager::instance()->selectedObjects());
}

void WinObject::slotUnPackContainer()
{
    const bool unpacked = projectcontainer::unpackContainer(this, [](const QString& file) {
        if (MainWindowAccess* main = MainWindowAccess::current()) main->loadProject(file);
    });
    if (unpacked) {
        emit sigUpdate2D();
        emit sigUpdate3D();
    }
}

// ------------------------------------------------- pictures and tour export

void WinObject::slotImportGeoRef()
{
    geopictures::importPictures(this, [this](POI* poi) {
        setActivatePage(true);
        addObjectUndoable(poi);
    });
}

void WinObject::slotExportTourForVantaPulsorII()
{
    tourexport::View view;
    view.terrainPoint = [](const P2D& p, P3D& out) {
        WGlidora* view3D = WGlidora::instance();
        if (!view3D) {
            out = P3D(p.x, p.y, 0.0);
            return false;
        }
        return view3D->terrainPointAt(p, out);
    };
    view.loadTerrain = [] {
        WGlidora* view3D = WGlidora::instance();
        return view3D && view3D->loadTerrainStep();
    };
    view.camera = [](Camera& camera) {
        WGlidora* view3D = WGlidora::instance();
        if (!view3D || !view3D->getViewer() || !view3D->getViewer()->camera) return false;
        camera = *view3D->getViewer()->camera;
        return true;
    };
    view.render = [this](int width, int height, COGLCamera& camera) {
        QImage picture;
        renderView3D(picture, width, height, &camera);
        return picture;
    };
    view.scaleZ = ConfigManager::instance()->getScaleZ();
    tourexport::exportCommand(this, GeoObjectManager::instance()->selectedObjects(), view);
}

// ------------------------------------------------------------- map exports

namespace {

void startRow(WinObject* window, const char* command)
{
    for (const DeviceTransfers::MapExport& row : DeviceTransfers::mapExports())
        if (qstrcmp(row.command, command) == 0) {
            transfersOf(window)->startMapExport(row.device, row.mode);
            return;
        }
}

}  // namespace

void WinObject::slotLC2GoExportMapToPC() { startRow(this, "slotLC2GoExportMapToPC"); }
void WinObject::slotExportMapToPDA() { startRow(this, "slotExportMapToPDA"); }
void WinObject::slotFalkExportMapToPC() { startRow(this, "slotFalkExportMapToPC"); }
void WinObject::slotExportMapToFalkDevice() { startRow(this, "slotExportMapToFalkDevice"); }
void WinObject::slot_Becker_Map2PC() { startRow(this, "slot_Becker_Map2PC"); }
void WinObject::slot_Becker_Map2Mobile() { startRow(this, "slot_Becker_Map2Mobile"); }
void WinObject::slotNavigonExportMapToPC() { startRow(this, "slotNavigonExportMapToPC"); }
void WinObject::slotMyGuideExportMapToPC() { startRow(this, "slotMyGuideExportMapToPC"); }
void WinObject::slotFalkCrossoverExportMapToPC() { startRow(this, "slotFalkCrossoverExportMapToPC"); }
void WinObject::slotExportMapToFalkCrossoverDevice() { startRow(this, "slotExportMapToFalkCrossoverDevice"); }
void WinObject::slotLowranceExportMapToPC() { startRow(this, "slotLowranceExportMapToPC"); }
void WinObject::slotExportMapToLowranceDevice() { startRow(this, "slotExportMapToLowranceDevice"); }
void WinObject::slotExportMapToGarminGPSDevice() { transfersOf(this)->startGarminMapExport(); }
void WinObject::slotMandoExportMapToPC() { startRow(this, "slotMandoExportMapToPC"); }
void WinObject::slotExportMapToMandoDevice() { startRow(this, "slotExportMapToMandoDevice"); }
void WinObject::slotExportMapToMyNavPC() { startRow(this, "slotExportMapToMyNavPC"); }
void WinObject::slotExportMapToMyNavDevice() { startRow(this, "slotExportMapToMyNavDevice"); }
void WinObject::slotExportMapToMyNavDeviceUSB() { startRow(this, "slotExportMapToMyNavDeviceUSB"); }
void WinObject::slot_IBEX_Map2PC() { startRow(this, "slot_IBEX_Map2PC"); }
void WinObject::slot_IBEX_Map2Mobile() { startRow(this, "slot_IBEX_Map2Mobile"); }
void WinObject::slot_AndroidConnect_Map2PC() { startRow(this, "slot_AndroidConnect_Map2PC"); }

bool WinObject::startAndroidMapExport(QIODevice* output) {
    return WinMobileDeviceExportDialog::instance()->startExport(12, MobileExportJob::PhoneApp, 0, output);
}

bool WinObject::startIPhoneMapExport(QIODevice* output) {
    return WinMobileDeviceExportDialog::instance()->startExport(11, MobileExportJob::PhoneApp, 0, output);
}
void WinObject::slotNavadMap2Mobile() { startRow(this, "slotNavadMap2Mobile"); }
void WinObject::slotTeasiMap2Mobile() { startRow(this, "slotTeasiMap2Mobile"); }

// ----------------------------------------------------------- line transfers

void WinObject::slotPathToPDA() { transfersOf(this)->pathToPDA(); }
void WinObject::slotExportLinesToRemovableDrive() { transfersOf(this)->exportLinesToDrive(DeviceTransfers::Pnd); }
void WinObject::slotImportLineFromRemovableDrive() { transfersOf(this)->importLineFromDrive(DeviceTransfers::Pnd); }
void WinObject::slot_Becker_Export() { transfersOf(this)->exportLinesToDrive(DeviceTransfers::Becker); }
void WinObject::slot_Becker_Import() { transfersOf(this)->importLineFromDrive(DeviceTransfers::Becker); }
void WinObject::slotExportLinesToLowranceDevice() { transfersOf(this)->exportLinesToDrive(DeviceTransfers::Lowrance); }
void WinObject::slotImportLineFromLowranceDevice() { transfersOf(this)->importLineFromDrive(DeviceTransfers::Lowrance); }
void WinObject::slotExportLinesToMandoDevice() { transfersOf(this)->exportLinesToDrive(DeviceTransfers::Mando); }
void WinObject::slotImportLineFromMandoDevice() { transfersOf(this)->importLineFromDrive(DeviceTransfers::Mando); }
void WinObject::slotExportTeasi() { transfersOf(this)->exportLinesToDrive(DeviceTransfers::Teasi); }
void WinObject::slotImportTeasi() { transfersOf(this)->importLineFromDrive(DeviceTransfers::Teasi); }
void WinObject::slot_IBEX_Export() { transfersOf(this)->exportLinesToDrive(DeviceTransfers::Ibex); }
void WinObject::slot_IBEX_Import() { transfersOf(this)->importIbex(); }
void WinObject::slotExportToGarmin() { transfersOf(this)->exportToGarmin(); }
void WinObject::slotImportFromGarmin() { transfersOf(this)->importFromGarmin(); }
void WinObject::slotExportLinesToFalkDevice() { transfersOf(this)->exportLinesToFalkDevice(); }
void WinObject::slotImportLineFromFalkDevice() { transfersOf(this)->importLineFromFalkDevice(); }
void WinObject::slotExportLinesToFalkCrossoverDevice() { transfersOf(this)->exportLinesToFalkCrossover(); }
void WinObject::slotImportLineFromFalkCrossoverDevice() { transfersOf(this)->importLineFromFalkCrossover(); }
void WinObject::slotExportNavad() { transfersOf(this)->exportNavad(); }
void WinObject::slotImportNavad() { transfersOf(this)->importNavad(); }
// The MyNav track transfers have no command.
void WinObject::slotExportTrackToMyNavDevice() {}
void WinObject::slotImportTrackFromMyNavDevice() {}
void WinObject::slotPDAGPXSelected(QString* file, int mode) { transfersOf(this)->pdaGpxSelected(file, mode); }
void WinObject::slotCicloHacImport() { transfersOf(this)->cicloHacImport(); }
void WinObject::slot_IPhoneConnect()
{
    if (iPhoneConnect()) iPhoneConnect()->startConnect();
}
void WinObject::slot_AndroidConnect()
{
    if (androidConnect()) androidConnect()->startConnect();
}
