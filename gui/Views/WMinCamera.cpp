/*
 * Keeps a dialog's text fields and dials in step with one camera. updateFromCamera shows the
 * camera as map coordinates, height above ground, heading and tilt; applyToCamera goes the other
 * way and builds the camera from the text fields, not from the dials. A dial turn therefore passes
 * through the fields before it reaches the camera, and sigCameraChanged then reports the result.
 * CoordManager converts between the camera's local 3D position and the coordinates shown, while
 * ground heights come from the 3D view.
 */
#include "gui/Views/WMinCamera.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "app/Prompt.h"
#include "coords/CoordManager.h"
#include "geometry/core/NumberText.h"
#include "gui/Views/WGlidora.h"

namespace {

constexpr double kDegree = M_PI / 180.0;
// Short of the vertical, the view vector keeps a horizontal part from which the heading can be
// recovered.
constexpr double kTiltLimit = 89.0;

QString fixedText(double value, int decimals) {
    return QString::fromStdString(kex::num::fixed(value, decimals));
}

// The number at the start of a field (as atof reads it); false when there
// is none.
bool fieldNumber(const QLineEdit* edit, double& value) {
    const std::string text = edit->text().trimmed().toStdString();
    return kex::num::scanDouble(text, value) > 0 && std::isfinite(value);
}

double limitTilt(double tilt) { return std::clamp(tilt, -kTiltLimit, kTiltLimit); }

}  // namespace

WMinCamera::WMinCamera(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setupUi(this);
    connect(Slider_dir, &QDial::valueChanged, this, &WMinCamera::slotSliderChanged);
    connect(Slider_decl, &QDial::valueChanged, this, &WMinCamera::slotSliderChanged);
    connect(button_markPos, &QPushButton::pressed, this, &WMinCamera::slotMarkPosButton);
    // Return reaches the dialog's own key handling, never a default button.
    button_markPos->setAutoDefault(false);
}

WMinCamera::~WMinCamera() = default;

// Emits no signal, so a camera handed in from outside is not echoed back. Only the first one is
// kept as initialCamera_.
void WMinCamera::setCamera(const Camera& camera) {
    camera_ = camera;
    if (!initialCamera_) initialCamera_ = std::make_unique<Camera>(camera);
    updateFromCamera();
}

// Heading runs clockwise from +y in 0 up to but excluding 360, tilt is positive upwards: an offset
// of (1, 0, 0) gives 90 and 0. Coinciding points give 0 and 0.
void WMinCamera::directionToAngles(const P3D& eye, const P3D& poi, double& direction, double& tilt) {
    V3D v = poi - eye;
    const double length = v.length();
    if (length <= 0.0) {
        direction = 0.0;
        tilt = 0.0;
        return;
    }
    v = v * (1.0 / length);
    // Rounding can push v.z just past 1, where acos would return NaN.
    tilt = 90.0 - std::acos(std::clamp(v.z, -1.0, 1.0)) / kDegree;
    direction = std::atan2(v.x, v.y) / kDegree;
    if (direction < 0.0) direction += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360.
    if (direction == 360.0) direction = 0.0;
}

// Inverse of directionToAngles; the result has length 1.
V3D WMinCamera::anglesToDirection(double direction, double tilt) {
    const double d = direction * kDegree, t = tilt * kDegree;
    return V3D(std::sin(d) * std::cos(t), std::cos(d) * std::cos(t), std::sin(t));
}

// Without a view the ground counts as 0, so heights above ground become plain z values.
double WMinCamera::groundHeight(double x, double y) {
    const WGlidora* view = WGlidora::instance();
    if (!view) return 0.0;
    // The view takes local 2D map positions: shift the model position by the
    // difference of the two origins.
    const CoordManager* cm = CoordManager::instance();
    return view->map2DTo3D(P2D(x + cm->origin3D.x - cm->origin2D.x, y + cm->origin3D.y - cm->origin2D.y)).z;
}

void WMinCamera::setAngleTexts(double direction, double tilt) {
    LineEdit_dir->setText(fixedText(direction, 2));
    LineEdit_decl->setText(fixedText(tilt, 2));
}

void WMinCamera::updateFromCamera() {
    // Setting the dials fires slotSliderChanged, which would write rounded values back into the
    // camera while the fields are being filled.
    updating_ = true;
    const CoordManager* cm = CoordManager::instance();
    const P3D eye = camera_.EyePos;
    const double ground = groundHeight(eye.x, eye.y);
    const P2D geo = cm->convert3DToGeo(eye.x, eye.y);
    QString first, second;
    cm->formatCoordinates(geo.x, geo.y, first, second, false);
    LineEdit_ex->setText(first);
    LineEdit_ey->setText(second);
    const bool geographic = cm->displaySystem == csGEO;
    xan->setText(geographic ? tr("Länge:") : tr("Rechts:"));
    yan->setText(geographic ? tr("Breite:") : tr("Hoch:"));
    zan->setText(tr("Höhe:"));
    LineEdit_ez->setText(fixedText(float(eye.z - ground), 1));

    directionToAngles(eye, camera_.Poi, direction_, tilt_);
    view_ = anglesToDirection(direction_, tilt_);
    setAngleTexts(direction_, tilt_);
    // The heading dial is turned by half a circle and counts thousandths of a degree: heading 200
    // becomes 380, then 20, so 20000.
    float dial = float(direction_) + 180.0f;
    if (dial >= 360.0f) dial -= 360.0f;
    Slider_dir->setValue(int(1000.0f * dial));
    // Tilt runs against the dial: 0 is 270000, 30 is 240000.
    Slider_decl->setValue(int(1000.0f * (270.0f - float(tilt_))));
    updating_ = false;
}

void WMinCamera::applyToCamera() {
    const CoordManager* cm = CoordManager::instance();
    P3D eye = camera_.EyePos;
    // A position that cannot be read keeps the camera where it is, rather
    // than sending it to the origin of the coordinate system.
    double lon = 0.0, lat = 0.0;
    if (cm->parseCoordinates(LineEdit_ex->text(), LineEdit_ey->text(), lon, lat)) {
        const P2D p = cm->convertGeoTo3D(lon, lat);
        eye.x = p.x;
        eye.y = p.y;
    }
    double aboveGround = 0.0;
    if (!fieldNumber(LineEdit_ez, aboveGround))
        aboveGround = camera_.EyePos.z - groundHeight(camera_.EyePos.x, camera_.EyePos.y);
    // The height is taken above the ground at the new position, so a moved eye follows the
    // terrain.
    eye.z = groundHeight(eye.x, eye.y) + aboveGround;

    double direction = direction_, tilt = tilt_;
    fieldNumber(LineEdit_dir, direction);
    fieldNumber(LineEdit_decl, tilt);
    direction_ = direction;
    tilt_ = limitTilt(tilt);
    view_ = anglesToDirection(direction_, tilt_);
    camera_.setEyePOIUp(eye, eye + view_, camera_.up);
}

void WMinCamera::slotSliderChanged() {
    if (updating_) return;
    float direction = float(Slider_dir->value()) / 1000.0f + 180.0f;
    if (direction > 360.0f) direction -= 360.0f;
    const float tilt = float(limitTilt(270.0f - float(Slider_decl->value()) / 1000.0f));
    // The texts must be set first, because applyToCamera reads both angles back from them.
    setAngleTexts(direction, tilt);
    applyToCamera();
    emit sigCameraChanged(camera_);
}

void WMinCamera::slotControlChanged() {
    if (updating_) return;
    const P3D before = camera_.EyePos;
    applyToCamera();
    if (camera_.EyePos == before) return;
    updateFromCamera();
    emit sigCameraChanged(camera_);
}

void WMinCamera::slotRotDecl(int delta) {
    // One unit of delta is 0.005 degrees: 120 moves the dial by 600 and lowers the tilt by 0.6. A
    // step past the limit is dropped whole; an accepted one reaches the camera through the dial's
    // valueChanged.
    const int candidate = Slider_decl->value() + 5 * delta;
    const double tilt = 270.0 - candidate / 1000.0;
    if (tilt >= -kTiltLimit && tilt <= kTiltLimit) Slider_decl->setValue(candidate);
}

void WMinCamera::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // The keypad's Enter carries this modifier and should count like Return.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (enter && mods != Qt::ShiftModifier) {
        applyToCamera();
        // Rewrites the entries in normal form: a typed heading of 370 comes back as 10.00.
        updateFromCamera();
        emit sigCameraChanged(camera_);
    }
    // No key is passed on to QDialog, so Escape does not close the dialog here.
    e->accept();
}

void WMinCamera::slotMarkPosButton() {
    const QString name = QStringLiteral("( ") + LineEdit_ex->text() + QStringLiteral(" / ") +
                         LineEdit_ey->text() + QStringLiteral(" )");
    double lon = 0.0, lat = 0.0;
    if (!CoordManager::instance()->parseCoordinates(LineEdit_ex->text(), LineEdit_ey->text(), lon, lat)) {
        Prompt::warning(this, tr("Fehler"), tr("Die Position %1 ist ungültig.").arg(name));
        return;
    }
    GeoObjectManager* gom = GeoObjectManager::instance();
    auto* cmd = new CmdGomChanged(QCoreApplication::translate("Objektfenster", "Objekt erstellt"));
    // The state is captured before the object is added, and only once the position has parsed, so
    // a rejected position leaves no undo step.
    cmd->setBefore(gom->createMemento());
    pushUndoCommand(cmd);

    auto* point = new POI(1, 1);
    point->setGeoPosition(P2D(lon, lat));
    gom->addObjectNamed(point, name);
    point->setText(2, name);
    gom->sendSigObjectListChanged();
}
