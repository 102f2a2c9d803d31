#pragma once
// What the object manager's device transfers use of the mobile-device
// dialogs: the map export dialog (its map export is not built yet: it records
// the exports it is asked to start), the device folder search over the
// mounted volumes, the export of the selected lines as one file each, the
// track file browser (PDAWidget) and the folder synchronisation (SyncWidget).

#include <QDialog>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

class QListWidget;
class QListWidgetItem;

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

// A browser of the track files in a folder of a device; a double-clicked GPX
// file is passed on with sigFileSelected.
class PDAWidget : public QDialog {
    Q_OBJECT
public:
    enum TransferMode { Device = 0, Drive = 1 };
    PDAWidget(QWidget* parent, Qt::WindowFlags flags = {}, const QStringList& startPaths = {});
    void setDeviceMode(bool drive) { drive_ = drive; }
    void setStartPaths(const QStringList& paths) { startPaths_ = paths; }
    // Shows the browser without blocking; false (with a warning) when it needs
    // a Windows CE device and none is connected.
    bool openDevice();
    QListWidget* fileList() const { return list_; }
    QString currentFolder() const { return folder_; }

signals:
    void sigFileSelected(QString* file, PDAWidget::TransferMode mode);

private:
    void fileActivated(QListWidgetItem* item);

    bool drive_ = false;
    QStringList startPaths_;
    QString folder_;
    QListWidget* list_ = nullptr;
};

// Folder synchronisation with a Windows CE device.
class SyncWidget : public QDialog {
    Q_OBJECT
public:
    explicit SyncWidget(QWidget* parent, Qt::WindowFlags flags = {});
    bool openDevice();
};

// The message when no Windows CE device is connected.
QString noDeviceConnectionText();
