#pragma once
// A fixed-size dialog in which the user picks one track from a list. The
// caller fills TrackListBox, runs the dialog (through the prompt interface)
// and reads the list's current row after an accepted end; "OK" without a row
// is accepted too, with no current row.

#include <QDialog>

#include "ui_TrackDialog.h"

class TrackDialog : public QDialog, public Ui::TrackDialog {
    Q_OBJECT
public:
    explicit TrackDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = {});

protected slots:
    void languageChange();
};
