#pragma once
// Viewer2D: the one 2D map view. It draws the current 2D data set's map as a
// tiled texture pyramid through the terrain quadtree (queue 10) with the
// background (0), search marks (12), region boundaries (13), the marker
// overlay, rubber band and attribution label (120) and the drawings of the
// 2D mouse tools, navigates with mouse, wheel and keys (Wid2D), and reports
// the map region it shows. It works in local map coordinates: map
// coordinates minus the 2D origin of CoordManager.
//
// A map load only records the wish (setMapFile); the next frame, with the GL
// context current, performs it. Repaints come on request, mostly from the
// idle tick, which polls needsRepaint().

#include <QCursor>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LCGeoObj/Path.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/BBox3D.h"
#include "gui/Views/Wid2D.h"
#include "terrain/core/Handle.h"
#include "terrain/lod/Quad.h"

class BackgroundGouraud;
class GadgetDrawable;
class OverviewMap;
class Photo;
class PhotoDrawable;
class WinImageviewer;
class Product;
class ToggleButtonGadget;
class MapTileBoundsDrawable;
class Overlay2DDraw;
class QTimer;
class QuadTreeMediator;
class RedrawDispOpenGLMediator;
class Rubberband;
class Simple2D;
class Simple2DDraw;

class Viewer2D : public Wid2D {
    Q_OBJECT
public:
    // modelBox: (COORD_LU_X, COORD_LU_Y, MIN_DIST) to (COORD_RO_X, COORD_RO_Y,
    // MAX_DIST) of the current 2D data set.
    Viewer2D(QWidget* parent, const char* name, const BBox3D& modelBox);
    ~Viewer2D() override;

    // The process-wide view; null while there is none.
    static Viewer2D* instance();
    // (COORD_LU_X, COORD_LU_Y, MIN_DIST) to (COORD_RO_X, COORD_RO_Y, MAX_DIST)
    // of the product's current 2D values.
    static BBox3D modelBoxOf(const Product& product);

    // ---- map and data set
    // False for a null name; otherwise the next frame loads the map (the
    // four corners are not used). The first call creates the marker overlay
    // and the rubber band.
    bool setMapFile(const char* name, double x1, double y1, double x2, double y2, bool resetView);
    void releaseMapMaterial();
    void setModelBox(const BBox3D& box);
    void invalidateMapFile();
    void resetQuadTree(bool makeCurrentFirst);
    // A flag the windows set around printing, searching and product
    // switches and every press sets; kept for the tile drawing.
    void setQuadTreeFlag(int flag);
    int quadTreeFlag() const { return quadTreeFlag_; }
    void setTextureOptions(int bilinear, bool mipmapping, bool trilinear, int scaleBar, int grid);
    void showAttribution();
    void setAttributionVisible(bool on);
    bool attributionVisible() const { return attributionShown_; }
    void hideAttribution();
    // Places the attribution clear of the grid's labels.
    void placeAttribution();
    void setBackgroundLoading(bool on);
    void setMetersPerPixel(double mpp) { metersPerPixel_ = mpp; }
    double metersPerPixel() const { return metersPerPixel_; }

    // ---- camera and region
    P3D getCameraPosition() const;
    void setCameraPosition(const P3D& eye);
    void zoomToRegion(double x1, double y1, double x2, double y2, bool exact);
    void zoomToWindowRect(int x1, int y1, int x2, int y2);
    void zoomToWindowRect(const QRect& rect);
    void panBy(int dx, int dy);
    void zoomByPixels(int dy);
    void pixelToWorld(int x, int y, float* wx, float* wy) const;
    void getViewRegion(BBox2D* out, bool local) const;
    void notifyRegionChanged();
    // The visible area (geographic) to the photo layer, and its idle step.
    void updateOverlayRegion();
    // The navigation's home: the whole model box in view.
    void home();
    // Camera height to the lower (false) or upper (true) zoom limit.
    void setExtremeHeight(bool top);

    // ---- repaint
    // The idle tick's poll: true once after a one-shot request (a reset tree,
    // a moved attribution), and while tiles load or objects or the display
    // ask for a frame. repaintPending() answers the same without taking the
    // one-shot request (for read-outs such as the status line's loading label).
    bool needsRepaint();
    bool repaintPending() const;

    // ---- tool drawings (window pixels, except the area polygon)
    void setRectVisible(bool on) { rectShown_ = on; }
    void setRect(int x1, int y1, int x2, int y2);
    void setDashedRectVisible(bool on) { dashedShown_ = on; }
    void setDashedRect(int x1, int y1, int x2, int y2);
    void setDistanceLineVisible(bool on) { distanceShown_ = on; }
    void setDistanceLine(double x1, double y1, double x2, double y2);
    void setAreaPathVisible(bool on);
    void addAreaPoint(double x, double y);
    Path& areaPath() { return areaPath_; }

    // ---- markers
    void setGpsMarkerImage(const char* file);
    void setCameraMarkerImage(const char* file);
    void showGpsPosition(bool on);
    void setGpsPosition(double x, double y, bool repaint);
    // A GPS fix on the map: the position marker moved there (moveMarker)
    // and the map centred on it (centre, the eye on whole map units as
    // slotCameraPosition puts it), drawn in one frame, and only when the
    // marker or the map moved: a receiver reporting the same fix again
    // draws nothing. The frame reads the map textures and feature cells the
    // new place needs before it draws, so that no frame follows it while
    // nothing changes. True when a frame was drawn.
    bool showGpsFix(double x, double y, bool moveMarker, bool centre);

    // ---- overlays together
    void setOverlaysVisible(bool on) override;
    void applyOverlayVisibility(bool on);

    // ---- photo layer
    // Creates the layer on the first call (frame picture "locr.tif", texture
    // cache and client name of the product, in the default queue); every call
    // sets its distances, cache folder and, with a map and both sizes at
    // least 0, the request grid over the map's extent.
    void createPhotoLayer(const QString& cacheFolder, double loadDistance, double iconDistance,
                          int requestCacheSizeX, int requestCacheSizeY);
    void setPhotoLayerActive(bool on);
    // Empties the layer's thumbnail cache (or the settings' cache folder
    // without a layer).
    void clearPhotoCache();
    PhotoDrawable* photoLayer() const { return photoLayer_; }
    WinImageviewer* imageViewer() const { return imageViewer_; }

    // ---- gadgets
    // The product's overview map in its own queue (121); none when the
    // product has no overview configuration.
    void createOverviewMap();
    void deleteOverviewMap();
    OverviewMap* overviewMap() const { return overview_; }
    // The global/local toggle (only with a global map product).
    void setGlobeButtonState(bool on);
    ToggleButtonGadget* globeButton() const { return globe_; }

    // ---- state the windows and the tests read
    QuadTreeMediator* quadTreeMediator() const { return mediator_; }
    Overlay2DDraw* markerOverlay() const { return markers_; }
    Rubberband* rubberband() const { return rubberband_; }
    Simple2DDraw* attributionLabel() const { return attribution_; }
    const std::string& mapFileName() const { return mapFile_; }
    bool mouseButtonHeld() const { return buttonHeld_; }
    bool isPaintingEnabled() const { return paintingEnabled_; }
    const QCursor& zoomCursor() const { return zoomCursor_; }
    int lastPointerX() const { return pointerX_; }
    int lastPointerY() const { return pointerY_; }
    // Button and keyboard modifiers of the last press.
    Qt::KeyboardModifiers lastPressModifiers() const {
        return Qt::KeyboardModifiers(pressButtons_ & int(Qt::KeyboardModifierMask));
    }

    // The attribution's picture: white with the glyph coverage as alpha.
    static QImage renderTextTexture(const QString& text, const QFont& font);

public slots:
    void slotCanEmitSignals(bool on) { canEmit_ = on; }
    void slotCameraPosition(int x, int y);
    void slotRenderThreadActive(bool on);
    void slotIgnoreUpdate(int value) { ignoreUpdate_ = value; }
    void slotGlobeButtonStateChanged(bool state);
    void slotProcessPaintGL();
    // Opens the image viewer on a photo of the layer.
    void slotShowPhoto(const Photo* photo);
    // Places (longitude, latitude) whose photos changed at the photo service.
    void slotUpdatePhotolayerRequestCache(std::vector<P2D> positions);

signals:
    void sigFlyToCoordiantes(int, int);
    void sigMapMouseEvent(int, int, int);
    void sigMapResizeEvent();
    void sigClippingArea(BBox2D);
    void sigFullscreenMode(bool);
    void sigSwitchGlobalProduct(bool);

protected:
    void paintGL() override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool loadMap(const std::string& name, bool resetView);
    void reportMouseEvent(int x, int y, int code);
    void zoomCounterStep();
    void drawToolOverlays();
    // Three navigation steps from the last pointer position with `code`.
    void dragBy(int code, int dx, int dy);
    void deleteQuadTree();

    bool rectShown_ = false, dashedShown_ = false, distanceShown_ = false, areaShown_ = false;
    bool buttonHeld_ = false;
    int rect_[4] = {0, 0, -1, -1};
    int dashedRect_[4] = {0, 0, -1, -1};
    double distanceLine_[4] = {0, 0, 0, 0};
    bool canEmit_ = false;
    int ignoreUpdate_ = 0;
    QTimer* redrawTimer_ = nullptr;
    QuadTreeMediator* mediator_ = nullptr;
    RedrawDispOpenGLMediator* redraw_ = nullptr;
    std::uint32_t material_ = 0;
    std::string mapFile_;
    FileHandle mapHandle_;
    bool trilinear_ = true, mipmapping_ = true;
    QCursor zoomCursor_;
    int zoomRepaintCounter_ = 0;
    Path areaPath_;
    Overlay2DDraw* markers_ = nullptr;
    bool reloadRequested_ = false;
    bool loadPending_ = false;
    std::string pendingName_;
    bool pendingReset_ = false;
    Simple2DDraw* attribution_ = nullptr;
    Simple2D* attributionSprite_ = nullptr;
    bool attributionShown_ = false;
    Rubberband* rubberband_ = nullptr;
    MapTileBoundsDrawable* bounds_ = nullptr;
    BackgroundGouraud* background_ = nullptr;
    bool repaintOnce_ = false;
    // The attribution's centre from the bottom left corner without a grid.
    static constexpr double kAttributionX = 105.0, kAttributionY = 10.0;
    int pressButtons_ = 0;
    int pointerX_ = 0, pointerY_ = 0;
    double metersPerPixel_ = 0.0;
    BBox3D modelBox_;
    int quadTreeFlag_ = 0;
    OverviewMap* overview_ = nullptr;
    GadgetDrawable* overviewDrawable_ = nullptr;
    ToggleButtonGadget* globe_ = nullptr;
    GadgetDrawable* globeDrawable_ = nullptr;
    PhotoDrawable* photoLayer_ = nullptr;
    WinImageviewer* imageViewer_ = nullptr;
};

extern Viewer2D* g_viewer2D;
