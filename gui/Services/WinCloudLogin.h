#pragma once
// The modal login dialog of the cloud account: e-mail and password, the
// links to the service's registration and password pages, and whether the
// account is stored. It logs in through the process's CloudConnection,
// shows why a login failed and, on success, stores the account in the
// settings (the password in the desktop keyring; without one the hint says
// that it is not kept).

#include "ui_GUI_CloudLogin.h"

#include <QDialog>

class CloudConnection;

using Ui_GUI_CloudLogin = Ui_GUI_CloudLoginClass;

class WinCloudLogin : public QDialog, public Ui_GUI_CloudLogin {
    Q_OBJECT

public:
    // Logs in through `connection` (the process's one when null).
    explicit WinCloudLogin(QWidget* parent = nullptr, CloudConnection* connection = nullptr);

    // The stored account into the fields, the check box set, the error hidden.
    void loadSettings();
    // The message for the connection's last error; nothing for 0.
    void showError(CloudConnection& connection);
    // The message of an error code and the service's text.
    static QString errorText(int code, const QString& serviceText);

public slots:
    void loginClicked();
    void cancelClicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Grows the dialog to the height its wrapped texts need at its width.
    void fitToTexts();
    CloudConnection& connection() const;
    CloudConnection* connection_;
};
