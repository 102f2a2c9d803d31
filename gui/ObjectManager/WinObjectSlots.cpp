// The object manager's slots and operations whose commands are not built
// yet: empty bodies. A command that gets built moves its body out of this
// file into its own (WinObjectCommands.cpp, WinObjectFiles.cpp, ...).

#include "gui/ObjectManager/WinObject.h"

// clang-format off
void WinObject::addObjectUndoable(LCGeoObject*) {}
void WinObject::uncheckCreateActions(QAction*) {}
void WinObject::importFile(const QString&) {}
void WinObject::importFilesDialog(const QString&) {}
QString WinObject::exportFilterList() const { return {}; }
QString WinObject::toFileName(const QString& name) { return name; }
void WinObject::setPointPicking(bool on) { pointPicking_ = on; }
void WinObject::createPointAt(const P2D*, const P3D*) {}
LCGeoObject* WinObject::createPath(int) { return nullptr; }
void WinObject::showObjectInPanel(LCGeoObject*) {}
void WinObject::showSelectionInPanel() {}
void WinObject::clearPropertyPages() {}
void WinObject::deactivatePageEditing() {}
LCGeoObject* WinObject::removeObjectByName(const QString&) { return nullptr; }
void WinObject::editRouting(bool) {}
void WinObject::actionAddPicPOI() {}
void WinObject::actionAddTextPOI() {}
void WinObject::actionAddMarker() {}
void WinObject::actionAddAnnotation() {}
void WinObject::slotAddPicPOI() {}
void WinObject::slotAddTextPOI() {}
void WinObject::slotAddMarker() {}
void WinObject::slotAddAnnotation() {}
void WinObject::slotAddPath() {}
void WinObject::slotAddPoly() {}
void WinObject::slotAddRoutingPath() {}
void WinObject::slotAddFolder() {}
void WinObject::slotMarkDistPos(P2D, float) {}
void WinObject::slotProcess2DPickPoint(P2D) {}
void WinObject::slotProcess3DPickPoint(P3D) {}
void WinObject::slotObjectTableChanged() {}
void WinObject::slotUpdateListView() {}
void WinObject::slotSelectionChangedExternal() {}
void WinObject::slotSelectionChanged() {}
void WinObject::slotContentChanged() {}
void WinObject::slotItemChanged(QTreeWidgetItem*, int) {}
void WinObject::slotSelectAll() {}
void WinObject::slotCopyObject() {}
void WinObject::slotPasteObject() {}
void WinObject::slotDeleteObjects() {}
void WinObject::slotDelSelected() {}
void WinObject::slotLockAll() {}
void WinObject::slotUnlockAll() {}
void WinObject::slotHideAll() {}
void WinObject::slotShowAll() {}
void WinObject::slotLockSelected() {}
void WinObject::slotUnlockSelected() {}
void WinObject::slotHideSelected() {}
void WinObject::slotShowSelected() {}
void WinObject::slotUndoAction() {}
void WinObject::slotUndoOccured(LCGUID) {}
void WinObject::slotFocusObject2D() {}
void WinObject::slotFocusObject3D() {}
void WinObject::slotFocusObjects2D(GeoObjectVector) {}
void WinObject::slotFocusOnObject(LCGeoObject*) {}
void WinObject::slotFlight(bool) {}
void WinObject::slotShowHeightprofile() {}
void WinObject::slotOpenProfile() {}
void WinObject::slotPoiPositionChanged() {}
void WinObject::slotElevationChanged() {}
void WinObject::slotNumWaypointsChanged() {}
void WinObject::slotResetSubWindowPicking() {}
void WinObject::slotEditRouting() {}
void WinObject::slotShowLocr() {}
void WinObject::slotLoadProject() {}
void WinObject::slotAddProject() {}
void WinObject::slotSaveProject() {}
void WinObject::slotSaveProjectAs() {}
void WinObject::slotCloseWindow() {}
void WinObject::slotImport() {}
void WinObject::slotExport() {}
void WinObject::slotConvertPOI() {}
void WinObject::slotAddBearing() {}
void WinObject::slotCircle() {}
void WinObject::slotImportGeoRef() {}
void WinObject::slotExportTourForVantaPulsorII() {}
void WinObject::slotPackContainer() {}
void WinObject::slotUnPackContainer() {}
void WinObject::slotLC2GoExportMapToPC() {}
void WinObject::slotExportMapToPDA() {}
void WinObject::slotFalkExportMapToPC() {}
void WinObject::slotExportMapToFalkDevice() {}
void WinObject::slot_Becker_Map2PC() {}
void WinObject::slot_Becker_Map2Mobile() {}
void WinObject::slotNavigonExportMapToPC() {}
void WinObject::slotMyGuideExportMapToPC() {}
void WinObject::slotFalkCrossoverExportMapToPC() {}
void WinObject::slotExportMapToFalkCrossoverDevice() {}
void WinObject::slotLowranceExportMapToPC() {}
void WinObject::slotExportMapToLowranceDevice() {}
void WinObject::slotExportMapToGarminGPSDevice() {}
void WinObject::slotMandoExportMapToPC() {}
void WinObject::slotExportMapToMandoDevice() {}
void WinObject::slotExportMapToMyNavPC() {}
void WinObject::slotExportMapToMyNavDevice() {}
void WinObject::slotExportMapToMyNavDeviceUSB() {}
void WinObject::slot_IBEX_Map2PC() {}
void WinObject::slot_IBEX_Map2Mobile() {}
void WinObject::slot_AndroidConnect_Map2PC() {}
void WinObject::slotNavadMap2Mobile() {}
void WinObject::slotTeasiMap2Mobile() {}
void WinObject::slotPathToPDA() {}
void WinObject::slotExportLinesToRemovableDrive() {}
void WinObject::slotImportLineFromRemovableDrive() {}
void WinObject::slot_Becker_Export() {}
void WinObject::slot_Becker_Import() {}
void WinObject::slotExportLinesToLowranceDevice() {}
void WinObject::slotImportLineFromLowranceDevice() {}
void WinObject::slotExportLinesToMandoDevice() {}
void WinObject::slotImportLineFromMandoDevice() {}
void WinObject::slotExportTeasi() {}
void WinObject::slotImportTeasi() {}
void WinObject::slot_IBEX_Export() {}
void WinObject::slot_IBEX_Import() {}
void WinObject::slotExportToGarmin() {}
void WinObject::slotImportFromGarmin() {}
void WinObject::slotExportLinesToFalkDevice() {}
void WinObject::slotImportLineFromFalkDevice() {}
void WinObject::slotExportLinesToFalkCrossoverDevice() {}
void WinObject::slotImportLineFromFalkCrossoverDevice() {}
void WinObject::slotExportNavad() {}
void WinObject::slotImportNavad() {}
void WinObject::slotExportTrackToMyNavDevice() {}
void WinObject::slotImportTrackFromMyNavDevice() {}
void WinObject::slotDisableButtons() { uncheckCreateActions(nullptr); }
void WinObject::slotPDAGPXSelected(QString*, int) {}
void WinObject::slotCicloHacImport() {}
void WinObject::slot_IPhoneConnect() {}
void WinObject::slot_AndroidConnect() {}
// clang-format on
