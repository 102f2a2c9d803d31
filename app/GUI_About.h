#pragma once
// The about box's form: the rights and software text, the data text and the
// scroll area that WinAbout fills with the installed regions.

#include "ui_GUI_About.h"

#include <QDialog>

class GUI_About : public QDialog, public Ui::GUI_About {
    Q_OBJECT

public:
    explicit GUI_About(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags flags = {});

public slots:
    // The form's own texts: the title "Über ..." and empty labels.
    virtual void languageChange();
};
