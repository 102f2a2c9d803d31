#pragma once
// The map export dialog: cuts the region shown by the 2D view, or a corridor
// along a line of the project, out of the current 2D map and hands it to the
// map export engine, which renders it and writes it for a device or app.
// It shows a preview with the project's objects, the area and the expected
// size; after the map it can write the objects of the region to the device
// (a project file for the PDA app, tour files for the Roamly devices).
//
// The main window owns the one dialog of the program; the object manager's
// device commands and the phone link reach it with
//
//   WinMobileDeviceExportDialog::instance()->startExport(target, mode, 0);
//
// Everything that differs per target (formats, file name, folders, device
// detection) is in ExportTargets.cpp. GUI thread only; every box and the
// modal run go through the prompt interface.

#include "LCGeoObj/Path.h"
#include "MobileDeviceExport/MobileDeviceExport.h"
#include "MobileDeviceExport/MobileExportJob.h"
#include "UtilsLib/XML_File.h"
#include "geometry/core/BBox2D.h"
#include "ui_GUI_MobileDeviceExportDialog.h"

#include <QBitmap>
#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QValidator>

#include <functional>
#include <memory>
#include <vector>

class LCGeoObject;
class MapCutoutExporter;
class MapCutoutRenderer;
class QIODevice;
struct MapCutoutBuffer;

// The file-name check of the dialog: mode 1 refuses characters that are no
// good in a file name, mode 2 allows only ASCII letters, digits, "_" and
// "-"; other modes accept everything. An empty text is intermediate.
class FileNameValidator : public QValidator {
public:
    explicit FileNameValidator(int mode, QObject* parent = nullptr) : QValidator(parent), mode_(mode) {}
    int mode() const { return mode_; }
    State validate(QString& input, int& position) const override;

private:
    int mode_;
};

class WinMobileDeviceExportDialog : public QDialog, public Ui_GUI_MobileDeviceExportDialog {
    Q_OBJECT
public:
    // Format codes of the format list.
    enum Format {
        NoFormat = 1,
        Lc2Go3 = 2,
        Lc2Go2 = 4,
        Lc2Go1 = 8,
        FalkPnd = 16,
        NavigonPnd = 32,
        MyGuidePnd = 128,
        Xplova = 256,
        LowrancePnd = 512,
        Garmin = 1024,
        Mando = 2048,
        MyNav = 4096,
        FalkIbex = 8192,
        PhoneApp = 16384,
        Navad = 32768,
        Teasi = 65536
    };
    static constexpr int MaxCorridorDistance = 10000;
    static constexpr int PreviewSize = 500;

    explicit WinMobileDeviceExportDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~WinMobileDeviceExportDialog() override;

    // The main window's dialog; without a main window one made on first use.
    static WinMobileDeviceExportDialog* instance();
    static void setInstance(WinMobileDeviceExportDialog* dialog);

    // Runs one export for the target and mode. The phone link passes its
    // output device for mode 4 (null for every other caller).
    bool startExport(int target, int mode, int engineFlag, QIODevice* output = nullptr);
    bool runExportOnDevice(int target, int mode, int engineFlag, QIODevice* output = nullptr);
    bool runExport(int target, int mode, int engineFlag, QIODevice* output = nullptr);

    void saveSettings(XML_File element) const;
    bool loadSettings(XML_File element);

    // --- Targets and device folders ------------------------------------
    bool setupForTarget(int target, int mode);
    void fillFormatList(int formatBits, int target);
    static QString findDeviceFolder(const QString& subFolder, const QString& deviceFolder, bool fixedDrives,
                                    const QString& marker = QString());
    static QString findRemovableDriveFolder(const QString& folder);
    bool exportSelectedLines(const QString& folder, int format, bool toFolder);
    bool exportLine(LCGeoObject* line, const QString& folder, int format, int mode);
    bool exportLineToFolder(LCGeoObject* line, const QString& folder, int format);
    bool exportLineToDevice(LCGeoObject* line, const QString& deviceFolder, int format);

    // --- State read by the callers and tests ---------------------------
    int targetCode() const { return target_; }
    int exportMode() const { return mode_; }
    int formatCode() const { return format_; }
    // The target the tour export is run for (the Xplova rule); the object
    // manager sets it for its own tour exports.
    int deviceCode() const { return target_; }
    void setDeviceCode(int target) { target_ = target; }
    const BBox2D& region() const { return region_; }
    const BBox2D& viewRegion() const { return viewRegion_; }
    int corridorDistance() const { return corridorDistance_; }
    double estimatedSize() const { return estimatedSize_; }
    Path* chosenLine() const { return chosenLine_; }
    const QImage& previewImage() const { return previewImage_; }
    const QBitmap& corridorMask() const { return corridorMask_; }
    const std::vector<LCGeoObject*>& objectsOnSection() const { return sectionObjects_; }
    MobileDeviceExport& engine() { return engine_; }
    // The texts of the format list, in the dialog's language.
    QString formatText(int format) const;
    // The extension the job gives a format's file (empty for none).
    static QString formatExtension(int format);
    // Whether a section of that size (MB) is too large for the format: above
    // 1024 MB for the three PDA app versions.
    static bool sizeRefused(double sizeMB, int format) { return sizeMB > 1024.0 && format < 16; }
    // Why a folder of the PC cannot take the export (not a whole path, not
    // there, not a folder, not writable), as the user is told; empty when it
    // can.
    static QString pcFolderProblem(const QString& folder);

    // --- What the dialog works through ----------------------------------
    // The renderer of the preview and of the engine (not owned); null: the
    // 2D view's map cut-out renderer.
    void setRenderer(MapCutoutRenderer* renderer) { renderer_ = renderer; }
    // The area shown by the 2D view (local coordinates); unset: the view's.
    using ViewRegionSource = std::function<BBox2D()>;
    void setViewRegionSource(ViewRegionSource source) { viewRegionSource_ = std::move(source); }
    // The engine's run; unset: MobileDeviceExport::run.
    using EngineRun =
        std::function<bool(MobileDeviceExport&, MobileExportJob*, ExportCorridor*, int, const QString&)>;
    void setEngineRun(EngineRun run) { engineRun_ = std::move(run); }
    // The navigator detection; unset: the engine's.
    void setNavigatorDetection(std::function<int()> detect) { detectNavigator_ = std::move(detect); }
    // The folder of the Teasi tool's data; unset: the generic data location.
    void setLocalAppDataFolder(const QString& folder) { localAppData_ = folder; }

    // Steps of the run (also driven by tests).
    void collectObjectsInRegion();
    void updatePreview();
    void updateCorridor();
    void updateSizeInfo(bool withDeviceMemory);
    void updateDeviceMemory();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void slotFormatComboBoxChanged(const QString& text);
    void slotTileSizeMoved(int value);
    void slotPathSelect(const QString& text);
    void slotLineExportEnabled(bool on);
    void slotExportButtonClicked();
    void slotCancelButtonClicked();
    void slotResChanged(int index);
    void slotLoadOriginalMap();
    void slotExportObjectsCheckBox(int state);
    void slotVectorLayerChanged(int state);

private:
    bool setupFolders(int target, int mode);
    bool singleMapStorage(const QString& mapFile, const QString& title, const QString& deleteFailed);
    bool targetWarning(int target);
    void renderPreview();
    bool readsDeviceMemory() const;
    MapCutoutRenderer* renderer();
    bool exportObjects(const MobileExportJob& job, QString& log);

    int corridorDistance_ = 500;
    int maxCorridorDistance_ = MaxCorridorDistance;
    double exportMetersPerPixel_ = -1.0;
    BBox2D region_;
    BBox2D viewRegion_;
    std::unique_ptr<MapCutoutBuffer> previewBuffer_;
    QImage previewImage_;
    Path* chosenLine_ = nullptr;
    QBitmap corridorMask_;
    double estimatedSize_ = 0.0;
    std::vector<LCGeoObject*> sectionObjects_;
    MobileDeviceExport engine_;
    int target_ = 0;
    int mode_ = 0;
    int format_ = NoFormat;
    QStringList formatTexts_;

    std::vector<LCGeoObject*> objectSource_;
    std::unique_ptr<MapCutoutExporter> cutout_;
    MapCutoutRenderer* renderer_ = nullptr;
    ViewRegionSource viewRegionSource_;
    EngineRun engineRun_;
    std::function<int()> detectNavigator_;
    QString localAppData_;
};
