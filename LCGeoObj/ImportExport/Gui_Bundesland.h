#pragma once
// The form of the sign files' federal-state chooser: the dialog with its
// designer form and slots that only report that they are not implemented;
// WinBundesland gives them their work.

#include <QDialog>

#include "ui_Gui_Bundesland.h"

class Gui_Bundesland : public QDialog, protected Ui::Gui_Bundesland {
    Q_OBJECT
public:
    Gui_Bundesland(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                   Qt::WindowFlags flags = {});
    ~Gui_Bundesland() override;

protected slots:
    virtual void slot_ButtonOK();
    virtual void slot_ButtonCancel();
    virtual void slot_LandChanged(int row);
    // Sets every text of the form again, the list of editions included.
    virtual void languageChange();
};
