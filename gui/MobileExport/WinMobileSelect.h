#pragma once
// The tool window "Mobile Geräte & GPS": one large button per device or app,
// and for the chosen one a page with a button per action. An action hides
// the window and starts the matching command of the object manager (map
// exports through the export dialog, tour transfers, the phone link, the
// GPS assistant).
//
// The main window creates it once, hidden, and connects sigClose and sigShow
// to its mobile slot; it hands it its mobile action, which the window
// unchecks when it goes. GUI thread only.

#include "gui/Widgets/EnhDialog.h"
#include "ui_GUI_MobileSelect.h"

#include <QPointer>

class QAction;
class QToolButton;
class WinObject;

class WinMobileSelect : public EnhWidget, public Ui_GUI_MobileSelect {
    Q_OBJECT
public:
    explicit WinMobileSelect(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    void showDeviceChoice();
    void setTargetButtonsEnabled(int bits);
    bool deviceChoiceShown() const { return deviceChoice_; }

    // The object manager whose commands the actions start (unset: the main
    // window's) and the main window's action that mirrors the window.
    void setObjectManager(WinObject* objectManager);
    void setMobileAction(QAction* action) { mobileAction_ = action; }

signals:
    void sigClose(bool);
    void sigShow(bool);

public slots:
    void slotClose();
    void slotPDA();
    void slotFalk();
    void slotGarminGPS();
    void slotLowrance();
    void slotXplova();
    void slotMyNav();
    void slotIBEX();
    void slotIPhone();
    void slotAndroid();
    void slotNavad();
    void slotTeasi();
    void slot_LC2Go_Map2PDA();
    void slot_LC2Go_Map2PC();
    void slot_LC2Go();
    void slot_Falk_Map2Mobile();
    void slot_Falk_Map2PC();
    void slot_Falk_Export();
    void slot_Falk_Import();
    void slot_Lowrance_Map2Mobile();
    void slot_Lowrance_Map2PC();
    void slot_Lowrance_Export();
    void slot_Lowrance_Import();
    void slot_Xplova_Map2Mobile();
    void slot_Xplova_Map2PC();
    void slot_Xplova_Export();
    void slot_Xplova_Import();
    void slot_MyNav_Map2Mobile();
    void slot_MyNav_Map2MobileUSB();
    void slot_MyNav_Map2PC();
    void slot_Garmin_Map2Mobile();
    void slot_Garmin_Import();
    void slot_Garmin_Export();
    void slot_GPS_Assistent_Garmin();
    void slot_IBEX_Map2Mobile();
    void slot_IBEX_Map2PC();
    void slot_IBEX_Export();
    void slot_IBEX_Import();
    void slot_Navad_Export();
    void slot_Navad_Import();
    void slot_Navad_Map2Mobile();
    void slot_Teasi_Export();
    void slot_Teasi_Import();
    void slot_Teasi_Map2Mobile();
    void slot_Android_WLAN();
    void slot_Android_Map2PC();

protected slots:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openPage(int bit, int page);
    // Hides the window, unchecks the action, then runs the command.
    void runAction(void (WinObject::*command)());
    void leave();
    WinObject* objectManager() const;

    bool deviceChoice_ = true;
    QPointer<WinObject> objectManager_;
    QPointer<QAction> mobileAction_;
};
