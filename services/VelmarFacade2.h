#pragma once
// The bridge to the training software's library "Pavorin2.so": found through
// the machine key of the installation, loaded by absolute path from a folder
// that only root or the user can write, checked for its version before
// anything else of it is called. The training mode hides the main window and
// hands control to the library, which borrows the map views, moves rider
// markers, lays overlays over the 3D view and asks for products, lines and
// points; its close restores the program's state. One process-wide object;
// GUI thread only. The windows reach it through a VelmarHost that the main
// window gives it.
//
//   VelmarFacade2* bridge = VelmarFacade2::instance();
//   bridge->setHost(&host);
//   bridge->loadLibrary(product->isDemo() ? 3 : 1);
//   if (!bridge->isInstalled()) trainingAction->setVisible(false);

#include <QLibrary>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <string>
#include <vector>

#include "LCGeoObj/LCGUID.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"
#include "services/PavorinApi.h"
#include "services/TrainingOverlays.h"

class Camera;
class DispManager;
class LCGeoObject;
class Path;
class POI;

// What the bridge needs of the windows (the main window implements it).
class VelmarHost {
public:
    virtual ~VelmarHost() = default;
    // Handed to the library as they are.
    virtual void* applicationHandle() = 0;
    virtual void* window2DHandle() = 0;
    virtual void* window3DHandle() = 0;
    virtual void setMainWindowVisible(bool on) = 0;
    // The 2D view back into the main window, its status bar as the settings
    // say, its overlays on.
    virtual void return2DView() = 0;
    virtual void return3DView() = 0;
    // Both views without status bars and overlays.
    virtual void hideViewDecorations() = 0;
    virtual void update2D() = 0;
    virtual void update3D() = 0;
    virtual void zoom2DTo(const BBox2D& box) = 0;
    virtual void set3DCamera(const Camera& camera) = 0;
    virtual P3D map2DTo3D(const P2D& point) = 0;
    // The 3D display; null when there is none.
    virtual DispManager* display3D() = 0;
    virtual void set3DPainting(bool on) = 0;
    // The program's own translation (null when it has none).
    virtual QTranslator* programTranslator() = 0;
};

struct RiderMarker {
    POI* marker2D = nullptr;
    POI* marker3D = nullptr;
    POI* label3D = nullptr;
    ~RiderMarker();
};

class VelmarFacade2 : public QObject {
    Q_OBJECT
public:
    static constexpr int kVersion = PV_API_VERSION;
    static constexpr int kRiders = 99;
    static constexpr int kSpriteQueue = 120;
    // Caps of the product area files and the settings file.
    static constexpr qint64 kMaxBorderBytes = qint64(1) << 20;
    static constexpr int kMaxBorderVertices = 100000;
    static constexpr qint64 kMaxSettingsBytes = qint64(64) << 10;

    static VelmarFacade2* instance();

    void setHost(VelmarHost* host) { host_ = host; }
    VelmarHost* host() const { return host_; }
    // Finds the installation and loads the library (mode 3 for the demo
    // edition, else 1).
    void loadLibrary(int mode);
    bool isInstalled() const { return installed_; }
    bool isIncompatible() const { return incompatible_; }
    bool isActive() const { return active_; }
    // The library's PV_Execute; false when not installed, incompatible or
    // already running.
    bool start();

    // Registry keys of the installation by mode.
    static QString registryKey(int mode);
    // Whether a library file may be loaded: an absolute path, file and
    // folder owned by root or this user and writable by nobody else.
    static bool isSafeLibraryPath(const QString& path);
    // The language key of a "velmar_2.xml" settings file ("de" when the file
    // is missing, too large or unreadable).
    static QString readLanguageKey(const QString& file);
    static QString readLanguageKey(const QByteArray& document);
    // The vertices (longitude, latitude) of a product's area file; empty
    // when it is missing, too large or holds too many vertices.
    static std::vector<P2D> readBorder(const QString& file);
    static std::vector<P2D> readBorder(const QByteArray& content);
    // Even-odd rule over the edges between consecutive vertices.
    static bool insideBorder(const std::vector<P2D>& border, double lon, double lat);

    const QString& installFolder() const { return installFolder_; }
    const QString& dataFolder() const { return dataFolder_; }
    const std::vector<std::unique_ptr<RiderMarker>>& riders() const { return riders_; }
    TrainingOverlays& overlays() { return overlays_; }
    Path* shownLine() const { return shownLine_; }
    bool shownLineIsProjectLine() const { return shownIsProject_; }
    int courseHeaderCount() const { return int(headers_.size()); }

    // ---- the callbacks' work
    void close();
    const PV_Course* getPath(const char* idText, int32_t* product);
    void showPath(const PV_Course* course);
    void setPosition(double lon, double lat, int rider);
    int hideAllPositions();
    void setPositionName(const char* name, int rider);
    int setPositionSize(double scale, double distance);
    void positionImages(int rider, const char* file2D, const char* file3D);
    std::vector<int> possibleProducts(const PV_Course* course) const;
    // The indexes of the folders whose "border_poly" area holds every point
    // of the course.
    static std::vector<int> possibleProducts(const PV_Course* course, const QStringList& installFolders);
    int pointRecords(const PV_PointRecord** points);
    void selectProduct(int index);
    void set3DPosition(double ex, double ey, double ez, double x, double y, double z);
    static int languageId();
    void layoutOverlays();
    // Keeps a returned text alive until the next call of that callback.
    const char* keep(int slot, const QString& text);

private:
    VelmarFacade2();
    bool findInstallation();
    void registerCallbacks();
    void createRiders();
    void deleteRiders();
    void installLibraryTranslation();
    void removeLibraryTranslation();
    Path* temporaryLine(const PV_Course& course);

    VelmarHost* host_ = nullptr;
    bool installed_ = false;
    bool incompatible_ = false;
    int mode_ = 1;
    bool active_ = false;
    std::unique_ptr<QTranslator> translator_;
    QString installFolder_;
    QString dataFolder_;
    // Course headers with the texts they point at.
    std::vector<PV_CourseHeader> headers_;
    std::vector<std::string> headerTexts_;
    std::vector<PV_PointRecord> points_;
    std::vector<std::string> pointTexts_;
    std::vector<std::pair<LCGUID, bool>> visibilityBefore_;
    Path* shownLine_ = nullptr;
    bool shownIsProject_ = false;
    TrainingOverlays overlays_;
    std::vector<std::unique_ptr<RiderMarker>> riders_;
    // The course of the last get-path request.
    PV_Course course_{};
    std::vector<PV_CoursePoint> coursePoints_;
    std::vector<std::string> courseTexts_;
    std::vector<std::string> returned_;
    PV_InitCoordManagerFn initCoordManager_ = nullptr;
    PV_SetCourseHeadersFn setCourseHeaders_ = nullptr;
    PV_ExecuteFn execute_ = nullptr;
    QLibrary library_;
};
