#pragma once
// Win2D: the window of the 2D map. Its central widget is the one Viewer2D;
// it owns the 2D commands as actions, the status line with the cursor
// position, the height under the cursor, measured values and the
// data-loading indicators, the pictures of the map (clipboard, file,
// printing) and the reaction to product and data-set switches.

#include <QImage>
#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "LCGeoObj/LCGeoObject.h"
#include "app/startup/StartupPorts.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"
#include "gui/Views/FeatureInfo2D.h"
#include "gui/Views/LoadingLabels.h"
#include "gui/Views/Ui_GUI_2D.h"

class DrawableObject;
// Signals and slots carry lists of drawables, which are no QObjects.
#ifndef GLIDORA_DRAWABLE_OPAQUE_POINTER
#define GLIDORA_DRAWABLE_OPAQUE_POINTER
Q_DECLARE_OPAQUE_POINTER(DrawableObject*)
#endif
class LCGeoObject;
class Path;
class POI;
class QLabel;
class WinLinePOIConnect;
class QMimeData;
class Viewer2D;

class Win2D : public QMainWindow, public Ui_GUI_2D {
    Q_OBJECT
public:
    explicit Win2D(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~Win2D() override;

    Viewer2D* view() const { return view_; }
    // The record the idle tick's height look-up shares with the status line.
    HeightUnderCursor& heightUnderCursor() { return height_; }

    void setPointPickMode(bool on);
    void setSelectionActive(bool on) { selectionActive_ = on; }
    bool isSelectionActive() const { return selectionActive_; }
    void setOverlaysVisible(bool on);
    void hideStatusBar();
    void applyStatusBarOption();
    void updateStatusText();
    void updateDataLoadingLabel();
    QImage renderToImage();
    void updateToolActions();
    void setMainWindowHidden(bool hidden) { mainWindowHidden_ = hidden; }
    int tool() const { return tool_; }
    const QString& statusMessage() const { return statusMessage_; }
    QLabel* dataLoadingLabel() const { return labels_.loadingLabel(); }
    QLabel* missingDataLabel() const { return labels_.missingLabel(); }
    bool blinkFlag() const { return blink_; }
    const QString& saveFolder() const { return saveFolder_; }
    const QString& saveFileName() const { return saveFileName_; }
    // A drop at a window position: a text point for a text, a picture point
    // for one file that cannot be imported; false when nothing was taken.
    bool dropData(const QMimeData* data, const QPoint& pos);
    // The cursor position in map coordinates of the 2D model.
    void setCursorPosition(int x, int y);

    // Texts of the status line.
    static QString cursorText(const QString& first, const QString& second, bool heightKnown, int height);
    static QString areaText(double squareKilometres);
    static QString coordSystemShortName(int system);
    // At most the first 50 characters of a dropped text.
    static QString droppedText(const QString& text);

    // Graphics memory check of the pictures (tests force a failure).
    static void setForceRenderTargetFailure(bool on);
    // Replaces the OpenGL facts the picture commands are enabled by.
    static void setOpenGLFacts(std::function<bool()> loaderOk, std::function<double()> version);

signals:
    void visibilityChanged(bool);
    void sigPoiPositionChanged();
    void sig2DPointPicked(P2D);
    void sigGetSelectedDrawables2D(P2D, int);
    void sigWidgetHide();
    void sigActButtonPressed();
    // The view's global/local toggle, passed on.
    void sigSwitchGlobalProduct(bool);

public slots:
    void slotPreSwitchProduct();
    void slotSwitchProduct();
    void slot2D3D();
    void slot3D2D();
    void slotUpdate();
    void slotClose();
    void slotCopy();
    void slotPrint();
    void slotPrintLine();
    void slotSave();
    void slotPrinterSetup() {}
    void slotScaleBar(bool on);
    void slotShowGrid(bool on);
    void slotViewAll();
    void slotZoom(bool on);
    void slotZoomOut(bool on);
    void slotMove(bool on);
    void slotDistance(bool on);
    void slotArea(bool on);
    void slotSelect(bool on);
    void slotMapMouseEvent(int x, int y, int t);
    void slotGetSelectedDrawables2D(std::vector<DrawableObject*> drawables);
    void slotSelectDatabasis(int i);
    void slotPathActive(bool) {}
    void slotRoundTrip(bool) {}
    void slotApplyOptions();
    void slotWinProfile();
    void slotBlinkData();
    void slotObjectDeleted(LCGeoObject* object);
    void slotPhotolayer(bool on);
    void slotZoomOnSelection() {}
    void focusOn(P2D lu, P2D ro, bool exact);
    void focusOn(P2D lu, P2D ro) { focusOn(lu, ro, false); }
    void slotPathLogicUpdate();
    // The three point commands show the routing; the end command ends the
    // routing panel's editing (when the main window has the panel).
    void slotSetRoutingStart(bool);
    void slotSetRoutingEnd(bool);
    void slotAddRoutingPoint(bool);
    void slotEndRouting();
    // The short forms the main window calls: mouse mode 9 picks points (any
    // other mode ends picking), the selection, and whether the visibility
    // reports reach the main window.
    void setMouseMode(int mode) { setPointPickMode(mode == 9); }
    void setSelection(bool on) { setSelectionActive(on); }
    void setReportVisibility(bool on) { mainWindowHidden_ = !on; }

public:
    int mouseMode() const { return tool_; }
    bool reportsVisibility() const { return !mainWindowHidden_; }

    // Mouse tools
    // The measuring read-outs of the status line: the distance line's text
    // (below 1000 m in whole metres, else km with two decimals), the azimuth
    // in degrees clockwise from grid north for a direction (dx, dy), in
    // single precision with 360 wrapped to 0, and the whole message.
    static QString distanceText(double metres);
    static float azimuthDegrees(double dx, double dy);
    static QString distanceMessage(double metres, float azimuth, double heightDifference, const QString& from,
                                   const QString& to);
    int dragState() const { return dragState_; }
    int pressedFlag() const { return pressed_; }
    LCGeoObject* hoveredObject() const { return hovered_.get(); }
    std::vector<LCGeoObject*> candidates() const;
    const BBox2D& highlightBox() const { return highlightBox_; }
    // The line/point link dialog; null until first used.
    WinLinePOIConnect* linkDialog() const { return linkDialog_.get(); }

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void setTool(int tool, int mode);
    // Ctrl(+Shift)+Left/Right: the selected point of the one selected line
    // steps to its neighbour; extend keeps the marks (the range grows or
    // shrinks).
    void stepSelectedPoint(int step, bool extend);
    void applyDataSet(bool resetView);
    void applyMarkerImages();
    QPixmap stampedPicture();
    void createPointAt(const QPoint& windowPos, int type, const QString& text, const QString& picture);

    Viewer2D* view_ = nullptr;
    QString saveFolder_;
    QString saveFileName_ = QStringLiteral("Karte2D");
    int tool_ = -1;
    int dragState_ = 4;
    int pickDistance_ = 100;
    HeightUnderCursor height_;
    bool cursorKnown_ = false;  // the pointer has been over the map
    bool updatingTools_ = false;  // the tool actions' states are being set
    QString cursorText_, distanceStartText_, statusMessage_;
    LoadingLabels labels_{"Win2D"};
    // The status line is composed anew only when what it shows changed: the
    // idle tick asks for it many times a second.
    struct StatusLine {
        QString message;
        const void* product = nullptr;
        int system = -1, zone = -1;
        QString text;
    } statusLine_;
    bool blink_ = false;
    // The label and the state its palette was last given: a palette set anew
    // repaints the whole window, so it is set only when the state changes.
    QLabel* blinkLabel_ = nullptr;
    int blinkShown_ = -1;
    int dataSetCount_ = 0;
    int chosenDataSet_ = 0;
    bool interactive_ = true;
    bool mainWindowHidden_ = false;
    bool selectionActive_ = false;
    P2D rememberedGeo_;
    QTimer blinkTimer_;
    bool ctrlHeld_ = false;
    bool addToSelection_ = false;

    // Mouse tools (Win2DMouse.cpp)
    // On: the view's interaction mode and the tool (announced to the object
    // window when asked); off: back to selecting when it was this tool.
    void switchTool(bool on, int tool, int mode, bool announce);
    void pickObjectsAt(int x, int y);
    void deselectAll();
    void fanOutCandidates(int x, int y, bool open);
    void fadeCoveringPoints(bool dragging);
    void clearCoveringFade();
    bool clickLinePoint(Path* line, int x, int y);
    void rememberGrabOffset(int x, int y);
    void dragObject(int x, int y);
    void finishObjectDrag(int x, int y);
    void offerConnections(int x, int y, double height);
    bool offerJoinLines(int x, int y, Path* a, Path* b);
    bool offerLinkLineToPoint(int x, int y, const std::vector<POI*>& points, Path* line, double height);
    static int objectKind(const LCGeoObject* object);
    // The first move of a press turns the pressed flag from 1 to 2 and shows
    // the hand; false while nothing is pressed. The rectangle's second
    // corner (when given) follows the pointer.
    bool followPointer(int* rect);
    void dragZoomRect();
    void finishZoomIn();
    void finishZoomOut();
    void updateDistanceMeasure();
    void finishDistanceMeasure();
    void addAreaPoint();
    void dragSelectionRect();
    void finishSelectionRect();
    void selectObjectsInBox(const P2D& a, const P2D& b);
    void openObjectLink();
    void pressLeft(int x, int y);
    void hoverFeedback(int x, int y);
    // The route or POI tooltip of the map feature under (x, y), else the
    // label of a search mark; empty when none.
    QString featureTooltip(int x, int y);
    // The details of the POI icon under (x, y) (cached for the last one).
    bool poiInfoAt(int x, int y, PoiInfo2D& out);
    // Shift + right click: the information box of the POI under (x, y).
    void showFeatureBox(int x, int y);
    void handleDragState(int x, int y, int t);
    // The view's window position of the last mouse event.
    QPoint pointerPosition() const;
    void repaintView();

    int pressed_ = 0;
    int zoomRect_[4] = {0, 0, 0, 0};
    int selectionRect_[4] = {0, 0, 0, 0};
    double distanceStart_[2] = {0.0, 0.0};
    GeoObjectGuard hovered_;
    PoiDetailsCache poiCache_;
    int poiRequest_ = 0;
    int poiRequestFeature_ = 0;
    std::vector<GeoObjectGuard> candidates_;
    int previousSelectedPoint_ = -1;
    int pressX_ = -10000, pressY_ = -10000;
    bool pointDragArmed_ = false;
    double grabOffset_[3] = {0.0, 0.0, 0.0};
    P2D dragStart_;
    bool dragStartStored_ = false;
    bool ctrlOnly_ = false, shiftOnly_ = false, altOnly_ = false;
    bool fadeMarksNoted_ = false;
    BBox2D highlightBox_;
    std::unique_ptr<WinLinePOIConnect> linkDialog_;
};

// The offset that moves box `box` clear of the forbidden box (when given)
// and of every placed box, searched on rays from the box in steps of a fifth
// of its smaller side (at least one map unit) at angles 0, 0.2, 0.4 ... rad;
// with a positive minimum distance no corner and not the centre may come
// closer to `centre` than it. The shortest ray wins, the first on a tie. Each
// ray gives up after a fixed number of steps, so the search always ends.
P2D findFreeOffset(const P2D& centre, const BBox2D* forbidden, const std::vector<BBox2D>& placed,
                   const BBox2D& box, double minimumDistance);
// The order in which overlapping objects are spread: lines first, then
// points by the larger side of their sign's box, the smaller first.
bool compareFanOutOrder(const LCGeoObject* a, const LCGeoObject* b);
// A tooltip at a window position of the view; it hides as soon as the mouse
// leaves the square of +-1 pixel around that position. An empty text hides it.
void showMapToolTip(QWidget* view, const QPoint& position, const QString& text);
