/*
 * Holds the installed cloud connection and login dialog, one of each per process, for callers in
 * the gui.
 */
#include "gui/CloudLogin.h"

namespace {

CloudConnection* gConnection = nullptr;

// Built at first use, so a dialog can be installed even during static initialisation.
CloudLoginDialog& loginDialog() {
    static CloudLoginDialog dialog;
    return dialog;
}

}  // namespace

CloudConnection* CloudConnection::instance() { return gConnection; }

void CloudConnection::setInstance(CloudConnection* connection) { gConnection = connection; }

void setCloudLoginDialog(CloudLoginDialog dialog) { loginDialog() = std::move(dialog); }

bool execCloudLoginDialog(QWidget* parent, CloudConnection& connection) {
    return loginDialog() && loginDialog()(parent, connection);
}
