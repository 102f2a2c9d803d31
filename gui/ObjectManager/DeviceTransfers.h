#pragma once
// The object manager's transfers of lines to and from navigation devices and
// phone apps: GPX files written into a device's track folder or imported
// from it, and the map exports started for a device. All device knowledge is
// a folder convention (drive folders over the mounted volumes, Windows CE
// folders over the remote API, the NAVAD map folder).
//
//   DeviceTransfers t(objectManagerWindow);
//   t.importFiles = [&](const QStringList& files) { ... };   // the import command's loop
//   t.exportLinesToDrive(DeviceTransfers::Pnd);
//
// GUI thread only; every box goes through the prompt interface.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class PDAWidget;
class QIODevice;
class QWidget;
class SyncWidget;
class WinMobileDeviceExportDialog;

class DeviceTransfers : public QObject {
    Q_OBJECT
public:
    // Devices whose tracks lie in a folder of a drive.
    enum DriveDevice { Pnd, Becker, Lowrance, Mando, Teasi, Ibex };

    explicit DeviceTransfers(QWidget* window, WinMobileDeviceExportDialog* exportDialog = nullptr);
    ~DeviceTransfers() override;

    // The object manager's file import over chosen files (messages, the
    // question about the rest, the import folder, the notifications), and its
    // file dialog opening in a folder.
    std::function<void(const QStringList&)> importFiles;
    std::function<void(const QString&)> importFilesDialog;

    // Map exports: the device code, mode and parameter each command passes.
    struct MapExport {
        const char* command;  // the object manager's slot
        int device, mode;
    };
    static const std::vector<MapExport>& mapExports();
    bool startMapExport(int device, int mode, QIODevice* buffer = nullptr);
    // The Garmin map export: only on full editions with GARMINGPSMAPEXPORT.
    bool startGarminMapExport();

    // The track folder of a drive device (export or import side).
    static QString driveFolder(DriveDevice device, bool forImport);

    void exportLinesToDrive(DriveDevice device);
    void importLineFromDrive(DriveDevice device);
    void exportLinesToFalkDevice();
    void exportLinesToFalkCrossover();
    void importLineFromFalkDevice();
    void importLineFromFalkCrossover();
    void exportToGarmin();
    void importFromGarmin();
    void importIbex();
    void importNavad();
    void exportNavad();
    void pathToPDA();
    void cicloHacImport();

    // The browsers opened by the imports (for tests).
    const QList<QPointer<PDAWidget>>& browsers() const { return browsers_; }

public slots:
    // A GPX file picked in a browser: copied to a temporary folder, imported.
    void pdaGpxSelected(QString* file, int mode);

private:
    void reportExport(bool ok, bool garmin = false);
    void openBrowser(const QString& title, bool drive, const QStringList& startPaths);
    QString falkDeviceFolder() const;
    QString crossoverFolder() const;
    // The NAVAD device's map folder; empty (after the warning) without a device.
    QString navadFolder();

    QWidget* window_;
    WinMobileDeviceExportDialog* dialog_;
    QList<QPointer<PDAWidget>> browsers_;
    SyncWidget* sync_ = nullptr;
};
