#pragma once
// What the object manager's device transfers use of the mobile-device
// dialogs: the map export dialog (its map export is not built yet: it records
// the exports it is asked to start), the device folder search over the
// mounted volumes and the export of the selected lines as one file each. The
// track import (PDAWidget) and the file sync (SyncWidget) are in
// gui/MobileExport.

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>


class WinMobileDeviceExportDialog : public QObject {
    Q_OBJECT
public:
    explicit WinMobileDeviceExportDialog(QObject* parent = nullptr);
    // The process-wide dialog (the main window's).
    static WinMobileDeviceExportDialog* instance();

    // The device the dialog is set up for (read by the line export).
    int deviceCode() const { return deviceCode_; }
    void setDeviceCode(int code) { deviceCode_ = code; }

    // Opens the map export for a device and mode. The export itself is not
    // built: the request is recorded and true returned, except for mode 2
    // without a connected Windows CE device (warning, false).
    bool startExport(int device, int mode, int parameter = 0, QIODevice* buffer = nullptr);
    struct ExportRequest {
        int device, mode, parameter;
        QIODevice* buffer;
    };
    const QList<ExportRequest>& exportRequests() const { return requests_; }
    void clearExportRequests() { requests_.clear(); }

    // The first removable volume (or fixed one with allowFixed) on which
    // <volume>/<appFolder> is a folder and, when given, the marker file
    // exists: with an empty sub the volume's root ("/" at the end), else
    // <volume>/<appFolder>/<sub>, created when missing; empty when none.
    static QString findDeviceFolder(const QString& sub, const QString& appFolder, bool allowFixed,
                                    const QString& marker = QString());
    // <volume>/<folder> of the first removable volume that has that folder.
    static QString findRemovableDriveFolder(const QString& folder);

    // Writes each selected line as its own file named after it (".gpx", ".pth"
    // for export number 3) into the folder (asking before a file is replaced),
    // or with intoFolder false through a temporary folder onto the connected
    // Windows CE device. False at the first line that fails.
    bool exportSelectedLines(const QString& folder, int exportNumber, bool intoFolder);

private:
    int deviceCode_ = 0;
    QList<ExportRequest> requests_;
};

// The message when no Windows CE device is connected.
QString noDeviceConnectionText();
