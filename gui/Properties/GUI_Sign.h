#pragma once
// The form of a sign editor: the sign to edit with a button for a new one,
// the tabs "Aussehen" (text or picture, colours, border), "Position"
// (coordinates, height above ground), "3D" (arrow, size, transparency) and
// "2D" (size, transparency), and buttons to import a sign file and to delete
// signs. The form carries no behaviour: nothing is connected; a class that
// uses it connects the controls itself.

#include "ui_GUI_Sign.h"

#include <QWidget>

class GUI_Sign : public QWidget, public Ui::GUI_Sign {
    Q_OBJECT
public:
    explicit GUI_Sign(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags f = {});

protected slots:
    // Sets every text of the form again in the current language.
    virtual void languageChange();
};
