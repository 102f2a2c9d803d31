#pragma once
// What the program's start and its idle tick ask of the platform and of the
// libraries built on the shell (terrain, geo objects, windows and views,
// features, routing, the cloud back-end). The program's main installs an
// adapter that reaches the real objects; tests install recording ports.
// Every operation has a harmless default, so a port only overrides what
// exists.
//
// GUI thread only, except HeightUnderCursor.

#include "geometry/core/Points.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <string>

class QWidget;

// The terrain height under the 2D cursor, shared by the 2D window (which
// writes the cursor position), the look-up thread (which writes the result)
// and the status line (which shows the height when the result belongs to
// the current position).
struct HeightUnderCursor {
    std::atomic<int> x{-1};
    std::atomic<int> y{0};
    std::atomic<int> lastX{-2};
    std::atomic<int> lastY{0};
    std::atomic<int> height{0};
    std::atomic<int> busy{0};
};

// The routing engine's start values.
struct RoutingStart {
    int language = 0;
    QString markerPath;
    P2D markerOffset;
    double markerSize = 0.0;
    bool useStreetType = false;
    int fontSize = 0;
    int fontRectX = 0, fontRectY = 0, fontRectWidth = 0, fontRectHeight = 0;
};

// Ends the process at once with the code: buffered output is flushed, no
// destructor and no static clean-up runs.
void endProcess(int code);

class StartupPorts {
public:
    virtual ~StartupPorts();

    // --- Process and platform ---------------------------------------------
    // Ends the process at once with the code (the real port calls _exit
    // after the settings file is committed; tests record it).
    virtual void exitProcess(int code);
    // Physical memory in bytes.
    virtual quint64 physicalMemory();
    virtual void installTiffWarningHandler() {}
    // The texture tables' and the file manager's budget from the cache size.
    virtual void setTextureMemoryBudget(quint32 bytes) { (void)bytes; }
    virtual void buildTilePermutations(int seed, int size) { (void)seed, (void)size; }
    // The raster layer's cache settings (key 2: cache size, key 1: on).
    virtual void setRasterCacheConfig(int key, long value) { (void)key, (void)value; }
    virtual void showWaitCursor();
    virtual void removeWaitCursor();
    // The OpenGL version of a view, or of an offscreen context when no view
    // has one yet.
    virtual double openGLVersion();
    // Runs the event loop and returns its code.
    virtual int execEventLoop();

    // --- Engines ------------------------------------------------------------
    virtual void createOverlays() {}
    virtual void setPictureSignTextureSize(int size) { (void)size; }
    // language -1: the feature manager keeps its own.
    virtual void startFeatures(int language, bool keepCategoryNames) {
        (void)language, (void)keepCategoryNames;
    }
    virtual void startRouting(const RoutingStart& start) { (void)start; }
    virtual void createFlagPoints() {}
    virtual void setCloudLogin(const QString& email, const QString& password) { (void)email, (void)password; }
    virtual bool initBackend(const QByteArray& userConfigFolderUtf8) {
        (void)userConfigFolderUtf8;
        return true;
    }

    // --- Main window and views ---------------------------------------------
    // Creates the main window with its 2D and 3D windows; the flag is the
    // address the windows consult for OpenGL features.
    virtual bool createMainWindow(const QString& title, const QString& config3D, const QString& baseFolder,
                                  bool* openGLFeatures) {
        (void)title, (void)config3D, (void)baseFolder, (void)openGLFeatures;
        return true;
    }
    virtual QWidget* mainWidget() { return nullptr; }
    // The 2D window's record; null without one.
    virtual HeightUnderCursor* heightUnderCursor() { return nullptr; }
    virtual void setMinCameraHeight3D(double height) { (void)height; }
    virtual void setCamera3D(const P3D& eye, const P3D& poi, const P3D& up) {
        (void)eye, (void)poi, (void)up;
    }
    virtual void resetCamera3D() {}
    virtual void setSingleLevelTextures3D(bool on) { (void)on; }
    virtual void loadWindowLayout() {}
    // Disables the printing and export groups with the tool tip.
    virtual void disableLookGroups(const QString& toolTip) { (void)toolTip; }
    virtual void connectProductSwitch() {}
    virtual void move2DCamera(double x, double y, double z) { (void)x, (void)y, (void)z; }
    virtual void slotVantaPulsor() {}
    virtual void slotPavorin2() {}
    virtual void loadProject(const QString& file) { (void)file; }
    virtual void importFile(const QString& file) { (void)file; }
};

// What one idle tick reaches.
class IdlePorts {
public:
    virtual ~IdlePorts();

    // Whether the 3D view's display exists; the 3D view's texture folder.
    virtual bool has3DDisplay() { return false; }
    virtual void setTextureFolder3D(const std::string& folder) { (void)folder; }
    // Loads the height model; false when its description cannot be read.
    virtual bool loadHeightModel(const std::string& basePath, const std::string& descriptor) {
        (void)basePath, (void)descriptor;
        return false;
    }
    virtual double heightAt(double x, double y) {
        (void)x, (void)y;
        return 0.0;
    }
    // The material registry and texture manager exist.
    virtual void ensureEngines() {}

    // 3D view: its mouse state (0: no button), whether the right button is
    // the one held, whether it still loads, redraw, indicator, the repeated
    // move event and keeping the camera above the ground.
    virtual int mouseState3D() { return 0; }
    virtual bool rightButton3D() { return false; }
    virtual bool needsRepaint3D() { return false; }
    virtual void updateView3D() {}
    virtual void updateDataLoadingLabel3D() {}
    virtual void postRepeatMove3D() {}
    virtual void keepCameraAboveGround3D() {}
    // Geo objects: the changed flags and the segment update.
    virtual bool geoChanged3D() { return false; }
    virtual void clearGeoChanged3D() {}
    virtual bool geoChanged2D() { return false; }
    virtual void clearGeoChanged2D() {}
    virtual bool updatePathSegments() { return false; }
    // 2D view and window.
    virtual bool hasMainWindow() { return false; }
    virtual void updateStatusText2D() {}
    virtual bool needsRepaint2D() { return false; }
    virtual bool featuresNeedRedraw() { return false; }
    virtual void processPaint2D() {}
    virtual void updateDataLoadingLabel2D() {}
    virtual void notifyRegionChanged2D() {}
    virtual void updateOverlayRegion2D() {}
    // Flight along a line, the object list and the OSM route list.
    virtual void stepFlight() {}
    virtual void selectObjectsOfSelectedItems() {}
    virtual void osmIdleUpdate() {}
};
