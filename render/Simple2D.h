#pragma once
// Screen sprites and backgrounds: drawables that do not live in world
// coordinates. A Simple2D is a textured rectangle placed in window pixels;
// one Simple2DDraw draws its sprites over the view. BackgroundGouraud fills
// the viewport behind the scene with a two-band colour gradient.

#include <memory>

#include "geometry/core/PointerArray.h"
#include "geometry/core/RGBAColor.h"
#include "render/DrawableObject.h"
#include "render/RawImage.h"

class Simple2D {
public:
    Simple2D() = default;
    Simple2D(const Simple2D&) = delete;
    Simple2D& operator=(const Simple2D&) = delete;
    // The GL texture is left to the context that made it.
    virtual ~Simple2D() = default;

    // Turns a pending image into the texture, then draws the sprite when visible.
    virtual void draw();
    // Takes the image (made into the texture at the next draw); the half
    // extents follow its aspect ratio with the longer side 0.5.
    void setImage(std::unique_ptr<RawImage> image);
    // Reads the picture as the pending image; null (and no pending image) when
    // it cannot be read.
    RawImage* loadImage(const char* fileName);
    const RawImage* pending() const { return pendingImage.get(); }

    unsigned int textureId = 0;
    double x = 0.0;  // centre in window pixels, origin bottom-left
    double y = 0.0;
    double scaleX = 1.0;
    double scaleY = 1.0;
    float angle = 0.0f;  // degrees, counter-clockwise
    bool visible = true;
    float halfWidth = 0.5f;
    float halfHeight = 0.5f;

private:
    void takeExtents(const RawImage& image);
    std::unique_ptr<RawImage> pendingImage;
};

class Simple2DDraw : public DrawableObject {
public:
    Simple2DDraw();
    // Deletes the sprites.
    ~Simple2DDraw() override;

    void draw() override;

    int lastWidth = 0;
    int lastHeight = 0;
    PointerArray sprites;  // of Simple2D*, owned
};

class BackgroundGouraud : public DrawableObject {
public:
    BackgroundGouraud(const RGBAColor& bottomLeft, const RGBAColor& bottomRight, const RGBAColor& topRight,
                      const RGBAColor& topLeft, float split);
    BackgroundGouraud(const RGBAColor& bottom, const RGBAColor& top, float split);
    ~BackgroundGouraud() override;

    // Bottom colour (both bottom corners), top colour and split; the list is
    // built again at the next display.
    void setColours(const RGBAColor& bottom, const RGBAColor& top, float splitValue);
    // Builds the display list when there is none.
    void initGL() override;
    // Drops the list; the next display builds it again.
    void releaseGL() override;
    void draw() override;

    RGBAColor bottomLeft;
    RGBAColor bottomRight;
    RGBAColor topLeft;
    RGBAColor topRight;
    float split = 0.0f;  // height of the band boundary, fraction of the viewport
    unsigned int displayList = 0;
};
