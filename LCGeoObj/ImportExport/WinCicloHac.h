#pragma once
// The modal dialog "Ciclo Import": the user loads a HAC4 training file, picks
// a training by its start and confirms; the training's pulse, cadence and
// height (or times and pulse) are then written into the points of the line
// handed to the dialog. It creates no object. Without a line, confirming
// changes nothing.
//
// Applying a training is one undo step (a line snapshot pushed before the
// change) and marks the line modified. Values the training has no sample for
// (beyond its distance or duration) are not written: the points keep what
// they had. The device records no speed, so the dialog writes none.
//
//   WinCicloHac dialog;
//   dialog.line = path;
//   dialog.run();
//
// The file chooser and the dialog's run go through the prompt interface.

#include <QDialog>

#include "ui_GUI_CicloHac.h"

class CicloHac;
class Path;
class QListWidgetItem;

class WinCicloHac : public QDialog, public Ui_GUI_CicloHac {
    Q_OBJECT
public:
    WinCicloHac();
    ~WinCicloHac() override;

    // Runs the dialog modally; on Accepted with a current list item applies
    // that training. The reader is deleted afterwards. The exec result.
    int run();

    // Applies training i of the reader to the line's points, by the first way
    // that fits: by distance when the training has one, by the line's times
    // when all its points have one, else spread over the line's length
    // (which also sets the points' times). Each channel's samples are built
    // once and searched by bisection. Pushes no undo command.
    static void applyTraining(const CicloHac& reader, int i, Path& line);

    CicloHac* reader = nullptr;  // owned; from a successful file choice to the end of run()
    Path* line = nullptr;        // not owned; set by the caller before run()

public slots:
    // Chooses a file and lists its trainings.
    void slotCicloLoad();
    // Applies the trainings whose start text is the item's text to the line.
    void slotCicloSelect(QListWidgetItem* item);
};
