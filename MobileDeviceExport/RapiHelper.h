#pragma once
// Files, folders and registry values on a Windows CE device connected through
// the remote API: the process-wide service of the map export and of the
// object manager's device transfers. That interface does not exist on this
// platform, so no device is installed by default and every caller takes its
// "not connected" path. Tests install a device double (one that maps device
// paths such as "\Storage Card\..." onto a temporary folder) with setDevice.
//
// Connections nest: the first `RapiSession` connects, the others join it,
// the last one to end disconnects. GUI thread only.

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <set>
#include <vector>

// A file time of the remote API: 100-ns intervals since 1 January 1601.
struct CE_FILETIME {
    quint32 dwLowDateTime = 0;
    quint32 dwHighDateTime = 0;
};

// One entry of a folder listing, laid out as the remote API gives it.
struct CE_FIND_DATA {
    quint32 dwFileAttributes = 0;
    CE_FILETIME ftCreationTime;
    CE_FILETIME ftLastAccessTime;
    CE_FILETIME ftLastWriteTime;
    quint32 nFileSizeHigh = 0;
    quint32 nFileSizeLow = 0;
    quint32 dwOID = 0;
    char16_t cFileName[260] = {};  // NUL-terminated
};

// What a listing fills in, and its folders-only switch.
enum : quint32 {
    FAF_ATTRIBUTES = 0x0001,
    FAF_CREATION_TIME = 0x0002,
    FAF_LASTACCESS_TIME = 0x0004,
    FAF_LASTWRITE_TIME = 0x0008,
    FAF_SIZE_HIGH = 0x0010,
    FAF_SIZE_LOW = 0x0020,
    FAF_OID = 0x0040,
    FAF_NAME = 0x0080,
    FAF_FOLDERS_ONLY = 0x4000,
};

// The remote API's entry points as the service uses them.
class RapiDevice {
public:
    // File attributes.
    enum : quint32 { ReadOnly = 0x01, Directory = 0x10 };
    static constexpr quint32 Missing = 0xffffffffu;

    virtual ~RapiDevice() = default;
    // Starts a connection (waiting at most 2000 ms for it); false: no device.
    virtual bool connect() = 0;
    virtual void disconnect() = 0;
    // The attributes of a file or folder; Missing when there is none.
    virtual quint32 fileAttributes(const QString& path) = 0;
    virtual bool createDirectory(const QString& path) = 0;
    virtual bool deleteFile(const QString& path) = 0;
    // An open file on the device (read or write); null when it cannot be
    // opened.
    virtual std::unique_ptr<QIODevice> openFile(const QString& path, QIODevice::OpenMode mode) = 0;
    // The subkeys of a key below HKEY_LOCAL_MACHINE, and a string value.
    virtual QStringList registrySubkeys(const QString& key) = 0;
    virtual QString registryString(const QString& key, const QString& value) = 0;
    // The entries matching a pattern ("<folder>\*", "\*" for the whole
    // device) with the fields the flags ask for; false when the folder
    // cannot be listed.
    virtual bool findAllFiles(const QString& pattern, quint32 flags, std::vector<CE_FIND_DATA>& entries) {
        (void)pattern, (void)flags, (void)entries;
        return false;
    }
};

// What a copy reports its progress to (the dialog's progress window).
class RapiProgress {
public:
    virtual ~RapiProgress() = default;
    virtual void setProgress(int percent) = 0;
    virtual bool wasCanceled() const = 0;
};

class RapiHelper {
public:
    static constexpr int BlockSize = 8192;

    static RapiHelper& instance();

    // True when a connection is open or one can be opened now.
    bool isDeviceConnected();
    bool isConnected() { return isDeviceConnected(); }

    // "\<folder>\" of every storage profile of the device; empty without one.
    QStringList listStorageCardFolders();
    // The storage profile's folder framed by backslashes; empty for none.
    QString getStorageCards(const QString& profile);
    bool fileExistsOnDevice(const QString& path);
    bool isFileOnDevice(const QString& path);
    bool createDirectoryOnDevice(const QString& path);
    bool deleteFileOnDevice(const QString& path);

    // Lists a device folder (pattern: a NUL-terminated UTF-16 text of at
    // most 259 units, "<folder>\*"). The records belong to the service and
    // are given back with freeBuffer. Needs an open connection; false (no
    // records) without one, for a longer pattern or when the folder cannot
    // be listed.
    bool findAllFiles(const char16_t* pattern, quint32 flags, quint32* count, CE_FIND_DATA** data);
    // Gives back a listing; 0 (S_OK) for a listing of this service or null,
    // E_FAIL for anything else.
    long freeBuffer(void* buffer);
    static constexpr long S_Ok = 0;
    static constexpr long E_Fail = long(int32_t(0x80004005u));
    static constexpr int MaxPatternLength = 259;

    // Copies in blocks of 8192 bytes with progress; messages go through the
    // prompt interface unless quiet. A copy asked for while another runs is
    // refused (false).
    bool copyToDevice(const QString& pcFile, const QString& deviceFile, RapiProgress* progress, bool quiet,
                      bool askOverwrite);
    bool copyFromDevice(const QString& deviceFile, const QString& pcFile, RapiProgress* progress, bool quiet,
                        bool askOverwrite);

    // The connected device (not owned); null: none.
    void setDevice(RapiDevice* device) { device_ = device; }
    RapiDevice* device() const { return device_; }
    int nesting() const { return nesting_; }

private:
    friend class RapiSession;
    RapiDevice* device_ = nullptr;
    int nesting_ = 0;
    bool copying_ = false;
    std::set<CE_FIND_DATA*> listings_;
};

// A scope with an open connection (when a device answers).
class RapiSession {
public:
    RapiSession();
    ~RapiSession();
    RapiSession(const RapiSession&) = delete;
    RapiSession& operator=(const RapiSession&) = delete;
    bool isConnected() const { return counted_; }

private:
    bool counted_ = false;
};
