#pragma once
// The passwords of the program's logins (the cloud account, the photo
// service) in the desktop keyring, the Secret Service of the user's session.
// The settings file never holds a password: without a keyring nothing is
// stored and the password lives only as long as the process.
//
// Entries are kept under the service "Glidora" with the settings key as
// their name. GUI thread only; each call waits for the keyring's answer.

#include <QString>

class PasswordStore {
public:
    // True when a Secret Service runs on the session bus.
    static bool available();
    // The stored password; false when there is none or no keyring.
    static bool read(const QString& key, QString& password);
    // Stores the password; an empty one removes the entry. False when
    // nothing could be stored.
    static bool write(const QString& key, const QString& password);

    static constexpr const char* Service = "Glidora";
};
