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

#include "app/startup/StartupPorts.h"
#include "geometry/core/Points.h"
#include "gui/TiravelGUI/LoadingLabels.h"
#include "gui/TiravelGUI/Ui_GUI_2D.h"

class DrawableObject;
// Signals and slots carry lists of drawables, which are no QObjects.
#ifndef GLIDORA_DRAWABLE_OPAQUE_POINTER
#define GLIDORA_DRAWABLE_OPAQUE_POINTER
Q_DECLARE_OPAQUE_POINTER(DrawableObject*)
#endif
class LCGeoObject;
class QLabel;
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
    void slotGetSelectedDrawables2D(std::vector<DrawableObject*>) {}
    void slotSelectDatabasis(int i);
    void slotPathActive(bool) {}
    void slotRoundTrip(bool) {}
    void slotApplyOptions();
    void slotWinProfile() {}
    void slotBlinkData();
    void slotObjectDeleted(LCGeoObject*) {}
    void slotPhotolayer(bool) {}
    void slotZoomOnSelection() {}
    void focusOn(P2D lu, P2D ro, bool exact);
    void focusOn(P2D lu, P2D ro) { focusOn(lu, ro, false); }
    void slotPathLogicUpdate();
    void slotSetRoutingStart(bool) {}
    void slotSetRoutingEnd(bool) {}
    void slotAddRoutingPoint(bool) {}
    void slotEndRouting() {}
    // Compatibility with the main window's former stand-in.
    void setMouseMode(int mode) { setPointPickMode(mode == 9); }
    void setSelection(bool on) { setSelectionActive(on); }
    void setReportVisibility(bool on) { mainWindowHidden_ = !on; }

public:
    int mouseMode() const { return tool_; }
    bool reportsVisibility() const { return !mainWindowHidden_; }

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
    QString cursorText_, distanceStartText_, statusMessage_;
    LoadingLabels labels_{"Win2D"};
    bool blink_ = false;
    int dataSetCount_ = 0;
    int chosenDataSet_ = 0;
    bool interactive_ = true;
    bool mainWindowHidden_ = false;
    bool selectionActive_ = false;
    P2D rememberedGeo_;
    QTimer blinkTimer_;
    bool ctrlHeld_ = false;
    bool addToSelection_ = false;
};
