#pragma once
// Win3D: the window around the 3D terrain view. It creates and builds the
// view, owns the actions for the view's pictures (clipboard, file, printing)
// and for the camera moves (start view, top view, horizontal view, turns,
// arrow keys), the context menu, the fog switch, the status line with the
// camera position and the data-loading labels, and it rebuilds the view when
// the product or the 3D data set changes.

#include <QImage>
#include <QMainWindow>
#include <QString>

#include <functional>

#include "geometry/core/Points.h"
#include "gui/Views/LoadingLabels.h"
#include "render/Camera.h"
#include "ui_GUI_3D.h"

class DispOpenGL;
class DrawableObject;
class QLabel;
class QMenu;
class WGlidora;

class Win3D : public QMainWindow, public Ui::GUI_3D {
    Q_OBJECT
public:
    // sceneFile and dataFolder are used only when the product has no current
    // 3D data set.
    Win3D(const QString& sceneFile, const QString& dataFolder, QWidget* parent = nullptr,
          const char* name = nullptr, Qt::WindowFlags flags = {});
    ~Win3D() override;

    WGlidora* view() const { return view_; }

    // Keys and the context menu work only while interaction is on; the view's
    // gadgets and mouse follow it.
    void setOverlaysVisible(bool on);
    void hideStatusBar();
    void showStatusBar();
    void setPickMode(bool on);
    // The loading and missing-data labels and the status text.
    void updateDataLoadingLabel();
    // The view's picture as drawn now, gadgets left out; a null image (after a
    // warning) when the offscreen target cannot be had.
    QImage captureView();
    // The 2D map position (local) under the 3D camera's eye.
    P2D cameraPosition2D() const;

    // Set by the main window while it is hidden: the window does not report
    // its visibility then.
    void setReportVisibility(bool on) { reportVisibility_ = on; }
    bool reportsVisibility() const { return reportVisibility_; }

    const QString& statusText() const { return statusText_; }
    const QString& pictureFolder() const { return pictureFolder_; }
    const QString& pictureName() const { return pictureName_; }
    int currentDataSet() const { return dataSet_; }
    QMenu* contextMenu() const { return popup_; }
    QLabel* dataLoadingLabel() const { return labels_.loadingLabel(); }
    QLabel* missingDataLabel() const { return labels_.missingLabel(); }

    // The couplings of the two views through the published views: the 3D
    // camera moves over the 2D view's position (its height cut to a whole
    // number, its direction kept); the 2D view shows the square around the
    // 3D camera's position.
    static void show2DPositionIn3D();
    static void show3DPositionIn2D();

    // The height the status line reads for an eye height: whole part of
    // z x 100 / (scaleZ + 0.001).
    static int heightReading(double eyeHeight, int scaleZ);
    // One arrow-key move: the drag (x, y, buttons) and the Shift, Alt and
    // Control flags; false for a key that is no camera move.
    struct KeyMove {
        P3D drag;
        int shift = 0, alt = 0, ctrl = 0;
    };
    static bool keyMove(int key, Qt::KeyboardModifiers modifiers, KeyMove* move);

    // Forces the offscreen target of the pictures to fail (tests).
    static void setForceRenderTargetFailure(bool on);

signals:
    void visibilityChanged(bool);
    void sigElevationChanged();

public slots:
    void slotPreSwitchProduct();
    void slotSwitchProduct();
    void slot2D3D();
    void slotUpdate();
    void slot3D2D();
    void slotBirdView();
    void slotClose();
    void slotCopy();
    void slotSave();
    void slotPrint();
    void slotPrinterSetup() {}
    void slotFog(bool on);
    void slotGreen();
    void slotMap();
    void slotLeft();
    void slotRight();
    void slotStraight();
    void slotViewAll();
    void slotAktPosition(Camera camera);
    void slotSelectDatabasis(int index);
    void slotCamWin(bool on);
    void slotLight(bool on);
    void slotPathActive(bool on);
    void slotApplyOptions();
    void slotOpenPopupMenu();
    void slotMoveCam(P3D v, int shift, int alt, int ctrl);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void turn(bool left);
    static void setStartView(Camera& cam);
    void rebuildView();
    void applyFeatureLayer();
    void refreshGeoObjects(bool lines);
    QPixmap stampedPicture();

    WGlidora* view_ = nullptr;
    DispOpenGL* display_ = nullptr;
    bool interactive_ = true;
    bool reportVisibility_ = true;
    QString pictureFolder_;
    QString pictureName_ = QStringLiteral("Karte3D");
    int dataSet_ = 0;
    QMenu* popup_ = nullptr;
    QString statusText_;
    LoadingLabels labels_{"Win3D"};
    // The camera kept across a product change.
    double savedLon_ = 0, savedLat_ = 0, savedHeight_ = 0;
    V3D savedView_;
};
