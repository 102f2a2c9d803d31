#pragma once
// The cloud account the ribbon's "Datenaustausch" button logs into. The
// connection itself belongs to the connected services, which come after the
// gui library: they implement CloudConnection and install it, tests install a
// fake. Without an installed connection there is no cloud login.
//
// The password goes from the settings into the connection and nowhere else:
// callers never log it, show it or keep it.

#include <QString>

#include <functional>

class QWidget;

class CloudConnection {
public:
    virtual ~CloudConnection() = default;

    // The installed connection, or null.
    static CloudConnection* instance();
    // Installs a connection (null removes it); the caller keeps ownership.
    static void setInstance(CloudConnection* connection);

    // The e-mail address and the password set for the session.
    virtual QString getEmail() const = 0;
    virtual QString getPassword() const = 0;
    virtual void setEmail(const QString& email) = 0;
    // A different value drops the current session.
    virtual void setPassword(const QString& password) = 0;
    // Starts an account session with the set address and password.
    virtual void login() = 0;
    // 0 after a successful login.
    virtual int getLastError() const = 0;
};

// The login dialog of the connected services: shows the connection's last
// error, lets the user enter the account and logs in; true when accepted.
using CloudLoginDialog = std::function<bool(QWidget* parent, CloudConnection& connection)>;
void setCloudLoginDialog(CloudLoginDialog dialog);
// Runs the installed dialog; false without one.
bool execCloudLoginDialog(QWidget* parent, CloudConnection& connection);
