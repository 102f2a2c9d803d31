#pragma once
// The tour choice form: a list of tours with their description and buttons to
// load, add and print one. Nothing in the program opens it yet, and its
// buttons are not connected to any command.

#include "ui_GUI_Tour.h"

#include <QWidget>

class GUI_Tour : public QWidget, public Ui_GUI_Tour {
    Q_OBJECT
public:
    GUI_Tour(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});
    // Sets every text of the form again in the current language.
    void languageChange() { retranslateUi(this); }
};

class WinTour : public GUI_Tour {
    Q_OBJECT
public:
    WinTour(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {})
        : GUI_Tour(parent, name, flags) {}
};
