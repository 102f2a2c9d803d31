/*
 * Keeps the values of a view and the sizes derived from them in step, and reads and writes lists
 * of cameras as text. Most setters store their value and go through changedGeometry to update,
 * which derives distance, pixel size and half vectors and then calls the callbacks. readCameraList
 * collects the keyed lines in one ReaderState, from which readCameraLine builds a heap camera at
 * each CALCFRAME. writeCameraList produces the same keys, and deleteCameraList frees the cameras.
 */
#include "render/Camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "geometry/core/AtomicFile.h"
#include "geometry/core/C_Str.h"
#include "geometry/core/KexError.h"
#include "geometry/core/NumberText.h"

namespace {

// The value of pi in every degree-radian conversion of the camera.
constexpr double kPi = 3.14159265359;

}  // namespace

Camera::Camera() { update(); }

Camera::Camera(const P3D& eye, const P3D& poi, const V3D& upVector, double fx, double fy, double xr,
               double yr)
    : xRes(xr),
      yRes(yr),
      EyePos(eye),
      Poi(poi),
      up(upVector),
      fovX(static_cast<float>(fx)),
      fovY(static_cast<float>(fy)) {
    // In a constructor this virtual call runs Camera::update, even when a derived class overrides
    // it.
    update();
}

// Updates whatever autoUpdate says, because copyView leaves out pixelWidth and pixelHeight. The
// new callback list is empty, so nobody is notified.
Camera::Camera(const Camera& other) {
    copyView(other);
    update();
}

Camera& Camera::operator=(const Camera& other) {
    // Assigning a camera to itself must not drop its callbacks.
    if (this == &other) return *this;
    copyView(other);
    // Cleared before update, so the old callbacks are not called for the new view.
    callbacks.count = 0;
    if (autoUpdate) update();
    return *this;
}

Camera::~Camera() = default;

void Camera::copyView(const Camera& other) {
    xRes = other.xRes;
    yRes = other.yRes;
    EyePos = other.EyePos;
    Poi = other.Poi;
    distance = other.distance;
    HorizHalfVector = other.HorizHalfVector;
    VertHalfVector = other.VertHalfVector;
    up = other.up;
    fovX = other.fovX;
    fovY = other.fovY;
    nearClip = other.nearClip;
    farClip = other.farClip;
    velocity = other.velocity;
    autoUpdate = other.autoUpdate;
    hasWindow = other.hasWindow;
    for (int i = 0; i < 4; ++i) window[i] = other.hasWindow ? other.window[i] : 0.0;
    Tension = other.Tension;
    Bias = other.Bias;
    orientationInterpolationProperty = other.orientationInterpolationProperty;
    changed = 1;
}

// The fov values are half angles, so tan(fov) * 2 * distance is the full size of the image plane
// at Poi. For the default camera, distance 1 and 45 degrees give a size of 2 both ways: pixels of
// 2 / 720 by 2 / 576. They are not square, so fovX becomes atan(2 / 576 * 360) = atan(1.25), about
// 51.34 degrees.
void Camera::update() {
    const V3D v = Poi - EyePos;
    const double length = v.length();
    distance = static_cast<float>(length);
    const float d = distance;

    const float w = static_cast<float>(std::tan(fovX * kPi / 180.0) * 2.0 * d);
    pixelWidth = w / xRes;
    const float h = static_cast<float>(std::tan(fovY * kPi / 180.0) * 2.0 * d);
    pixelHeight = h / yRes;
    if (std::fabs(pixelWidth - pixelHeight) > 1e-9) {
        fovX = static_cast<float>(std::atan2(pixelHeight * xRes * 0.5, d) * 180.0 / kPi);
        pixelWidth = pixelHeight;
    }

    // up need not be perpendicular to the view, but must not be parallel to it, since the cross
    // product would then be zero. The default camera gives right (1, 0, 0) and trueUp (0, 1, 0),
    // and with the corrected fovX a HorizHalfVector of length 1.25.
    const V3D right = v.cross(up).getNormalized();
    const V3D trueUp = right.cross(v).getNormalized();
    HorizHalfVector = right * (std::tan(fovX * kPi / 180.0) * length);
    VertHalfVector = trueUp * (std::tan(fovY * kPi / 180.0) * length);

    changed = 1;
    notifyObservers();
}

// A callback that sets the geometry of the same camera leads back here through update while
// autoUpdate is on.
void Camera::notifyObservers() {
    for (int i = 0; i < callbacks.count; ++i) {
        auto callback = reinterpret_cast<Callback>(callbacks.get(i));
        if (callback) callback();
    }
}

void Camera::addCallback(Callback callback) { callbacks.append(reinterpret_cast<void*>(callback)); }

void Camera::changedGeometry() {
    // With autoUpdate off, several values can be set at the cost of one later update call; until
    // then the derived values and the changed flag stay as they were.
    if (autoUpdate) update();
}

void Camera::setResolution(int x, int y) {
    if (x > 0) xRes = x;
    if (y > 0) yRes = y;
    changedGeometry();
}

void Camera::setEye(const P3D& eye) {
    EyePos = eye;
    changedGeometry();
}

void Camera::setPOI(const P3D& poi) {
    Poi = poi;
    changedGeometry();
}

void Camera::setUp(const V3D& upVector) {
    up = upVector;
    changedGeometry();
}

// Sets all three with a single update, so no callback sees a half-changed view.
void Camera::setEyePOIUp(const P3D& eye, const P3D& poi, const V3D& upVector) {
    EyePos = eye;
    Poi = poi;
    up = upVector;
    changedGeometry();
}

// With autoUpdate on, update derives the angle again from fovY and the resolution. On a default
// camera, setting 30 ends at about 51.34 again; change fovY or the resolution to widen the view.
void Camera::setFovX(float degrees) {
    fovX = degrees;
    changedGeometry();
}

void Camera::setFovY(float degrees) {
    fovY = degrees;
    changedGeometry();
}

// The changed flag is not set and no callback runs.
void Camera::setClip(float nearValue, float farValue) {
    nearClip = nearValue;
    farClip = farValue;
}

void Camera::setWindow(double left, double bottom, double right, double top) {
    const double halfWidth = HorizHalfVector.length();
    const double halfHeight = VertHalfVector.length();
    // The comparison is strict and uses the half vectors of the last update. With half sizes 1.25
    // and 1, the window -1, -0.5, 1, 0.5 is taken, while a top of 1.2 leaves the previous window
    // in place.
    if (std::fabs(left) < halfWidth && std::fabs(right) < halfWidth && std::fabs(bottom) < halfHeight &&
        std::fabs(top) < halfHeight) {
        window[0] = left;
        window[1] = bottom;
        window[2] = right;
        window[3] = top;
        hasWindow = 1;
    }
}

void Camera::getWindow(P2D& lowerLeft, P2D& upperRight) const {
    lowerLeft = P2D(window[0], window[1]);
    upperRight = P2D(window[2], window[3]);
}

void Camera::applyGL() const {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // gluPerspective wants the full vertical angle, hence twice fovY.
    gluPerspective(2.0 * fovY, xRes / yRes, nearClip, farClip);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(EyePos.x, EyePos.y, EyePos.z, Poi.x, Poi.y, Poi.z, up.x, up.y, up.z);
}

// ------------------------------------------------------------ camera list files

namespace {

// Values carry over from one camera block to the next, so a block needs to name only what changes.
// Tension, bias and interpolation are the exception and are reset at each CALCFRAME.
struct ReaderState {
    P3D eye{0.0, 0.0, 0.0};
    P3D poi{0.0, 0.0, 0.0};
    V3D up{0.0, 0.0, 0.0};
    // A block that never names its angles or resolution gets the defaults
    // of a new camera.
    float fovX = 45.0f;
    float fovY = 45.0f;
    int xRes = 720;
    int yRes = 576;
    float nearClip = -1.0f;
    float farClip = -1.0f;
    float velocity = 1.0f;
    float tension = 0.0f;
    float bias = 0.0f;
    int interpolation = 1;
    bool windowOn = false;
    float window[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool resolutionGiven = false;
};

void readTriple(const char* rest, double& x, double& y, double& z) {
    double a, b, c;
    // Reads into temporaries first: a line with only two numbers leaves the earlier triple whole.
    if (kex::num::scanC(rest, "%lf %lf %lf", &a, &b, &c) == 3) {
        x = a;
        y = b;
        z = c;
    }
}

void readFloat(const char* rest, float& value) {
    float v;
    if (kex::num::scanC(rest, "%f", &v) == 1) value = v;
}

// The grow step of a new list, which the list read keeps.
constexpr int kListStep = 20;

void readCameraLine(const C_Str& key, const char* rest, ReaderState& s, PointerArray& cameras) {
    if (key == "EYE") {
        readTriple(rest, s.eye.x, s.eye.y, s.eye.z);
    } else if (key == "POI") {
        readTriple(rest, s.poi.x, s.poi.y, s.poi.z);
    } else if (key == "UP") {
        readTriple(rest, s.up.x, s.up.y, s.up.z);
    } else if (key == "FOVX") {
        readFloat(rest, s.fovX);
    } else if (key == "FOVY") {
        readFloat(rest, s.fovY);
    } else if (key == "XRES") {
        int v;
        // A RESOLUTION header overrides the XRES and YRES lines of the blocks. Without it, the
        // written form 720.000000 is read as 720, since %d stops at the point.
        if (!s.resolutionGiven && kex::num::scanC(rest, "%d", &v) == 1) s.xRes = v;
    } else if (key == "YRES") {
        int v;
        if (!s.resolutionGiven && kex::num::scanC(rest, "%d", &v) == 1) s.yRes = v;
    } else if (key == "CLIP") {
        float n, f;
        if (kex::num::scanC(rest, "%f %f", &n, &f) == 2) {
            s.nearClip = n;
            s.farClip = f;
        }
    } else if (key == "VELOCITY") {
        readFloat(rest, s.velocity);
    } else if (key == "TENSION") {
        readFloat(rest, s.tension);
    } else if (key == "BIAS") {
        readFloat(rest, s.bias);
    } else if (key == "ORIENTATION_INTERPOLATION_PROPERTY") {
        const std::string text(rest);
        // Only the key was turned to upper case, so these words must be in lower case. Other text
        // keeps the current value.
        if (text.find("linear") != std::string::npos)
            s.interpolation = 0;
        else if (text.find("cubic") != std::string::npos)
            s.interpolation = 1;
    } else if (key == "WINDOW") {
        float w[4];
        if (kex::num::scanC(rest, "%f %f %f %f", &w[0], &w[1], &w[2], &w[3]) == 4) {
            for (int i = 0; i < 4; ++i) s.window[i] = w[i];
            // Nothing turns this off again, so a window also applies to the later cameras until
            // another WINDOW line replaces it.
            s.windowOn = true;
        }
    } else if (key == "CALCFRAME") {
        auto* camera = new Camera(s.eye, s.poi, s.up, s.fovX, s.fovY, s.xRes, s.yRes);
        // A negative value in either place leaves both clip values of the camera unset.
        if (s.nearClip >= 0.0f && s.farClip >= 0.0f) camera->setClip(s.nearClip, s.farClip);
        camera->velocity = s.velocity;
        camera->Tension = s.tension;
        camera->Bias = s.bias;
        camera->orientationInterpolationProperty = s.interpolation;
        // A long flight holds hundreds of thousands of cameras: the list
        // doubles instead of growing by its fixed step.
        if (cameras.count == cameras.capacity) cameras.growStep = std::max(kListStep, cameras.capacity);
        cameras.append(camera);
        // Comes after construction because setWindow checks against the half vectors that the
        // constructor's update computed.
        if (s.windowOn) camera->setWindow(s.window[0], s.window[1], s.window[2], s.window[3]);
        s.tension = 0.0f;
        s.bias = 0.0f;
        s.interpolation = 1;
    }
}

}  // namespace

PointerArray readCameraList(const char* fileName) {
    PointerArray cameras;
    FILE* file = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!file) {
        KexError(4, "readCameraList()", "Can't open camera file");
        return cameras;
    }
    ReaderState state;
    bool inCameras = false;
    char buffer[500];
    // A line of more than 499 characters arrives in pieces, and each piece is handled as a line of
    // its own.
    while (std::fgets(buffer, sizeof buffer, file)) {
        C_Str line(buffer);
        line.rmLeadingBlank();
        if (line.length() == 0 || line[0] == '#') continue;
        C_Str key = line.extractWord();
        key.toUpper();
        const char* rest = line.c_str();
        // Before BEGIN_CAMERAS only the resolution counts; a file without that line gives an empty
        // list.
        if (!inCameras) {
            if (key == "RESOLUTION") {
                int x, y;
                if (kex::num::scanC(rest, "%d %d", &x, &y) == 2) {
                    state.xRes = x;
                    state.yRes = y;
                    state.resolutionGiven = true;
                }
            } else if (key == "BEGIN_CAMERAS") {
                inCameras = true;
            }
            continue;
        }
        // Values after the last CALCFRAME produce no camera.
        readCameraLine(key, rest, state, cameras);
    }
    std::fclose(file);
    cameras.growStep = kListStep;
    return cameras;
}

bool writeCameraList(const PointerArray& cameras, const char* fileName) {
    // Returns before the file is opened, so an existing file stays as it is.
    if (cameras.count == 0) return true;
    AtomicFile out(fileName ? fileName : "");
    FILE* f = out.file();
    if (!fileName || !f) {
        KexError(4, "writeCameraList()", "Can't open camera file");
        return false;
    }
    // The header takes its resolution from the first entry, which therefore must be a camera;
    // later null entries are skipped.
    const auto* first = static_cast<const Camera*>(cameras.get(0));
    using kex::num::fprintC;
    fprintC(f, "RESOLUTION  %d  %d\n\n", static_cast<int>(first->xRes), static_cast<int>(first->yRes));
    fprintC(f, "BEGIN_CAMERAS\n\n");
    for (int i = 0; i < cameras.count; ++i) {
        const auto* c = static_cast<const Camera*>(cameras.get(i));
        if (!c) continue;
        fprintC(f, "# Camera %d:\n", i + 1);
        // Positions get 16 decimals because they are doubles. The %f values below keep six, so
        // 0.1234567 comes back as 0.123457.
        fprintC(f, "EYE %.16lf %.16lf %.16lf\n", c->EyePos.x, c->EyePos.y, c->EyePos.z);
        fprintC(f, "POI %.16lf %.16lf %.16lf\n", c->Poi.x, c->Poi.y, c->Poi.z);
        fprintC(f, "UP  %.16lf %.16lf %.16lf\n", c->up.x, c->up.y, c->up.z);
        fprintC(f, "FOVX  %f\n", c->fovX);
        fprintC(f, "FOVY  %f\n", c->fovY);
        fprintC(f, "XRES  %f\n", c->xRes);
        fprintC(f, "YRES  %f\n", c->yRes);
        // Unset clip values are written as -1.000000, which the reader takes as unset again.
        fprintC(f, "CLIP  %f %f\n", c->nearClip, c->farClip);
        fprintC(f, "VELOCITY  %f\n", c->velocity);
        fprintC(f, "TENSION   %f\n", c->Tension);
        fprintC(f, "BIAS   %f\n", c->Bias);
        fprintC(f, "ORIENTATION_INTERPOLATION_PROPERTY   %s\n",
                c->orientationInterpolationProperty == 0 ? "linear" : "cubic");
        if (c->hasWindow)
            fprintC(f, "WINDOW  %lf %lf %lf %lf\n", c->window[0], c->window[1], c->window[2], c->window[3]);
        // Must close the block, since the reader builds the camera from the lines before it.
        fprintC(f, "CALCFRAME\n");
    }
    if (!out.commit()) {
        KexError(4, "writeCameraList()", "Can't open camera file");
        return false;
    }
    return true;
}

void deleteCameraList(PointerArray& cameras) {
    // Pointers to these cameras kept elsewhere are invalid afterwards.
    for (int i = 0; i < cameras.count; ++i) delete static_cast<Camera*>(cameras.get(i));
    cameras.count = 0;
}
