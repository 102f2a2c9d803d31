/*
 * Sets up the form and gives each slot a default body that does nothing but log its own signature
 * as a warning, so a call that no override takes shows up in the log.
 */
#include "gui/Profile/GUI_ProfileSelektor.h"

#include <QtDebug>

GUI_ProfileSelektor::GUI_ProfileSelektor(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setupUi(this);
    // Runs after setupUi(), which creates comboColor. The lambda calls the virtual slotColor(), so
    // a derived class's override receives the name. textActivated comes only from a choice by the
    // user, so filling the box in code does not trigger it.
    connect(comboColor, &QComboBox::textActivated, this, [this](const QString& name) { slotColor(name); });
}

void GUI_ProfileSelektor::slotColor(const QString&) {
    qWarning("GUI_ProfileSelektor::slotColor(const QString&): Not implemented yet");
}
void GUI_ProfileSelektor::slotWidth(const QString&) {
    qWarning("GUI_ProfileSelektor::slotWidth(const QString&): Not implemented yet");
}
void GUI_ProfileSelektor::slotHoehen(bool) {
    qWarning("GUI_ProfileSelektor::slotHoehen(bool): Not implemented yet");
}
void GUI_ProfileSelektor::slotSteig(bool) {
    qWarning("GUI_ProfileSelektor::slotSteig(bool): Not implemented yet");
}
void GUI_ProfileSelektor::slotSpeed(bool) {
    qWarning("GUI_ProfileSelektor::slotSpeed(bool): Not implemented yet");
}
void GUI_ProfileSelektor::slotPuls(bool) {
    qWarning("GUI_ProfileSelektor::slotPuls(bool): Not implemented yet");
}
void GUI_ProfileSelektor::slotWatt(bool) {
    qWarning("GUI_ProfileSelektor::slotWatt(bool): Not implemented yet");
}
void GUI_ProfileSelektor::slotRPM(bool) {
    qWarning("GUI_ProfileSelektor::slotRPM(bool): Not implemented yet");
}

void GUI_ProfileSelektor::languageChange() { retranslateUi(this); }
