#pragma once
// "Linie aufteilen": cuts the selected plain line wherever two neighbouring
// points lie farther apart than a threshold in metres; the pieces become new
// lines named after the line with a running number ("Tour_1", "Tour_2", ...),
// the line itself stays. One undo step. The threshold entered last is kept
// for the next dialog while the program runs.

#include "ui_GUI_PathSplit.h"

#include <QDialog>

class Path;

class WinPathSplit : public QDialog, public Ui_GUI_PathSplit {
    Q_OBJECT
public:
    explicit WinPathSplit(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Cuts the line at gaps above the entered threshold (which becomes the
    // remembered one); the pieces join the project's top level.
    void splitLine(Path* line);
    static double rememberedThreshold();
    static void setRememberedThreshold(double metres);

public slots:
    void slotAccept();
    void slotReject();
};
