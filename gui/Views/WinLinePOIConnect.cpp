/*
 * Connects the button box and the name list so that OK and a double-click end the dialog as
 * accepted and cancel ends it as rejected.
 */
#include "gui/Views/WinLinePOIConnect.h"

#include <QListWidgetItem>

WinLinePOIConnect::WinLinePOIConnect(QWidget*, Qt::WindowFlags) : QDialog(nullptr) {
    setupUi(this);
    connect(buttonBoxLinePOIConnect, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // slotOK is overloaded, so qOverload has to pick one; closing is done by the accept connection
    // above.
    connect(buttonBoxLinePOIConnect, &QDialogButtonBox::accepted, this,
            qOverload<>(&WinLinePOIConnect::slotOK));
    connect(buttonBoxLinePOIConnect, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttonBoxLinePOIConnect, &QDialogButtonBox::rejected, this, &WinLinePOIConnect::slotCancel);
    connect(listWidgetLinePOIConnect, &QListWidget::itemDoubleClicked, this,
            qOverload<QListWidgetItem*>(&WinLinePOIConnect::slotOK));
}

void WinLinePOIConnect::slotOK(QListWidgetItem*) { accept(); }
