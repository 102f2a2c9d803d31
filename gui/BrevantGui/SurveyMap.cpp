/*
 * Draws a sheet's picture with the 3D camera's marker on top and turns clicks and drags into map
 * points for the 2D view. setSheet has to come first, because the marker and the mouse both need
 * the sheet's box to convert. A camera change stores the camera and the marker pixel and asks for
 * a repaint; paintEvent works from these stored values.
 */
#include "gui/BrevantGui/SurveyMap.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "coords/CoordManager.h"
#include "gui/Views/Viewer2D.h"
#include "gui/Views/WGlidora.h"

namespace {
// Half the side of the square the field-of-view wedges are drawn in.
constexpr double kWedgeRadius = 20.0;
}  // namespace

SurveyMap::SurveyMap(QWidget* parent, const char* name, Qt::WindowFlags flags) : QLabel(parent, flags) {
    if (name) setObjectName(QLatin1String(name));
    // Label pixels are picture pixels.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Connected only when the 2D view already exists; one created later is not picked up.
    if (Viewer2D* view = Viewer2D::instance()) {
        connect(this, &SurveyMap::sigFlyToCoordiantes, view, &Viewer2D::slotCameraPosition);
        connect(view, &Viewer2D::sigMapMouseEvent, this, &SurveyMap::slotSetPosition);
        connect(view, &Viewer2D::sigClippingArea, this, &SurveyMap::slotClippingArea);
    }
}

void SurveyMap::setSheet(const MapSheet& sheet) {
    // WinMap hands over its sheets on each paint, so the picture is set only when its key differs;
    // setting it again would request another repaint.
    const bool samePicture = sheet.pixmap.cacheKey() == sheet_.pixmap.cacheKey();
    sheet_ = sheet;
    if (!samePicture) setPixmap(sheet_.pixmap);
    markerShown_ = true;
    // Runs after sheet_ and markerShown_ are set, because slotCameraChanged places the marker with
    // both.
    if (firstSheet_) {
        firstSheet_ = false;
        if (WGlidora* view = WGlidora::instance(); view && view->currentCamera())
            slotCameraChanged(*view->currentCamera());
    }
}

void SurveyMap::slotSetPosition(int, int, int) {}

void SurveyMap::slotClippingArea(BBox2D region) {
    if (!regionShown_ || (region.min == lastRegion_.min && region.max == lastRegion_.max)) return;
    lastRegion_ = region;
    const QPointF a = sheet_.mapToPixel(region.min.x, region.max.y);
    const QPointF b = sheet_.mapToPixel(region.max.x, region.min.y);
    viewRect_ = QRectF(a, b).normalized();
    update();
}

void SurveyMap::slotCameraChanged(Camera camera) {
    camera_ = camera;
    const CoordManager* cm = CoordManager::instance();
    const P2D geo = cm->convert3DToGeo(camera.EyePos.x, camera.EyePos.y);
    const P2D local = cm->convertGeoTo2D(geo.x, geo.y, true);
    if (markerShown_) markerPixel_ = sheet_.mapToPixel(local.x, local.y);
    update();
}

void SurveyMap::flyTo(const QPoint& pixel) {
    if (!sheet_.isValid()) return;
    clickPixel_ = pixel;
    const QPoint p = sheet_.pixelToMap(pixel.x(), pixel.y());
    emit sigFlyToCoordiantes(p.x(), p.y());
}

void SurveyMap::mousePressEvent(QMouseEvent* e) {
    buttonHeld_ = true;
    if (Viewer2D* view = Viewer2D::instance()) view->setQuadTreeFlag(1);
    flyTo(e->position().toPoint());
    update();
}

void SurveyMap::mouseMoveEvent(QMouseEvent* e) {
    if (!buttonHeld_) return;
    flyTo(e->position().toPoint());
    update();
}

void SurveyMap::mouseReleaseEvent(QMouseEvent*) { buttonHeld_ = false; }

void SurveyMap::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!viewRect_.isNull()) {
        p.setPen(QPen(Qt::red, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(viewRect_.adjusted(-1, -1, 1, 1));
    }
    if (!markerShown_ || !sheet_.isValid()) return;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(markerPixel_, 3.0, 3.0);
    const V3D d = camera_.Poi - camera_.EyePos;
    // Looking straight up or down there is no heading, so only the dot is drawn.
    if (d.x == 0.0 && d.y == 0.0) return;
    // Clockwise from the map's y axis: atan2(x, y) gives 90 for a view along positive x.
    double heading = std::atan2(d.x, d.y) * 180.0 / M_PI;
    if (heading < 0.0) heading += 360.0;
    const int fov = int(camera_.fovX);
    // Qt counts pie angles counter-clockwise from three o'clock, in sixteenths of a degree.
    // Heading 90 with fovX 60 gives 90 - 90 - 30 = -30, so 330; the two 6-degree wedges start at
    // 330 and 384 and mark the edges of the field of view.
    int start = int(90.0 - heading - camera_.fovX / 2.0) % 360;
    if (start < 0) start += 360;
    const QRectF square(markerPixel_.x() - kWedgeRadius, markerPixel_.y() - kWedgeRadius, 2 * kWedgeRadius,
                        2 * kWedgeRadius);
    p.setBrush(QColor(254, 96, 2));
    p.drawPie(square, start * 16, 6 * 16);
    p.drawPie(square, (start + fov - 6) * 16, 6 * 16);
}
