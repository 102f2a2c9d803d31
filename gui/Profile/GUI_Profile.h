#pragma once
// GUI_Profile: the form of the height profile window - the line list, the
// settings (shown plots, axis, speed unit, filtering, speed profiles) and
// the chart tab with its tools, legend and value table - with its menus and
// the slots its widgets and actions are connected to. The slots have no
// effect here; the window class overrides them.

#include <QMainWindow>

#include "ui_GUI_Profile.h"

class GUI_Profile : public QMainWindow, public Ui_GUI_Profile {
    Q_OBJECT
public:
    explicit GUI_Profile(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

public slots:
    virtual void slotAllOff();
    virtual void slot12On();
    virtual void slotShowHoehen(bool on);
    virtual void slotShowSteig(bool on);
    virtual void slotShowGeschw(bool on);
    virtual void slotShowPuls(bool on);
    virtual void slotShowLeistung(bool on);
    virtual void slotShowRPM(bool on);
    virtual void slotRadioWeg(bool on);
    virtual void slotRadioZeit(bool on);
    virtual void slotRadioKMH(bool on);
    virtual void slotRadioPace(bool on);
    virtual void slotFilter(int value);
    virtual void slotSpeedEbene(const QString& text);
    virtual void slotSpeedSteig5(const QString& text);
    virtual void slotSpeedSteig10(const QString& text);
    virtual void slotSpeedFall5(const QString& text);
    virtual void slotSpeedFall10(const QString& text);
    virtual void slotSelectProfil(const QString& text);
    virtual void slotCopy();
    virtual void slotCopyASCII();
    virtual void slotClose();
    virtual void slotSave();
    virtual void slotSaveASCII();
    virtual void slotPrint();
    virtual void slotPrintData();
    virtual void slotPrinterSettings();
    virtual void slotSaveExcel();
    virtual void slotShowLegend();
    virtual void slotColorDistr();
    virtual void slotTabChanged(QWidget* page);
    virtual void slotSpeedEbeneIn();
    virtual void slotSpeedSteig5In();
    virtual void slotSpeedSteig10In();
    virtual void slotSpeedFall5In();
    virtual void slotSpeedFall10In();
    virtual void slotZoomOn();
    virtual void slotMarkerOn();
    virtual void slot2DViewOn();
    virtual void slotPathSelected(const QString& text);
    virtual void slotNewProfile();
    virtual void slotChangeProfile();
    virtual void slotDelProfile();
    virtual void slotCenter();
    virtual void slotExportData();
    virtual void slotCopyData();
    virtual void slotWidthAll();
    virtual void slotMarkerAll();
    virtual void slotCheckOnlyOneData();
    virtual void slotCheckOnlyOneAccel();
    virtual void slotMarkActPos();

protected slots:
    virtual void languageChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
