#pragma once
// The tool window "Live GPS Position": reads a GPS mouse on a serial port,
// shows its position as the 2D view's marker, can keep the 2D map centred on
// it and can append the positions to the chosen line of the project.
//
//   auto* live = new WinGPSMaus(mainWindow);
//   connect(live, &WinGPSMaus::sigNewLine, mainWindow, &WinBrevant::addGeoObject);
//   connect(live, &WinGPSMaus::sigSelectionChanged, objects, &WinObject::slotSelectionChangedExternal);
//
// Closing only hides the window: receiving and recording go on. Nothing of
// it is saved. GUI thread only.

#include <QDialog>

#include "LCGeoObj/LCGUID.h"
#include "ui_GUI_GPSMaus.h"

class LCGeoObject;
class NMEAGPS;

class WinGPSMaus : public QDialog, public Ui_GUI_GPSMaus {
    Q_OBJECT
public:
    explicit WinGPSMaus(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~WinGPSMaus() override;

    NMEAGPS* receiver() const { return receiver_; }
    int port() const { return port_; }
    int baud() const { return baud_; }
    int dataBits() const { return dataBits_; }
    int stopBits() const { return stopBits_; }
    int parity() const { return parity_; }
    bool isRecording() const { return recording_; }
    QString targetLine() const { return target_; }
    LCGUID targetLineId() const { return targetId_; }

    // The combo boxes and buttons from the receive and recording states.
    void updateControls();
    // The line list, the controls and the receiver's area (the current 2D
    // data set) again.
    void refresh();

signals:
    // A new line for the recording, to be added to the project.
    void sigNewLine(LCGeoObject* line);
    // Recorded points changed lines.
    void sigSelectionChanged();

public slots:
    void slotPortChanged(int index);
    void slotBaudChanged(int index);
    void slotBitsChanged(int index);
    void slotStopChanged(int index);
    void slotParityChanged(int index);
    void slotStartReceive();
    void slotEndReceive();
    void slotShowChanged(int state);
    void slotCenterChanged(int) {}
    void slotTrackPathChanged(int index);
    void slotNewLine();
    void slotStartTracking();
    void slotEndTracking();
    void slotFinished();

protected slots:
    void slotTracking(double longitude, double latitude);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyPort();
    void showSignal(bool received);
    bool receiving() const;

    NMEAGPS* receiver_ = nullptr;
    int port_ = 1;
    int baud_ = 9600;
    int dataBits_ = 8;
    int stopBits_ = 0;
    int parity_ = 0;
    bool recording_ = false;
    LCGUID targetId_ = 0;
    QString target_;
};
