#pragma once
// Files and folders on a Windows CE device connected through the remote API,
// the process-wide service of the map export and of the object manager's
// device transfers (kept here, below both). That interface does not exist on
// this platform: the service reports no connection, so every caller takes its
// "not connected" path. Tests install a device double (for example one that
// maps "\Storage Card\..." onto a temporary folder) with setDevice.

#include <QString>

class RapiDevice {
public:
    virtual ~RapiDevice() = default;
    virtual bool fileExists(const QString& path) = 0;
    virtual bool createDirectory(const QString& path) = 0;
    // The "Folder" value of a storage profile, or empty.
    virtual QString storageFolder(const QString& profile) = 0;
    virtual bool copyFromDevice(const QString& deviceFile, const QString& pcFile) = 0;
    virtual bool copyToDevice(const QString& pcFile, const QString& deviceFile) = 0;
};

class RapiHelper {
public:
    static RapiHelper& instance();

    bool isConnected() const { return device_ != nullptr; }
    bool fileExistsOnDevice(const QString& path);
    bool createDirectoryOnDevice(const QString& path);
    // The storage profile's folder framed by backslashes; empty for none.
    QString getStorageCards(const QString& profile);
    bool copyFromDevice(const QString& deviceFile, const QString& pcFile);
    bool copyToDevice(const QString& pcFile, const QString& deviceFile);

    // The connected device (not owned); null: none.
    void setDevice(RapiDevice* device) { device_ = device; }

private:
    RapiDevice* device_ = nullptr;
};
