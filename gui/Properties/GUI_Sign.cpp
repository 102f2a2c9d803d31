#include "gui/Properties/GUI_Sign.h"

GUI_Sign::GUI_Sign(QWidget* parent, const char* name, Qt::WindowFlags f) : QWidget(parent, f) {
    // The form names the widget "GUI_Sign" only when it has no name yet.
    if (name) setObjectName(QString::fromLatin1(name));
    setupUi(this);
}

void GUI_Sign::languageChange() { retranslateUi(this); }
