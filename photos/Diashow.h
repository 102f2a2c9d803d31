#pragma once
// The slide show of a line's picture points in the 2D map view. Each picture
// rises from its sign on the map until it fills the view, stays for a while
// and sinks back while the next one rises; in the cross-fade style the
// pictures fade in and out in front of a black background. One process-wide
// Diashow runs the show through the 2D view's display with two slide
// drawables (Dia) that take turns as the incoming and the outgoing picture;
// every frame is announced with sigRedraw2D, after which the main window
// repaints the 2D view at once. GUI thread only.
//
//   Diashow* show = Diashow::instance();
//   show->clearSlides();
//   for (POI* p : picturePoints) show->addSlide(p);
//   show->start(0, 3.5f, 0, 1, viewRect, view2DDisplay);
//   ... keys: showNext, showPrevious, togglePause, toggleSlideVisible, stop

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <utility>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"
#include "render/DrawableObject.h"

class Camera;
class DispManager;
class POI;
class QOpenGLContext;
class QSurface;

// A picture as a square texture of side S: the picture sits in the lower
// left corner (rows bottom up), its extent given by uMax and vMax.
class DiaTexture {
public:
    DiaTexture() = default;
    DiaTexture(const DiaTexture&) = delete;
    DiaTexture& operator=(const DiaTexture&) = delete;
    ~DiaTexture();

    // Reads the picture, scales it down when a side exceeds S and fills the
    // S x S x 4 upload buffer (blue, green, red, alpha). False when the
    // picture cannot be read or no side is set.
    bool load(const QString& fileName);
    // Creates the texture when there is none and uploads a waiting buffer;
    // needs the 2D view's context current (it remembers that context).
    void bind();
    void unbind();
    // Sizes -1, texture deleted (in the context that made it, made current
    // for the purpose), buffer freed.
    void release();
    // New side; a waiting buffer is freed.
    void setSize(int width, int height);

    unsigned int textureName = 0;
    int textureWidth = -1;
    int textureHeight = -1;
    int pictureWidth = 0;
    int pictureHeight = 0;
    double uMin = 0.0, vMin = 0.0, vMax = 0.0, uMax = 0.0;
    std::vector<unsigned char> pixels;  // waiting for upload; empty when none
    bool isNew = false;

private:
    QPointer<QOpenGLContext> context_;
    QSurface* surface_ = nullptr;
};

// Moves a slide between its sign on the map (start) and its place in front
// of the camera (end); t runs from 0 (at the sign) to 1 (in front).
class Transition {
public:
    virtual ~Transition() = default;
    virtual void apply() const;
    virtual void update();

    double t = 0.0;
    P3D start{0.0, 0.0, 0.0};
    P3D end{0.0, 0.0, 0.0};
    P3D current{0.0, 0.0, 0.0};
};

// Moves and turns about the y axis: flat at both ends, edge-on half way.
class RotTransition : public Transition {
public:
    void apply() const override;
};

// Stays at the end and only fades in.
class AlphaTransition : public Transition {
public:
    void apply() const override;
};

class Dia : public DrawableObject {
public:
    // Takes the texture and the picture point's position and sign size;
    // false when the point has no picture file or it cannot be read.
    bool setup(POI* point, DiaTexture* texture, bool fitSmall);
    // The place in front of the camera: so near that the picture fills the
    // view, or (fitSmall with a small picture) shows at its pixel size.
    void place(const BBox2D& viewRect, const Camera& camera, const P2D& offset);
    // p < 0: the outgoing transition at |p|, else the incoming one at p.
    void setProgress(double p);
    double currentZ() const;
    void draw() override;

    double quad[4][3] = {};
    double texCoords[4][2] = {};
    P3D start{0.0, 0.0, 0.0};
    P3D target{0.0, 0.0, 0.0};
    DiaTexture* texture = nullptr;
    double width = 0.0, height = 0.0;
    double halfWidth = 0.0, halfHeight = 0.0;
    Transition* incoming = nullptr;
    Transition* outgoing = nullptr;
    double progress = 0.0;
    bool fitSmall = false;

private:
    Transition* selected() const;
};

class Diashow : public QObject, public DrawableObject {
    Q_OBJECT
public:
    // Render-queue groups of the background and the two slides.
    static constexpr int kBackgroundQueue = 150;
    static constexpr int kLowerQueue = 151;
    static constexpr int kUpperQueue = 152;

    // The process-wide engine, made on first use, kept to the end.
    static Diashow* instance();

    void clearSlides() { slides.clear(); }
    void addSlide(POI* point) { slides.emplace_back(QString(), point); }

    // options: bit 0 shrink only, bit 1 endless; style 1 cross-fade. Nothing
    // without a display.
    void start(int startIndex, float secondsPerPicture, int style, int options, const BBox2D& viewRect,
               DispManager* display);
    void stop();
    void showNext(int n);
    void showPrevious(int n);
    void togglePause();
    void toggleSlideVisible();
    bool isShowing() const { return state == 0; }

    // The black background of the cross-fade.
    void draw() override;

    std::vector<std::pair<QString, POI*>> slides;
    DiaTexture textures[2];
    int currentTexture = -1, previousTexture = -1;
    int currentIndex = 0;
    Dia dias[2];
    int currentDia = -1, previousDia = -1;
    P2D offset{0.0, 0.0};
    P2D cameraStart{0.0, 0.0};
    int state = 1;  // 0 showing, 1 stopped
    Transition* transitions[4] = {nullptr, nullptr, nullptr, nullptr};
    DispManager* display = nullptr;
    int steps = 20;
    int options = 0;
    int style = 0;
    BBox2D viewRect;
    int interval = 1000;
    bool endless = false;
    bool running = false;
    bool slideShown = false;
    bool background = false;
    RGBAColor backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    QTimer timer;

public slots:
    void slotNext();

signals:
    void sigRedraw2D();
    void sigStopped();
    void sigFlyTo(int x, int y);

private:
    Diashow();
    ~Diashow() override;
    void showSlide(int i);
    bool needsFlyTo() const;
    void animate();
    void placeDias();
    void requeue(Dia* first, Dia* second);
    void deleteTransitions();
};
