#pragma once
// The dialog "Linie abfliegen": the choice of the line, start and stop of the
// flight, constant height, endless flight and the sliders of position, height
// and speed. The flight itself is FlightManager's; the dialog only sets it.

#include "LCGeoObj/LCGeoObject.h"

#include <QDialog>

#include "ui_gui_PathFlight.h"

class Path;

class WinPathFlight : public QDialog, public Ui::gui_PathFlight {
    Q_OBJECT
public:
    explicit WinPathFlight(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The chosen line; null when none is chosen or it has been deleted.
    Path* chosenLine() const;
    // Refills the line list from the project's lines; with preferSelection a
    // single selected line becomes the current entry.
    void fillLineList(bool preferSelection);
    // Shows the dialog beside its parent with the list refilled, preferring
    // the selection.
    void showAtParent();

public slots:
    void slotFly(bool on);
    void slotDeactivateFlight();
    void slotPositionChanged(int value);
    void slotPosition(int value);
    void slotSpeedChanged(int value);
    void slotHeightChanged(int value);
    void slotMinimalChanged(int value);
    void slotConstantHeight(int state);
    void slotContinueFlight(int state);
    void slotPathListChanged();
    void slotPathChanged(int index);

signals:
    void sigClosed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void choose(Path* line);

    GeoObjectGuard chosen_;
};
