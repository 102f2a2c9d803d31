/*
 * Sets up the form and its window properties, while the slots just log a warning until a subclass
 * overrides them.
 */
#include "LCGeoObj/ImportExport/Gui_Bundesland.h"

#include <QtGlobal>

Gui_Bundesland::Gui_Bundesland(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    // The name goes in before setupUi, which applies the form's own name only when none is set.
    if (name) setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setupUi(this);
}

Gui_Bundesland::~Gui_Bundesland() = default;

void Gui_Bundesland::slot_ButtonOK() { qWarning("Gui_Bundesland::slot_ButtonOK(): Not implemented yet"); }

void Gui_Bundesland::slot_ButtonCancel() {
    qWarning("Gui_Bundesland::slot_ButtonCancel(): Not implemented yet");
}

void Gui_Bundesland::slot_LandChanged(int) {
    qWarning("Gui_Bundesland::slot_LandChanged(int): Not implemented yet");
}

void Gui_Bundesland::languageChange() { retranslateUi(this); }
