#pragma once
// Camera: the value that describes one view - eye, point of interest, up
// vector, half opening angles, pixel resolution, clip values and a few
// key-frame values of camera paths. Copied by value everywhere (signals,
// lists, members); the display copies it to set up its projection.
//
// Camera list files hold a sequence of cameras (a start view or the key frames
// of a camera path) as keyed text lines: a header with "RESOLUTION", the line
// "BEGIN_CAMERAS", then one block per camera closed by "CALCFRAME".

#include "geometry/core/PointerArray.h"
#include "geometry/core/Points.h"

class Camera {
public:
    // A change callback: a plain function without arguments and result.
    using Callback = void (*)();

    // Eye (0, 0, 0) looking at (0, 0, -1), up (0, 1, 0), 45 x 45 degrees,
    // 720 x 576 pixels, clip values unset.
    Camera();
    Camera(const P3D& eye, const P3D& poi, const V3D& up, double fovX, double fovY, double xRes, double yRes);
    // Copies the view; the copy has no callbacks of its own.
    Camera(const Camera& other);
    // Copies the view and drops the target's callbacks; recomputes only when
    // the copied autoUpdate flag is set.
    Camera& operator=(const Camera& other);
    virtual ~Camera();

    // Recomputes distance, pixel size and the half vectors (square pixels:
    // the vertical angle wins), marks the camera changed and notifies.
    virtual void update();
    // Calls every callback in order.
    void notifyObservers();
    void addCallback(Callback callback);

    // Each value only when it is above 0.
    void setResolution(int x, int y);
    void setEye(const P3D& eye);
    void setPOI(const P3D& poi);
    void setUp(const V3D& up);
    void setEyePOIUp(const P3D& eye, const P3D& poi, const V3D& up);
    void setFovX(float degrees);
    void setFovY(float degrees);
    // Stores both values without recomputing; negative means unset.
    void setClip(float nearValue, float farValue);
    // A window of the image plane (world units from Poi along the right and up
    // directions); taken only when it lies inside the image plane.
    void setWindow(double left, double bottom, double right, double top);
    void getWindow(P2D& lowerLeft, P2D& upperRight) const;
    void setChanged(int value) { changed = value; }
    int isChanged() const { return changed; }

    // Loads the camera into the current GL context: gluPerspective (clip
    // values measured from the eye, both must be positive) and gluLookAt.
    void applyGL() const;

    PointerArray callbacks;  // of Callback, grow step 20
    double xRes = 720.0;
    double yRes = 576.0;
    double pixelWidth = 0.0;
    double pixelHeight = 0.0;
    P3D EyePos{0.0, 0.0, 0.0};
    P3D Poi{0.0, 0.0, -1.0};
    float distance = 0.0f;
    V3D HorizHalfVector;
    V3D VertHalfVector;
    V3D up{0.0, 1.0, 0.0};
    float fovX = 45.0f;
    float fovY = 45.0f;
    float nearClip = -1.0f;
    float farClip = -1.0f;
    float velocity = 1.0f;
    int autoUpdate = 1;
    double window[4] = {0.0, 0.0, 0.0, 0.0};  // left, bottom, right, top
    int hasWindow = 0;
    int changed = 1;
    float Tension = 0.0f;
    float Bias = 0.0f;
    int orientationInterpolationProperty = 1;  // 0 linear, 1 cubic

private:
    void copyView(const Camera& other);
    void changedGeometry();
};

// Reads a camera list file; the cameras are on the heap and belong to the
// caller (deleteCameraList frees them). A file that cannot be opened is
// reported and gives an empty list.
PointerArray readCameraList(const char* fileName);
// Writes the cameras (Camera*) of the list; an empty list writes nothing. The
// file is replaced as a whole or not at all. False when it cannot be written.
bool writeCameraList(const PointerArray& cameras, const char* fileName);
// Deletes the cameras of a list from readCameraList and empties it.
void deleteCameraList(PointerArray& cameras);
