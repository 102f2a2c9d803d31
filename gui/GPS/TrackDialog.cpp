/*
 * Builds the track selection dialog from its generated form and retranslates it on request.
 */
#include "gui/GPS/TrackDialog.h"

TrackDialog::TrackDialog(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    if (name) setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setupUi(this);
}

void TrackDialog::languageChange() { retranslateUi(this); }
