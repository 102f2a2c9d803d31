// The object manager's slots and operations whose commands are not built
// yet: empty bodies. A command that gets built moves its body out of this
// file into its own (WinObjectCommands.cpp, WinObjectFiles.cpp, ...).

#include "gui/ObjectManager/WinObject.h"

// clang-format off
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
