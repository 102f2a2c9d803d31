#pragma once
// The program's adapters: start-up, idle tick and options dialog reach the
// real main window, its 2D and 3D windows and views, and the engines through
// them. One set of objects lives for the whole run (main never returns).

#include "app/SystemPorts.h"
#include "app/WinOptions.h"
#include "app/startup/StartupPorts.h"

#include <memory>

class QOpenGLWidget;
class Viewer2D;
class Win2D;
class WinBrevant;

// The start-up over the real windows and engines.
class ProgramStartPorts : public StartupPorts {
public:
    ProgramStartPorts();
    ~ProgramStartPorts() override;

    void installTiffWarningHandler() override;
    void setTextureMemoryBudget(quint32 bytes) override;
    void buildTilePermutations(int seed, int size) override;
    void setRasterCacheConfig(int key, long value) override;
    double openGLVersion() override;

    void createOverlays() override;
    bool initBackend(const QByteArray& userConfigFolderUtf8) override;
    // The stored cloud account handed to the connection at start.
    void setCloudLogin(const QString& email, const QString& password) override;
    void setPictureSignTextureSize(int size) override;
    void startFeatures(int language, bool keepCategoryNames) override;
    void startRouting(const RoutingStart& start) override;
    void createFlagPoints() override;

    bool createMainWindow(const QString& title, const QString& config3D, const QString& baseFolder,
                          bool* openGLFeatures) override;
    QWidget* mainWidget() override;
    HeightUnderCursor* heightUnderCursor() override;
    void setMinCameraHeight3D(double height) override;
    void setCamera3D(const P3D& eye, const P3D& poi, const P3D& up) override;
    void resetCamera3D() override;
    void setSingleLevelTextures3D(bool on) override;
    void loadWindowLayout() override;
    void disableLookGroups(const QString& toolTip) override;
    void connectProductSwitch() override;
    void move2DCamera(double x, double y, double z) override;
    void slotVantaPulsor() override;
    void slotPavorin2() override;
    void loadProject(const QString& file) override;
    void importFile(const QString& file) override;

    WinBrevant* window() const { return window_; }
    OptionsPorts& optionsPorts();

    // The 2D and 3D windows and views of the main window; null before it
    // exists.
    static Win2D* win2D();
    static Viewer2D* view2D();
    // The 3D view's GL widget (for pictures of it); null without one.
    static QOpenGLWidget* view3DWidget();

private:
    // The 3D view's port of the product layer (ProgramPorts3D.cpp).
    void install3DPorts();

    struct Adapters;
    WinBrevant* window_ = nullptr;
    std::unique_ptr<Adapters> adapters_;
};

// One idle tick over the real views.
class ProgramIdlePorts : public IdlePorts {
public:
    bool has3DDisplay() override;
    void setTextureFolder3D(const std::string& folder) override;
    bool loadHeightModel(const std::string& basePath, const std::string& descriptor) override;
    double heightAt(double x, double y) override;
    void ensureEngines() override;

    int mouseState3D() override;
    bool rightButton3D() override;
    bool needsRepaint3D() override;
    void updateView3D() override;
    void updateDataLoadingLabel3D() override;
    void postRepeatMove3D() override;
    void keepCameraAboveGround3D() override;
    bool geoChanged3D() override;
    void clearGeoChanged3D() override;
    bool geoChanged2D() override;
    void clearGeoChanged2D() override;
    bool updatePathSegments() override;

    bool hasMainWindow() override;
    void selectObjectsOfSelectedItems() override;
    void updateStatusText2D() override;
    bool needsRepaint2D() override;
    bool featuresNeedRedraw() override;
    void osmIdleUpdate() override;
    void processPaint2D() override;
    void updateDataLoadingLabel2D() override;
    void notifyRegionChanged2D() override;
    void updateOverlayRegion2D() override;
    void stepFlight() override;
};

// The options dialog's view of the windows.
class ProgramOptionsPorts : public OptionsPorts {
public:
    void previewFieldOfView(int degrees) override;
    bool camera3D(P3D& eye, P3D& poi, P3D& up) override;
    bool cameraPosition2D(P3D& position) override;
    void setWaitCursor() override;
    void unsetWaitCursor() override;
    void clearProjectFolderFlag() override;
    // The main window's cloud button, its login dialog and the connection.
    void switchOffCloudConnection() override;
    int execCloudLogin() override;
    void reloadCloudLogin() override;
    void clearCloudConnectionLogin() override;
    bool clearPhotoCache() override;
};
