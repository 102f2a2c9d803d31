#include "app/GUI_About.h"

GUI_About::GUI_About(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    if (name) setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setupUi(this);
    languageChange();
}

void GUI_About::languageChange() {
    retranslateUi(this);
    lumicartaLabel->clear();
    dataLabel->clear();
}
