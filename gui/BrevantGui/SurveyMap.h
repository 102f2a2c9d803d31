#pragma once
// SurveyMap: one picture of the overview window (a map sheet's picture) with
// the 3D camera's position and field of view and, when shown, the part the
// 2D view shows. A click or drag on the picture moves the 2D view to that
// map point.

#include <QLabel>

#include "geometry/core/BBox2D.h"
#include "gui/BrevantGui/MapSheet.h"
#include "render/Camera.h"

class SurveyMap : public QLabel {
    Q_OBJECT
public:
    explicit SurveyMap(QWidget* parent = nullptr, const char* name = nullptr, Qt::WindowFlags flags = {});

    // Takes the sheet and shows its picture; the first sheet also takes the
    // 3D view's current camera.
    void setSheet(const MapSheet& sheet);
    const MapSheet& sheet() const { return sheet_; }
    bool markerShown() const { return markerShown_; }
    QPointF markerPixel() const { return markerPixel_; }
    QRectF viewRect() const { return viewRect_; }

signals:
    void sigShowDetailPic(double x, double y, int level);
    void sigFlyToCoordiantes(int x, int y);

public slots:
    void slotSetPosition(int x, int y, int code);
    void slotClippingArea(BBox2D region);
    void slotCameraChanged(Camera camera);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void flyTo(const QPoint& pixel);

    MapSheet sheet_;
    QPoint clickPixel_;
    bool buttonHeld_ = false;
    QRectF viewRect_;
    BBox2D lastRegion_;
    Camera camera_;
    QPointF markerPixel_;
    bool markerShown_ = false;
    bool regionShown_ = false;
    bool firstSheet_ = true;
};
