#pragma once
// "Linienfilterung": two tools for one plain line of the project. "Ausreißer
// entfernen" removes single points that lie off the course of the line (the
// sensitivity in per cent), "Abrunden" inserts points at corners sharper than
// an angle until the line bends more gently. Each run is one undo step
// ("Linie filtern", "Linie abrunden"), recorded even when nothing changes.

#include "gui/ObjectManager/LineListDialog.h"
#include "ui_GUI_PathFilter.h"

class Path;

class WinPathFilter : public LineListDialog, public Ui_GUI_PathFilter {
    Q_OBJECT
public:
    // A top-level window: the arguments are not used.
    WinPathFilter(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Removes the outliers of the line at the sensitivity s (0.0 to 1.0);
    // lines of fewer than 4 points stay as they are.
    void filterLine(Path* line, double sensitivity);
    // Rounds the corners sharper than theta (radians); lines of fewer than
    // 3 points stay as they are.
    void roundLine(Path* line, double theta);

public slots:
    void slotAccept();
    void slotReject();
};
