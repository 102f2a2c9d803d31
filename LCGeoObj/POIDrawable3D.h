#pragma once
// The 3D sign of a point object: a picture board or a text board standing on
// a pole above the point's place on the terrain. It holds every property of
// the sign, saved in the element "POIDrawable3D" of the point, the measures
// of its board and the drawing strategy of its type. It measures its text
// with one process-wide polygon font (Liberation Sans at 128 points, found
// through fontconfig, or a file set with setFontFile), loads its picture as a
// texture and settles on the terrain as finer terrain arrives. Drawing builds
// the sign from five display lists (0 material and place, 1 pole, 2 closing
// state, 3 selection frame, 4 board), recompiled only after a change.
//
// A sign whose font cannot be had is drawn without its text; the failure is
// reported once on the error stream.

#include "LCGeoObj/GeoServices.h"
#include "LCGeoObj/SignPicture.h"
#include "geometry/core/RGBAColor.h"

#include <memory>
#include <string>

struct GLUquadric;
class GlttFont;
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

    // Nothing while invisible or without a strategy; otherwise the sign
    // settles on the terrain and its strategy draws it (GL context current).
    void draw() override;
    // Moves the point onto the terrain under its 2D position when that lies
    // farther than the position tolerance from its 3D position; true when it
    // moved. Nothing without a 3D view that answers terrain points.
    bool settleOnTerrain();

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
    // The picture as a texture (the default picture standing in for drawing
    // when it cannot be loaded; the stored name stays).
    void updateTexture();
    // Drops the five display lists (GL context current).
    void deleteLists();

    // The shared sign font. setFontFile opens another TrueType file (throws
    // SharedException when it cannot be opened); loadFont opens the system's
    // sign font; createFont builds the polygon font on the face.
    static void setFontFile(const std::string& path);
    static void loadFont();
    static void createFont();
    // The shared font, made when missing; null (reported once) when none
    // can be had. Never throws.
    static GlttFont* signFont();
    static const std::string& fontFileName();

    // Strategies' common drawing: the board with a picture or with the text.
    void drawSign(bool picture);
    // How often each list was compiled (diagnostics).
    int listCompiles[5] = {0, 0, 0, 0, 0};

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
    SignPicture picture;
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
    // Starts a list in place of an old one (deleted first); executed while
    // compiled unless `execute` is false.
    void beginList(int index, bool execute = true);
    void endList(int index);
    void callList(int index) const;
    void drawPictureBoard(float w, float hp);
    void drawTextBoard(float w);
    void drawPole(float r);

    GLUquadric* quadric_ = nullptr;
    int fontGeneration_ = -1;

    int type_ = 2;
    std::unique_ptr<POIDraw3D> strategy_;
    POI* owner_ = nullptr;
};
