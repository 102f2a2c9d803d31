#pragma once
// The question "Linie und Punkt verbinden?" after a line's selected point was
// dropped onto points of the 2D map: it lists the names of those points, the
// user picks one, and "Linienposition beibehalten" keeps the line point where
// it was before the drag (the point moves there instead). The caller fills the
// list, makes a row current, runs the dialog through Prompt::exec (1 OK or a
// double-clicked name, 0 cancel) and reads the current row and the check box.

#include <QDialog>

#include "ui_WinLinePOIConnect.h"

class QListWidgetItem;

class WinLinePOIConnect : public QDialog, public Ui_DialogLinePOIConnect {
    Q_OBJECT
public:
    // The parent and the flags are not used: the dialog stands on its own.
    explicit WinLinePOIConnect(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

public slots:
    void slotOK() {}
    void slotCancel() {}
    // A double-clicked name confirms it.
    void slotOK(QListWidgetItem* item);
};
