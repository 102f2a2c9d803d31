#pragma once
// Gadgets: small controls drawn by OpenGL inside a map view, on top of the
// scene, operated with the mouse (the camera control of the 3D view, the
// global/local switch of the 2D view, the overview inset of both). A gadget is
// a QObject that the view installs as an event filter on itself, so it sees
// the view's mouse events first; one GadgetDrawable, added to the view's
// display under queue key 120, draws all of them in window pixels (y
// upwards).
//
//   auto* drawable = new GadgetDrawable;            // owned by the view
//   auto* button = new ToggleButtonGadget(view);    // a child of the view
//   button->setGeometry(10, -10, 32, 32);           // 10 px from the left, at the top
//   drawable->addGadget(button);
//   view->installEventFilter(button);
//   display->addDrawable(drawable, 120);
//
// GUI thread only.

#include <QObject>

#include <string>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "render/DrawableObject.h"

class GadgetDrawable;
class QWidget;

class Gadget : public QObject {
    Q_OBJECT

public:
    explicit Gadget(QObject* parent = nullptr);

    // Draws the gadget in window pixel coordinates.
    virtual void draw() = 0;
    // The rectangle from the anchor, the size and the window size; then
    // geometryChanged.
    virtual void updateGeometry();
    virtual void geometryChanged() {}
    // Whether the view should keep redrawing.
    virtual bool isActive() const { return active; }

    // Anchor and size; a negative x counts from the right edge, a negative y
    // from the top edge. Width or height 0 leave the aspect values as they
    // were.
    void setGeometry(int x, int y, int width, int height);
    // The view's size, given by the drawable before every draw.
    void setWindowSize(int width, int height);

    const BBox2D& getRect() const { return rect; }
    GadgetDrawable* getDrawable() const { return drawable; }
    void setVisible(bool on) { visible = on; }
    void setEnabled(bool on) { enabled = on; }

    int x = 0, y = 0;
    int width = 0, height = 0;
    float texLeft = 0.0f, texTop = 0.0f, texRight = 1.0f, texBottom = 1.0f;
    int windowWidth = 0, windowHeight = 0;
    GadgetDrawable* drawable = nullptr;
    BBox2D rect;
    int pointerX = -1, pointerY = -1;
    bool active = false;
    double aspect = 0.0;
    double aspectX = 0.0, aspectY = 0.0;
    bool visible = true;
    bool enabled = true;

protected:
    // One quad over `rect` at z 0 with the texture window (texLeft,
    // texBottom) at the bottom-left corner and (texRight, texTop) at the top
    // right: with the defaults the image's first row is at the top.
    void drawTextureQuad() const;
    // The event's global position mapped into the parent widget (without a
    // parent widget, its own position), flipped to y upwards
    // (windowHeight - y - 1).
    void mapPointer(const QPointF& globalPos, const QPointF& localPos, int& px, int& py) const;
    // Device pixels per logical pixel of the parent widget (1 without one).
    double pixelScale() const;
};

// A rectangle placed relative to a parent rectangle (negative offsets count
// from the right or top edge), used inside gadgets.
class GadgetButton {
public:
    virtual ~GadgetButton() = default;
    virtual void draw() const;
    // Whether the point lies in `rect` (tolerance 1e-6).
    virtual bool hitTest(double px, double py) const;
    void layout(double x0, double y0, double x1, double y1);

    BBox2D rect;
    double offsetX = 0.0, offsetY = 0.0;
    double width = 0.0, height = 0.0;
};

// The drawable that draws a view's gadgets in window pixels, in the order
// they were added. The gadgets are not owned (they are children of the view).
class GadgetDrawable : public DrawableObject {
public:
    GadgetDrawable() = default;
    ~GadgetDrawable() override;
    void addGadget(Gadget* gadget);
    void draw() override;
    const std::vector<Gadget*>& gadgets() const { return gadgets_; }

private:
    std::vector<Gadget*> gadgets_;
};

// One side of a placed rectangle: an offset of 0 or more counts from the near
// edge, a negative one from the far edge; the span is `size` long.
void placeSpan(double nearEdge, double farEdge, double offset, double size, double& low, double& high);

// Gadget images as textures of the texture manager (TextureAccess). The
// handle is 0 while the image is not loaded; a failed load leaves it 0 and
// the next bind tries again.
void loadGadgetTexture(unsigned int& handle, const std::string& fileName);
bool bindGadgetTexture(unsigned int& handle, const std::string& fileName);
