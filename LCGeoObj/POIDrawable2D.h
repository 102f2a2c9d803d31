#pragma once
// The 2D sign of a point object: every property of the sign as the 2D map
// draws it (picture point, text point, marker or annotation), saved in the
// element "POIDrawable2D" of the point, and the drawing strategy of its type.
// The picture texture, the sign font and the drawing come with the signs'
// drawing.

#include "LCGeoObj/GeoServices.h"
#include "LCGeoObj/SignPicture.h"
#include "geometry/core/BBox2D.h"
#include "geometry/core/RGBAColor.h"

#include <memory>
#include <string>

class POI;
class POIDraw2D;
class XML_File;

class POIDrawable2D : public DrawableObject {
public:
    // A sign without drawing type (4, draws nothing).
    explicit POIDrawable2D(POI* owner);
    // A sign of a type with the configured defaults of its kind.
    POIDrawable2D(POI* owner, int type);
    // Every property of the other sign and its type; no owner, not
    // selected, the picture to be loaded again.
    POIDrawable2D(const POIDrawable2D& other);
    POIDrawable2D& operator=(const POIDrawable2D&) = delete;
    ~POIDrawable2D() override;

    void draw() override {}

    // 0 picture, 1 text point, 2 marker, 3 annotation, other none. A first
    // real type brings the configured defaults of its kind; the text becomes
    // the kind's name.
    void setDrawType(int type);
    int drawType() const { return drawType_; }

    // Setters of the properties (those that the annotation's compile depends
    // on mark the sign changed).
    void setReservedInt(int v) { reservedInt_ = v; }
    int reservedInt() const { return reservedInt_; }
    void setDistance(float v) { distance_ = v; }
    float distance() const { return distance_; }
    void setBackAlpha(double v) { backAlpha_ = static_cast<float>(v), changed = true; }
    float backAlpha() const { return backAlpha_; }
    void setArrowColor(const RGBAColor& c) { arrowColor_ = c; }
    RGBAColor arrowColor() const { return arrowColor_; }
    void setHeight(float v) { height_ = v; }
    float height() const { return height_; }
    void setFrameColor(const RGBAColor& c) { frameColor_ = c, changed = true; }
    RGBAColor frameColor() const { return frameColor_; }
    void setBackRounded(int v) { backRounded_ = v; }
    int backRounded() const { return backRounded_; }
    void setReservedReal1(float v) { reservedReal1_ = v; }
    void setReservedReal2(float v) { reservedReal2_ = v; }
    void setFrame(int v) { frame_ = v; }
    int frame() const { return frame_; }
    // 8-bit (Latin-1) text.
    void setText(const std::string& text) { text_ = text, changed = true; }
    std::string text() const { return text_; }
    // Ignored when empty; otherwise the picture is loaded again on the next
    // draw.
    void loadPicture(const std::string& fileName);
    void setOwner(POI* owner) { owner_ = owner; }
    POI* owner() const { return owner_; }
    void setBorderColor(const RGBAColor& c) { borderColor_ = c; }
    RGBAColor borderColor() const { return borderColor_; }
    void setBorderType(int v) { borderType_ = v; }
    int borderType() const { return borderType_; }
    void setTextColor(const RGBAColor& c) { textColor_ = c, changed = true; }
    RGBAColor textColor() const { return textColor_; }
    void setSelected(bool on) { selected_ = on; }
    bool isSelected() const { return selected_; }
    void setMarkerType(int v) { markerType_ = v; }
    int markerType() const { return markerType_; }
    void setChanged(bool on) { changed = on; }
    void setScaleFac(double v) { scaleFac_ = static_cast<float>(v), changed = true; }
    float scaleFac() const { return scaleFac_; }
    void setHitBox(const BBox2D& box) { hitBox = box; }
    // Stores the name without reloading the picture.
    void setPicFileName(const std::string& fileName) { picFileName_ = fileName; }
    std::string picFileName() const { return picFileName_; }
    void setOrientation(int v) { orientation_ = v; }
    int orientation() const { return orientation_; }
    void setAntiAliasing(bool on) { antiAliasing_ = on; }
    bool antiAliasing() const { return antiAliasing_; }
    float fontSize() const { return 128.0f; }
    float textWidth() const { return textWidth_; }
    POIDraw2D* strategy() const { return strategy_.get(); }

    void save(XML_File& element) const;
    // False on a value out of range, keeping what was read before it.
    bool load(XML_File& element);

    bool changed = true;
    bool pictureDirty = true;
    BBox2D hitBox{P2D(0.0, 0.0), P2D(0.0, 0.0)};
    double pictureAspect = 1.0;
    bool fadeOut = false;
    double fadeLevel = 0.0;
    int displayList = -1;
    unsigned textureHandle = 0;
    unsigned fileHandle = 0;
    float textHeight = 0.0f;
    double fontPrecision = 5.0;

private:
    static std::unique_ptr<POIDraw2D> makeStrategy(int type);

    std::string text_ = "Object";
    RGBAColor borderColor_{0.0f, 0.0f, 0.0f, 1.0f};
    RGBAColor textColor_{0.0f, 0.0f, 0.0f, 1.0f};
    int borderType_ = 2;
    std::unique_ptr<POIDraw2D> strategy_;
    int drawType_ = 4;
    int backRounded_ = 1;
    float distance_ = 32.0f;
    float backAlpha_ = 1.0f;
    RGBAColor arrowColor_{1.0f, 1.0f, 1.0f, 1.0f};
    RGBAColor frameColor_{0.9f, 0.9f, 0.2f, 1.0f};
    float height_ = 16.0f;
    int frame_ = 1;
    POI* owner_ = nullptr;
    std::string picFileName_ = ".\\default.jpg";
    bool selected_ = false;
    int markerType_ = 0;
    float textWidth_ = 0.0f;
    int orientation_ = 1;
    float scaleFac_ = 1.0f;
    bool antiAliasing_ = false;
    int reservedInt_ = 0;
    float reservedReal1_ = 1.0f;
    float reservedReal2_ = 1.0f;
};

// The picture file name a sign keeps for a name read from a file: the name
// as stored, also when the file is missing now (the drawing shows the default
// picture then); the default picture for an empty name.
std::string signPictureName(const QString& fileName);
