#include "gui/MobileExport/WinMobileSelect.h"

#include "app/Product.h"
#include "gui/GPS/WinGPS_Assistent.h"
#include "gui/ObjectManager/WinObject.h"
#include "gui/Widgets/MainWindowAccess.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>

namespace {

struct TargetButton {
    QToolButton* Ui_GUI_MobileSelect::*button;
    int bit;
};

const TargetButton targetButtons[] = {
    {&Ui_GUI_MobileSelect::buttonIPhone, 0x2000}, {&Ui_GUI_MobileSelect::buttonPDA, 0x1},
    {&Ui_GUI_MobileSelect::buttonLowrance, 0x20}, {&Ui_GUI_MobileSelect::buttonFalk, 0x2},
    {&Ui_GUI_MobileSelect::buttonIBEX, 0x1000},   {&Ui_GUI_MobileSelect::buttonAndroid, 0x4000},
    {&Ui_GUI_MobileSelect::buttonTeasi, 0x10000}, {&Ui_GUI_MobileSelect::buttonXPlova, 0x40},
    {&Ui_GUI_MobileSelect::buttonMyNav, 0x400},   {&Ui_GUI_MobileSelect::buttonNavad, 0x8000},
    {&Ui_GUI_MobileSelect::buttonGPS, 0x100},
};

}  // namespace

WinMobileSelect::WinMobileSelect(QWidget* parent, Qt::WindowFlags flags) : EnhWidget(parent, nullptr, flags) {
    setupUi(this);
    const struct {
        QToolButton* button;
        void (WinMobileSelect::*slot)();
    } wiring[] = {
        {buttonIPhone, &WinMobileSelect::slotIPhone},
        {buttonPDA, &WinMobileSelect::slotPDA},
        {buttonLowrance, &WinMobileSelect::slotLowrance},
        {buttonFalk, &WinMobileSelect::slotFalk},
        {buttonIBEX, &WinMobileSelect::slotIBEX},
        {buttonAndroid, &WinMobileSelect::slotAndroid},
        {buttonTeasi, &WinMobileSelect::slotTeasi},
        {buttonXPlova, &WinMobileSelect::slotXplova},
        {buttonMyNav, &WinMobileSelect::slotMyNav},
        {buttonNavad, &WinMobileSelect::slotNavad},
        {buttonGPS, &WinMobileSelect::slotGarminGPS},
        {b_LC2Go_Map2PDA, &WinMobileSelect::slot_LC2Go_Map2PDA},
        {b_LC2Go_Map2PC, &WinMobileSelect::slot_LC2Go_Map2PC},
        {b_LC2Go, &WinMobileSelect::slot_LC2Go},
        {b_Falk_Map2Mobile, &WinMobileSelect::slot_Falk_Map2Mobile},
        {b_Falk_Map2PC, &WinMobileSelect::slot_Falk_Map2PC},
        {b_Falk_Export, &WinMobileSelect::slot_Falk_Export},
        {b_Falk_Import, &WinMobileSelect::slot_Falk_Import},
        {b_Lowrance_Map2Mobile, &WinMobileSelect::slot_Lowrance_Map2Mobile},
        {b_Lowrance_Map2PC, &WinMobileSelect::slot_Lowrance_Map2PC},
        {b_Lowrance_Export, &WinMobileSelect::slot_Lowrance_Export},
        {b_Lowrance_Import, &WinMobileSelect::slot_Lowrance_Import},
        {b_Xplova_Map2Mobile, &WinMobileSelect::slot_Xplova_Map2Mobile},
        {b_Xplova_Map2PC, &WinMobileSelect::slot_Xplova_Map2PC},
        {b_Xplova_Export, &WinMobileSelect::slot_Xplova_Export},
        {b_Xplova_Import, &WinMobileSelect::slot_Xplova_Import},
        {b_Garmin_Map2Mobile, &WinMobileSelect::slot_Garmin_Map2Mobile},
        {b_Garmin_Export, &WinMobileSelect::slot_Garmin_Export},
        {b_Garmin_Import, &WinMobileSelect::slot_Garmin_Import},
        {b_GPS_AssistentGarmin, &WinMobileSelect::slot_GPS_Assistent_Garmin},
        {b_MyNav_Map2PC, &WinMobileSelect::slot_MyNav_Map2PC},
        {b_MyNav_Map2Mobile, &WinMobileSelect::slot_MyNav_Map2Mobile},
        {b_MyNav_Map2MobileUSB, &WinMobileSelect::slot_MyNav_Map2MobileUSB},
        {b_IBEX_Map2Mobile, &WinMobileSelect::slot_IBEX_Map2Mobile},
        {b_IBEX_Map2PC, &WinMobileSelect::slot_IBEX_Map2PC},
        {b_IBEX_Export, &WinMobileSelect::slot_IBEX_Export},
        {b_IBEX_Import, &WinMobileSelect::slot_IBEX_Import},
        {b_Navad_Map2Mobile, &WinMobileSelect::slot_Navad_Map2Mobile},
        {b_Navad_Export, &WinMobileSelect::slot_Navad_Export},
        {b_Navad_Import, &WinMobileSelect::slot_Navad_Import},
        {b_Android_WLAN, &WinMobileSelect::slot_Android_WLAN},
        {b_Android_Map2PC, &WinMobileSelect::slot_Android_Map2PC},
        {b_Teasi_Map2Mobile, &WinMobileSelect::slot_Teasi_Map2Mobile},
        {b_Teasi_Export, &WinMobileSelect::slot_Teasi_Export},
        {b_Teasi_Import, &WinMobileSelect::slot_Teasi_Import},
    };
    for (const auto& w : wiring) connect(w.button, &QToolButton::clicked, this, w.slot);
    connect(buttonClose, &QPushButton::clicked, this, &WinMobileSelect::slotClose);
    showDeviceChoice();
}

void WinMobileSelect::setObjectManager(WinObject* objectManager) { objectManager_ = objectManager; }

WinObject* WinMobileSelect::objectManager() const {
    if (objectManager_) return objectManager_;
    MainWindowAccess* main = MainWindowAccess::current();
    return main ? main->objectManager() : nullptr;
}

void WinMobileSelect::showDeviceChoice() {
    deviceChoice_ = true;
    stackedWidget->hide();
    line_2->hide();
    setTargetButtonsEnabled(0x1ffff);
    for (QToolButton* b : {b_LC2Go_Map2PDA, b_LC2Go_Map2PC, b_LC2Go}) b->setEnabled(true);
    const Product* product = Product::current();
    b_Garmin_Map2Mobile->setEnabled(product && product->hasGarminGpsMapExport());
}

void WinMobileSelect::setTargetButtonsEnabled(int bits) {
    for (const TargetButton& t : targetButtons) (this->*t.button)->setEnabled(bits & t.bit);
}

void WinMobileSelect::openPage(int bit, int page) {
    setTargetButtonsEnabled(bit);
    line_2->show();
    stackedWidget->show();
    stackedWidget->setCurrentIndex(page);
    deviceChoice_ = false;
}

void WinMobileSelect::leave() {
    hide();
    if (mobileAction_) mobileAction_->setChecked(false);
}

void WinMobileSelect::runAction(void (WinObject::*command)()) {
    leave();
    if (WinObject* o = objectManager()) (o->*command)();
}

void WinMobileSelect::slotClose() {
    if (deviceChoice_) leave();
    showDeviceChoice();
}

void WinMobileSelect::closeEvent(QCloseEvent* event) {
    EnhWidget::closeEvent(event);
    emit sigClose(false);
}

void WinMobileSelect::showEvent(QShowEvent* event) {
    EnhWidget::showEvent(event);
    emit sigShow(true);
}

void WinMobileSelect::keyPressEvent(QKeyEvent* event) {
    // Escape steps back; no other key does anything here or further up.
    if (event->key() == Qt::Key_Escape) slotClose();
    event->accept();
}

void WinMobileSelect::slotPDA() { openPage(0x1, 0); }
void WinMobileSelect::slotFalk() { openPage(0x2, 1); }
void WinMobileSelect::slotLowrance() { openPage(0x20, 2); }
void WinMobileSelect::slotXplova() { openPage(0x40, 3); }
void WinMobileSelect::slotGarminGPS() { openPage(0x100, 4); }
void WinMobileSelect::slotMyNav() { openPage(0x400, 5); }
void WinMobileSelect::slotIBEX() { openPage(0x1000, 6); }
void WinMobileSelect::slotNavad() { openPage(0x8000, 7); }
void WinMobileSelect::slotAndroid() { openPage(0x4000, 8); }
void WinMobileSelect::slotTeasi() { openPage(0x10000, 9); }

void WinMobileSelect::slotIPhone() { runAction(&WinObject::slot_IPhoneConnect); }
void WinMobileSelect::slot_LC2Go_Map2PDA() { runAction(&WinObject::slotExportMapToPDA); }
void WinMobileSelect::slot_LC2Go_Map2PC() { runAction(&WinObject::slotLC2GoExportMapToPC); }
void WinMobileSelect::slot_LC2Go() { runAction(&WinObject::slotPathToPDA); }
void WinMobileSelect::slot_Falk_Map2Mobile() { runAction(&WinObject::slotExportMapToFalkDevice); }
void WinMobileSelect::slot_Falk_Map2PC() { runAction(&WinObject::slotFalkExportMapToPC); }
void WinMobileSelect::slot_Falk_Export() { runAction(&WinObject::slotExportLinesToFalkDevice); }
void WinMobileSelect::slot_Falk_Import() { runAction(&WinObject::slotImportLineFromFalkDevice); }
void WinMobileSelect::slot_Lowrance_Map2Mobile() { runAction(&WinObject::slotExportMapToLowranceDevice); }
void WinMobileSelect::slot_Lowrance_Map2PC() { runAction(&WinObject::slotLowranceExportMapToPC); }
void WinMobileSelect::slot_Lowrance_Export() { runAction(&WinObject::slotExportLinesToLowranceDevice); }
void WinMobileSelect::slot_Lowrance_Import() { runAction(&WinObject::slotImportLineFromLowranceDevice); }
void WinMobileSelect::slot_Xplova_Map2Mobile() { runAction(&WinObject::slotExportMapToFalkCrossoverDevice); }
void WinMobileSelect::slot_Xplova_Map2PC() { runAction(&WinObject::slotFalkCrossoverExportMapToPC); }
void WinMobileSelect::slot_Xplova_Export() { runAction(&WinObject::slotExportLinesToFalkCrossoverDevice); }
void WinMobileSelect::slot_Xplova_Import() { runAction(&WinObject::slotImportLineFromFalkCrossoverDevice); }
void WinMobileSelect::slot_MyNav_Map2Mobile() { runAction(&WinObject::slotExportMapToMyNavDevice); }
void WinMobileSelect::slot_MyNav_Map2MobileUSB() { runAction(&WinObject::slotExportMapToMyNavDeviceUSB); }
void WinMobileSelect::slot_MyNav_Map2PC() { runAction(&WinObject::slotExportMapToMyNavPC); }
void WinMobileSelect::slot_Garmin_Map2Mobile() { runAction(&WinObject::slotExportMapToGarminGPSDevice); }
void WinMobileSelect::slot_Garmin_Export() { runAction(&WinObject::slotExportToGarmin); }
void WinMobileSelect::slot_Garmin_Import() { runAction(&WinObject::slotImportFromGarmin); }
void WinMobileSelect::slot_IBEX_Map2Mobile() { runAction(&WinObject::slot_IBEX_Map2Mobile); }
void WinMobileSelect::slot_IBEX_Map2PC() { runAction(&WinObject::slot_IBEX_Map2PC); }
void WinMobileSelect::slot_IBEX_Export() { runAction(&WinObject::slot_IBEX_Export); }
void WinMobileSelect::slot_IBEX_Import() { runAction(&WinObject::slot_IBEX_Import); }
void WinMobileSelect::slot_Navad_Map2Mobile() { runAction(&WinObject::slotNavadMap2Mobile); }
void WinMobileSelect::slot_Navad_Export() { runAction(&WinObject::slotExportNavad); }
void WinMobileSelect::slot_Navad_Import() { runAction(&WinObject::slotImportNavad); }
void WinMobileSelect::slot_Teasi_Map2Mobile() { runAction(&WinObject::slotTeasiMap2Mobile); }
void WinMobileSelect::slot_Teasi_Export() { runAction(&WinObject::slotExportTeasi); }
void WinMobileSelect::slot_Teasi_Import() { runAction(&WinObject::slotImportTeasi); }
void WinMobileSelect::slot_Android_WLAN() { runAction(&WinObject::slot_AndroidConnect); }
void WinMobileSelect::slot_Android_Map2PC() { runAction(&WinObject::slot_AndroidConnect_Map2PC); }

void WinMobileSelect::slot_GPS_Assistent_Garmin() {
    leave();
    if (MainWindowAccess* main = MainWindowAccess::current())
        main->openGpsAssistant(QStringLiteral("Garmin GPS"));
}
