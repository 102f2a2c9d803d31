/*
 * Turns the view's mouse events into changed cameras and draws the control they act on.
 * eventFilter maps the pointer, asks updateState whether the control has it, picks a part with
 * partAt on a press and calls runPart while that part stays held. runPart and snap emit a changed
 * copy of the display's camera, and the next updateState reads heading and pitch back from the
 * display. draw and eventFilter both call updateState, so frames as well as presses and moves
 * advance the folding by a step.
 */
#include "render/gadgets/CameraGadget.h"

#include <GL/gl.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/DispManager.h"
#include "render/gadgets/TextureLocking.h"

namespace {

constexpr double kPi = 3.141592653589793;
// 89 degrees: the steepest pitch the tilt part sets.
constexpr double kPitchLimit = 0.9888888888888889 * kPi / 2.0;

// Set only while the pending mouse moves of the view are delivered at once.
bool repostGuard = false;

// A zero vector comes back as zero instead of being divided by its length; unit3 does the same.
V2D unit2(double x, double y) {
    const double l = std::hypot(x, y);
    return l > 0.0 ? V2D(x / l, y / l) : V2D(0.0, 0.0);
}

V3D unit3(const V3D& v) {
    const double l = v.length();
    return l > 0.0 ? v * (1.0 / l) : V3D(0.0, 0.0, 0.0);
}

// Positive angles turn counterclockwise seen from above: (0, 1) turned by 90 degrees gives (-1,
// 0). z is kept, so the pitch does not change.
V3D turnZ(const V3D& d, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return V3D(d.x * c - d.y * s, d.x * s + d.y * c, d.z);
}

// The pitch angle of the pointer's direction on the outer ring, limited to
// +-89 degrees.
double ringAngle(double u, double v) {
    // Only the height of the direction counts: the top gives -89 degrees, the level +-u axis 0,
    // the bottom +89. For (-0.3, 0.3) n.y is 0.707, acos gives 45 degrees and the result is -45.
    // Left and right are not told apart here; runPart checks the sign of u. The limit keeps the
    // tangent taken in the Tilt part finite.
    const V2D n = unit2(u, v);
    return std::clamp(std::acos(std::clamp(n.y, -1.0, 1.0)) - kPi / 2.0, -kPitchLimit, kPitchLimit);
}

}  // namespace

CameraGadget::CameraGadget(QObject* parent) : Gadget(parent) {}

CameraGadget::~CameraGadget() {
    for (unsigned int& texture : textures) unlockAndRelease(texture);
}

void CameraGadget::loadTextures(const char* prefix) {
    // The order must follow the enum Image, because the same index picks the name here and the
    // texture in drawImage.
    static const char* const suffixes[ImageCount] = {
        "%s_background.tif",  "%s_rotate.tif",         "%s_compass.tif",
        "%s_inc_marker.tif",  "%s_translate_glow.tif", "%s_move_glow.tif",
        "%s_rotate_glow.tif", "%s_inc_glow.tif",       "%s_height_glow.tif"};
    for (int i = 0; i < ImageCount; ++i) {
        char name[1024];
        std::snprintf(name, sizeof name, suffixes[i], prefix ? prefix : "");
        imageNames[i] = name;
    }
}

const Camera* CameraGadget::displayCamera() const {
    if (!drawable || !drawable->dispManager) return nullptr;
    return &drawable->dispManager->camera;
}

bool CameraGadget::updateState() {
    if (const Camera* camera = displayCamera()) {
        // The heading runs clockwise from +y, so looking along +x gives 90 degrees. The pitch is
        // negative when looking up and positive when looking down, the same sign as ringAngle.
        // When eye and point of interest coincide, unit3 returns zero and both angles become 0.
        const V3D d = unit3(camera->Poi - camera->EyePos);
        heading = std::atan2(d.x, d.y);
        pitch = std::acos(std::clamp(d.z, -1.0, 1.0)) - kPi / 2.0;
    }
    const bool over = rect.contains(P2D(pointerX, pointerY));
    bool held;
    // While the control is held, each call refills the countdown and opens it by 10 degrees.
    // Otherwise an open control first uses up the countdown, 10 calls by default, and then needs
    // 18 calls to go from 0 to -180. Whole tens are exact in a float, so the comparisons with 0
    // and -180 below do match.
    if ((over && !dragFromOutside) || activePart != 0) {
        countdown = countdownStart;
        if (animate && foldAngle < 0.0f) foldAngle += 10.0f;
        held = true;
    } else {
        if (animate) {
            if (countdown > 0)
                --countdown;
            else if (foldAngle > -180.0f)
                foldAngle -= 10.0f;
        }
        held = false;
    }
    // While it is moving, and while the pointer is away and the control is
    // not folded yet (its countdown runs on the redraws this asks for).
    active = (foldAngle != -180.0f && foldAngle != 0.0f) || (!held && animate && foldAngle > -180.0f);
    return held;
}

V2D CameraGadget::toLocal() const {
    return V2D((pointerX - rect.min.x) / width - 0.5, (pointerY - rect.min.y) / height - 0.5);
}

// The bands are radii in units of the control's size, and the gaps between them belong to no part.
// With the left button (0.3, 0) is Rotate, (-0.4, 0) Tilt and (0.4, 0) Height; u equal to 0 on the
// outer band counts as Height.
int CameraGadget::partAt(double u, double v, int button) {
    const double r = std::hypot(u, v);
    if (r < 0.20703125) {
        if (button == Qt::LeftButton) return Translate;
        if (button == Qt::MiddleButton) return Drive;
        return None;
    }
    if (r > 0.24609375 && r < 0.34765625 && button == Qt::LeftButton) return Rotate;
    if (r > 0.3828125 && r < 0.47265625 && button == Qt::LeftButton) return u < 0.0 ? Tilt : Height;
    return None;
}

bool CameraGadget::runPart(int part, double u, double v, bool press) {
    const Camera* current = displayCamera();
    if (!current) return false;
    // Each call starts from the display's present camera, so a held part adds up only if the
    // receiver of the signal has applied the previous step.
    Camera camera = *current;
    const V3D d = camera.Poi - camera.EyePos;
    P3D eye = camera.EyePos;
    switch (part) {
        case Translate: {
            // Forward and right are taken in the ground plane, so the height stays. At v = 0.2 one
            // call moves 200 units forward. Eye and point of interest shift together, which keeps
            // the viewing direction; when looking straight down f is zero and nothing moves.
            const V3D f = unit3(V3D(d.x, d.y, 0.0));
            const V3D r = unit3(f.cross(V3D(0.0, 0.0, 1.0)));
            eye += 1000.0 * v * f + 1000.0 * u * r;
            camera.setEye(eye);
            camera.setPOI(eye + d);
            break;
        }
        case Drive: {
            const V2D n = unit2(u, v);
            // s shares the step between driving and turning. Pointing straight up or down gives s
            // = 1, no turn and full travel; pointing sideways gives s = 0, no travel and a turn of
            // 0.05 radians, clockwise for the right side.
            const double s = std::fabs(n.y);
            double t = 0.05 * std::pow(1.0 - s, 0.7);
            if (u > 0.0) t = -t;
            const V3D turned = turnZ(d, t);
            const V3D f = unit3(V3D(turned.x, turned.y, 0.0));
            const V3D r = unit3(f.cross(V3D(0.0, 0.0, 1.0)));
            eye += 1000.0 * v * s * f + 1000.0 * u * s * r;
            camera.setEye(eye);
            camera.setPOI(eye + turned);
            break;
        }
        case Rotate: {
            // The angle is measured from the direction and point saved at the press, not from the
            // present camera. Repeated calls with a resting pointer therefore give the same view
            // instead of turning on. A press has to come first to fill both values.
            if (press) {
                pressDirection = d;
                pressPoint = unit2(u, v);
            }
            const V2D c = unit2(u, v);
            double alpha = std::acos(std::clamp(pressPoint.x * c.x + pressPoint.y * c.y, -1.0, 1.0));
            // acos has no sign, so the cross product supplies it. Dragging from the top (0, 1) to
            // the right (1, 0) gives +90 degrees and turns the view counterclockwise; the heading
            // falls by 90 and the drawn ring follows the pointer clockwise.
            if (-pressPoint.x * c.y + pressPoint.y * c.x < 0.0) alpha = -alpha;
            camera.setPOI(eye + turnZ(pressDirection, alpha));
            break;
        }
        case Tilt: {
            // Once the pointer crosses to the other half the part pauses but stays held, since
            // eventFilter ignores this result.
            if (u > 0.0) return false;
            const double c = ringAngle(u, v);
            const double length = d.length();
            const V2D h = unit2(d.x, d.y);
            // The horizontal direction is kept and the slope replaced, then the vector is scaled
            // back to its old length. A pointer at (-0.3, 0.3) gives c = -45 degrees, slope 1 and
            // a view 45 degrees upwards.
            const V3D turned = unit3(V3D(h.x, h.y, std::tan(-c))) * length;
            camera.setEyePOIUp(eye, eye + turned, V3D(0.0, 0.0, 1.0));
            break;
        }
        case Height: {
            if (u < 0.0) return false;
            const double c = ringAngle(u, v);
            // The cube keeps the sign and makes steps small near the middle: 45 degrees above it
            // raises the eye by about 48 units a call, the 89 degree limit by about 375.
            eye.z += 100.0 * std::pow(-c, 3.0);
            camera.setEyePOIUp(eye, eye + d, V3D(0.0, 0.0, 1.0));
            break;
        }
        default:
            return false;
    }
    active = true;
    emit sigCameraChanged(camera);
    return true;
}

bool CameraGadget::snap(double u, double v) {
    const Camera* current = displayCamera();
    if (!current) return false;
    Camera camera = *current;
    V3D d = camera.Poi - camera.EyePos;
    const double length = std::hypot(d.x, d.y);
    const V2D n0 = unit2(u, v);
    // The top of the ring stands for the current heading, so the clicked direction is turned by it
    // to get a compass direction. With heading 90 degrees a click at the top gives (1, 0), east.
    // The heading is the one from the last updateState.
    const double c = std::cos(-heading), s = std::sin(-heading);
    const V2D n(n0.x * c - n0.y * s, n0.x * s + n0.y * c);
    static const V2D directions[4] = {V2D(1, 0), V2D(0, 1), V2D(-1, 0), V2D(0, -1)};
    for (const V2D& dir : directions) {
        // 0.99 is the cosine of about 8 degrees, and the four directions lie 90 degrees apart, so
        // at most one can match.
        if (n.x * dir.x + n.y * dir.y < 0.99) continue;
        heading = std::atan2(dir.x, dir.y);
        // The horizontal length and d.z stay, so distance and pitch survive the turn.
        d = V3D(length * dir.x, length * dir.y, d.z);
        camera.setEye(camera.EyePos);
        camera.setPOI(camera.EyePos + d);
        emit sigCameraChanged(camera);
        return true;
    }
    return false;
}

void CameraGadget::drawImage(Image image, double degrees) {
    const bool bound = drawable && bindGadgetTexture(textures[image], imageNames[image]);
    if (!bound) {
        // A faint plate in place of an image that cannot be loaded.
        glBindTexture(GL_TEXTURE_2D, 0);
        glColor4f(1.0f, 1.0f, 1.0f, 0.25f);
    }
    if (degrees != 0.0) {
        const double cx = (rect.min.x + rect.max.x) / 2.0, cy = (rect.min.y + rect.max.y) / 2.0;
        glPushMatrix();
        glTranslated(cx, cy, 0.0);
        glRotated(degrees, 0.0, 0.0, 1.0);
        glTranslated(-cx, -cy, 0.0);
        drawTextureQuad();
        glPopMatrix();
    } else {
        drawTextureQuad();
    }
    // The faint colour must not carry over to the images drawn next.
    if (!bound) glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void CameraGadget::draw() {
    if (!visible) return;
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean texturing = glIsEnabled(GL_TEXTURE_2D);
    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
    updateState();
    redrawRequested = false;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    glPushMatrix();
    const double c = foldAngle;
    const double a = rect.min.y + height / 2;
    // Past the edge-on position at -90 the angle is counted from the other side, so the compass
    // ends upright at -180. It is also shifted right and up, by 22.5 pixels when fully folded.
    if (c < -90.0) {
        const double s = std::fabs(c + 90.0) / 4.0;
        glTranslated(s, a + s, 0.0);
        glRotated(c + 180.0, 1.0, 0.0, 0.0);
    } else {
        glTranslated(0.0, a, 0.0);
        glRotated(c, 1.0, 0.0, 0.0);
    }
    glTranslated(0.0, -a, 0.0);

    // The glow images follow each other in the order of the parts: Rotate (3) gives TranslateGlow
    // + 2, which is RotateGlow.
    if (activePart >= Translate && activePart <= Height)
        drawImage(Image(TranslateGlow + activePart - 1), 0.0);
    const double headingDegrees = heading * 180.0 / kPi;
    if (c < -90.0) {
        drawImage(Compass, headingDegrees);
    } else {
        drawImage(Background, 0.0);
        drawImage(RotateRing, headingDegrees);
        drawImage(TiltMarker, pitch * 180.0 / kPi);
    }
    glPopMatrix();

    glBindTexture(GL_TEXTURE_2D, 0);
    if (!blend) glDisable(GL_BLEND);
    if (!texturing) glDisable(GL_TEXTURE_2D);
    if (depth) glEnable(GL_DEPTH_TEST);
}

bool CameraGadget::eventFilter(QObject* watched, QEvent* event) {
    if (!enabled) return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // Moves delivered by the sendPostedEvents call below end here, before they can change the
    // pointer or run the part again.
    if (repostGuard && type == QEvent::MouseMove) return true;
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove)
        return QObject::eventFilter(watched, event);

    const auto* mouse = static_cast<QMouseEvent*>(event);
    mapPointer(mouse->globalPosition(), mouse->position(), pointerX, pointerY);
    // The position the pointer has in the view's widget (y downwards), for
    // the moves posted back to the view.
    const QPointF widgetPoint(pointerX, windowHeight - pointerY - 1);
    const auto* viewWidget = qobject_cast<const QWidget*>(parent());
    const QPointF globalPoint = viewWidget ? viewWidget->mapToGlobal(widgetPoint) : widgetPoint;

    if (type == QEvent::MouseButtonDblClick) {
        const V2D local = toLocal();
        // The double click is consumed on the ring even when snap finds no direction near enough.
        if (partAt(local.x, local.y, mouse->button()) == Rotate) {
            snap(local.x, local.y);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    if (type == QEvent::MouseButtonRelease) {
        redrawRequested = true;
        // The repeat of a held part ends here.
        if (activePart != None && parent()) QCoreApplication::removePostedEvents(parent(), QEvent::MouseMove);
        activePart = None;
        // A drag that began elsewhere has ended, so a move without buttons is posted; it lets the
        // control react to the pointer at once, without waiting for the mouse to move.
        if (dragFromOutside) {
            dragFromOutside = false;
            if (QObject* view = parent())
                QCoreApplication::postEvent(
                    view, new QMouseEvent(QEvent::MouseMove, widgetPoint, globalPoint, Qt::NoButton,
                                          Qt::NoButton, Qt::NoModifier));
        }
        return QObject::eventFilter(watched, event);
    }

    // Press and move.
    const bool dragging = (mouse->buttons() & (Qt::LeftButton | Qt::MiddleButton)) != 0;
    // A move with a button down and no part held belongs to the view. updateState then treats the
    // control as not hovered, so the drag passes over it.
    dragFromOutside = activePart == None && dragging && type == QEvent::MouseMove;
    if (!updateState()) {
        activePart = None;
        redrawRequested = true;
        return QObject::eventFilter(watched, event);
    }
    const bool press = type == QEvent::MouseButtonPress;
    if (press && (mouse->button() == Qt::LeftButton || mouse->button() == Qt::MiddleButton)) {
        const V2D local = toLocal();
        activePart = partAt(local.x, local.y, mouse->button());
    }
    if (activePart != None) {
        const V2D local = toLocal();
        runPart(activePart, local.x, local.y, press);
        // A held part repeats once per pass of the event loop: the moves that
        // wait are delivered (and swallowed) now, then one new move is posted
        // at the same pointer position.
        if (QObject* view = parent()) {
            // Each handled move posts another one. Without clearing the waiting moves first, real
            // mouse moves would add more and more repeats to the queue.
            repostGuard = true;
            QCoreApplication::sendPostedEvents(view, QEvent::MouseMove);
            repostGuard = false;
            // The event queue takes ownership of the new event. The left button is given for a
            // middle-button part too, which does no harm to the repeat: the part was fixed at the
            // press and moves do not call partAt.
            QCoreApplication::postEvent(
                view, new QMouseEvent(QEvent::MouseMove, widgetPoint, globalPoint, Qt::LeftButton,
                                      Qt::LeftButton, Qt::NoModifier));
        }
    }
    // Presses and moves on the control are consumed even where no part was hit.
    return true;
}
