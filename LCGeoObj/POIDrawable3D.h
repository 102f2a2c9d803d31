#pragma once
// The 3D sign of a point object: a picture board or a text board standing on
// a pole above the point's place on the terrain. It holds every property of
// the sign, saved in the element "POIDrawable3D" of the point, the measures
// of its board and the drawing strategy of its type. The font, the picture
// texture and the drawing come with the signs' drawing.

#include "LCGeoObj/GeoServices.h"
#include "geometry/core/RGBAColor.h"

#include <memory>
#include <string>

class POI;
class POIDraw3D;
class XML_File;

class POIDrawable3D : public DrawableObject {
public:
    explicit POIDrawable3D(POI* owner);
    POIDrawable3D(POI* owner, int type);
    // The drawable state, the type with its strategy, then every property of
    // the other sign; no owner, not selected, to be measured and loaded again.
    POIDrawable3D(const POIDrawable3D& other);
    POIDrawable3D& operator=(const POIDrawable3D&) = delete;
    ~POIDrawable3D() override;

    void draw() override {}

    // 0 picture, 1 text, other none. A first real type brings the configured
    // defaults of its kind; the text becomes the kind's name.
    void setDrawType(int type);
    int drawType() const { return type_; }
    POIDraw3D* strategy() const { return strategy_.get(); }
    POI* owner() const { return owner_; }
    void setOwner(POI* owner) { owner_ = owner; }

    // Ignored when empty; otherwise the picture is loaded again.
    void loadPicture(const std::string& fileName);
    // The board's measures from the text; without a font nothing changes.
    virtual void measureText();

    void save(XML_File& element) const;
    // False on a value out of range, keeping what was read before it.
    bool load(XML_File& element);

    // Properties (the point's sign operations read and write them).
    std::string text = "Object";
    RGBAColor borderColor{0.0f, 0.0f, 0.0f, 1.0f};
    RGBAColor textColor{0.0f, 0.0f, 0.0f, 1.0f};
    int borderType = 2;
    int backRounded = 0;
    float distance = 100.0f;
    double backAlpha = 1.0;
    RGBAColor arrowColor{0.6f, 0.6f, 0.6f, 1.0f};
    int arrowType = 2;
    RGBAColor frameColor{0.9f, 0.9f, 0.2f, 1.0f};
    float height = 50.0f;
    int frame = 1;
    std::string picFileName = ".\\default.jpg";
    bool antialiasing = false;
    float textDesc = 0.0f;
    int orientation = 1;
    float scaleFac = 0.25f;

    bool selected = false;
    bool outsideModel = false;
    int cameraFacing = 1;
    unsigned textureHandle = 0;
    unsigned fileHandle = 0;
    double pictureWidth = 0.0, pictureHeightPixels = 0.0, pictureAspect = 0.0;
    float textWidth = 0.0f, textHeight = 0.0f;
    float margin = 0.0f, borderWidth = 0.0f;
    float boardWidth = 0.0f;
    double centreX = 0.0, centreY = 0.0;
    double pictureHeight = 0.0;
    int displayLists[5] = {-1, -1, -1, -1, -1};
    bool changed = true;
    bool poleChanged = true;
    bool pictureDirty = true;
    double fontPrecision = 5.0;
    double positionTolerance = 5.0;

private:
    static std::unique_ptr<POIDraw3D> makeStrategy(int type);

    int type_ = 2;
    std::unique_ptr<POIDraw3D> strategy_;
    POI* owner_ = nullptr;
};
