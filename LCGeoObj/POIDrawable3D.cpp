/*
 * Keeps the state of a 3D sign and prepares everything its strategy needs for drawing. draw()
 * first brings the sign up to date (terrain place, font generation) and then hands over to the
 * strategy chosen by setDrawType(). Changes are not drawn at once: they raise changed, poleChanged
 * or pictureDirty. The font belongs to the whole process, and its generation number tells each
 * sign when its own lists are out of date. OpenGL lists are deleted only inside drawing code; the
 * destructor merely hands their names on.
 */
#include "LCGeoObj/POIDrawable3D.h"

#include "LCGeoObj/POI.h"
#include "LCGeoObj/POIDraw.h"
#include "LCGeoObj/POIDrawable2D.h"
#include "LCGeoObj/RetiredLists.h"
#include "LCGeoObj/ViewHooks.h"
#include "UtilsLib/SharedException.h"
#include "UtilsLib/XML_File.h"
#include "render/fonts/FontLocator.h"
#include "render/fonts/GlttFont.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <iostream>

namespace {

// The font state of every 3D sign; GUI thread only.
struct SignFontState {
    std::unique_ptr<GlttFace> face;
    std::unique_ptr<GlttFont> font;
    std::string fileName;
    int generation = 0;  // counts new font files
    // Starts at -1 while generation starts at 0, so the first signFont() call makes its attempt.
    int failedAt = -1;   // the generation whose font could not be had
};

// Built on first use, so a sign created during static initialisation still finds the state ready.
SignFontState& fontState() {
    static SignFontState state;
    return state;
}

constexpr double kFontPrecision = 5.0;
constexpr int kFontPointSize = 128;

}  // namespace

// --- Construction --------------------------------------------------------------------------------

POIDrawable3D::POIDrawable3D(POI* owner) : owner_(owner) {
    pickable = true;
    quadric_ = gluNewQuadric();
    if (!quadric_) throw SharedException("Out of memory", -1);
    gluQuadricOrientation(quadric_, GLU_INSIDE);
    // The virtual call runs this class's own measureText(), even while a derived sign is being
    // built. With a font at hand it replaces the default height of 50 by one taken from the text.
    measureText();
}

// The delegated constructor has finished before setDrawType() runs, so if that throws, the
// destructor still frees the quadric. The measures taken so far are those of the default text
// "Object"; the kind's name replaces it here.
POIDrawable3D::POIDrawable3D(POI* owner, int type) : POIDrawable3D(owner) { setDrawType(type); }

POIDrawable3D::POIDrawable3D(const POIDrawable3D& o) : DrawableObject(o) {
    geo::forgetDisplay(this);
    quadric_ = gluNewQuadric();
    if (!quadric_) throw SharedException("Out of memory", -1);
    gluQuadricOrientation(quadric_, GLU_INSIDE);
    // Must come before the properties: a first real type applies the configured defaults and the
    // text becomes the kind's name. Done later, it would overwrite the copied values.
    setDrawType(o.type_);
    text = o.text;
    borderColor = o.borderColor;
    textColor = o.textColor;
    borderType = o.borderType;
    backRounded = o.backRounded;
    distance = o.distance;
    backAlpha = o.backAlpha;
    arrowColor = o.arrowColor;
    arrowType = o.arrowType;
    frameColor = o.frameColor;
    height = o.height;
    frame = o.frame;
    picFileName = o.picFileName;
    antialiasing = o.antialiasing;
    textDesc = o.textDesc;
    orientation = o.orientation;
    scaleFac = o.scaleFac;
    outsideModel = o.outsideModel;
    cameraFacing = o.cameraFacing;
    // The measures are copied too, so the copy keeps a board size even when measureText() finds no
    // font and leaves them alone.
    textWidth = o.textWidth;
    textHeight = o.textHeight;
    margin = o.margin;
    borderWidth = o.borderWidth;
    boardWidth = o.boardWidth;
    centreX = o.centreX;
    centreY = o.centreY;
    pictureHeight = o.pictureHeight;
    // The list numbers stay at -1 in the copy. Sharing them would let two signs delete the same
    // OpenGL lists, so the copy compiles its own.
    changed = poleChanged = pictureDirty = true;
}

POIDrawable3D::~POIDrawable3D() {
    // The display lists belong to the 3D view's context, which need not be
    // current here: the next 3D draw deletes them.
    std::vector<unsigned> lists;
    // Both -1 (never made) and 0 (glGenLists failed) are passed over.
    for (int list : displayLists)
        if (list > 0) lists.push_back(static_cast<unsigned>(list));
    geo::retireDisplayLists(lists);
    releaseSignPicture(picture);
    if (quadric_) gluDeleteQuadric(quadric_);
}

// Null is a valid result: draw() returns early for such a sign.
std::unique_ptr<POIDraw3D> POIDrawable3D::makeStrategy(int type) {
    switch (type) {
        case 0:
            return std::make_unique<PicSignDraw3D>();
        case 1:
            return std::make_unique<TextSignDraw3D>();
        default:
            return nullptr;
    }
}

void POIDrawable3D::setDrawType(int type) {
    const bool hadStrategy = strategy_ != nullptr;
    strategy_ = makeStrategy(type);
    // Defaults are applied only when going from no strategy to a real one. Changing 0 to 1 keeps
    // the present look; going 0, 2, 0 applies them again, because type 2 drops the strategy in
    // between.
    if (strategy_ && !hadStrategy) strategy_->applyDefaults(*this);
    type_ = type;
    // Overwritten on each call, even for the same type, so a caller that wants its own text sets
    // it afterwards.
    text = POI::kindNameFor(4, type).toLatin1().toStdString();
    changed = true;
}

void POIDrawable3D::loadPicture(const std::string& fileName) {
    if (fileName.empty()) return;
    picFileName = fileName;
    changed = true;
    pictureDirty = true;
}

// --- Font ----------------------------------------------------------------------------------------

const std::string& POIDrawable3D::fontFileName() { return fontState().fileName; }

void POIDrawable3D::setFontFile(const std::string& path) {
    SignFontState& st = fontState();
    // The same name leaves the generation alone, so no sign rebuilds its lists for nothing.
    if (path == st.fileName) return;
    // Name and generation change before the file is opened. If opening throws, the signs still
    // notice the change, and signFont() counts the failure against the new file.
    st.fileName = path;
    st.face.reset();
    st.font.reset();
    ++st.generation;
    auto face = std::make_unique<GlttFace>();
    if (!face->open(path)) throw SharedException("Error opening TrueType font " + path, -1);
    // Stored only after a successful open, so a face that is not null is an opened one.
    st.face = std::move(face);
}

void POIDrawable3D::loadFont() {
    // The sign font of the system in place of a fonts folder.
    const std::string path = locateFontFile("Liberation Sans");
    // With no path found the face simply stays null; callers test for that.
    if (!path.empty()) setFontFile(path);
}

void POIDrawable3D::createFont() {
    SignFontState& st = fontState();
    // The old font goes first, so on any failure below st.font is null, which is how signFont()
    // recognises it.
    st.font.reset();
    if (!st.face) loadFont();
    if (!st.face) return;
    auto font = std::make_unique<GlttFont>(GlttFontKind::Polygon, *st.face);
    font->setPrecision(kFontPrecision);
    if (font->create(kFontPointSize) && font->usable()) st.font = std::move(font);
}

GlttFont* POIDrawable3D::signFont() {
    SignFontState& st = fontState();
    if (st.font) return st.font.get();
    // Tried and failed with this font file: not again (nor reported again)
    // until another file is set.
    if (st.failedAt == st.generation) return nullptr;
    // A missing file, face or font ends in the one handler below, which turns it into a null
    // result.
    try {
        if (!st.face) {
            if (!st.fileName.empty())
                setFontFile(st.fileName);
            else
                loadFont();
        }
        if (!st.face) throw SharedException("No face set for sign text", -1);
        createFont();
        if (!st.font) throw SharedException("No font created for sign text", -1);
    } catch (const SharedException&) {
        // Reported once (the exception wrote its text); the signs are drawn
        // without their texts.
        std::cerr << "3D signs are drawn without text." << std::endl;
        // Taken after the attempt, since loading may itself raise the generation. Example: at
        // generation 0, loadFont() raises it to 1 and the open fails, so failedAt becomes 1 and
        // later calls return null at once. A new file makes it 2, and the next call tries again.
        st.failedAt = st.generation;
        return nullptr;
    }
    return st.font.get();
}

void POIDrawable3D::measureText() {
    GlttFont* font = signFont();
    if (!font) return;
    textWidth = static_cast<float>(font->width(text));
    textHeight = static_cast<float>(font->height());
    textDesc = static_cast<float>(font->descender());
    // An empty text measures 0 wide; the fallback keeps the board from collapsing to its margins.
    if (textWidth <= 0.0f) textWidth = 128.0f;
    if (textHeight <= 0.0f) textHeight = 32.0f;
    // Margins and border follow the text height. With width 400, height 150 and scaleFac 0.25:
    // margin 30, borderWidth 6, boardWidth (60 + 400) * 0.25 = 115. Only boardWidth carries the
    // scale; the other measures stay in font units.
    margin = 0.2f * textHeight;
    borderWidth = 0.2f * margin;
    boardWidth = (2.0f * margin + textWidth) * scaleFac;
    centreX = textWidth / 2.0;
    centreY = (textHeight - textDesc) / 2.0;
    pictureHeight = textWidth * picture.aspect;
    // Replaces whatever height was set or loaded before, whenever a font is available.
    height = textHeight + 10.0f;
}

// --- Picture -------------------------------------------------------------------------------------

void POIDrawable3D::updateTexture() {
    // The default picture stands in for drawing only; picFileName keeps the
    // name the sign was given.
    loadSignPicture(picture, picFileName, "_3D");
    // Same formula as in measureText(), repeated because the aspect may only be known once the
    // picture is loaded.
    pictureHeight = textWidth * picture.aspect;
}

// --- Terrain ---------------------------------------------------------------------------------------

bool POIDrawable3D::settleOnTerrain() {
    if (!owner_ || !ViewHooks::current().map2DTo3DPoint) return false;
    const P3D ground = map2DTo3DPoint(owner_->position2D());
    // The tolerance keeps small terrain refinements from recompiling the sign. With the default 5,
    // a point 3 away from the ground stays and one 10 away moves.
    if ((ground - owner_->position3D()).length() <= positionTolerance) return false;
    changed = true;
    owner_->setModelPosition3D(ground.x, ground.y, ground.z);
    return true;
}

void POIDrawable3D::draw() {
    // Done before the visibility test, so even a hidden sign uses the current context to clear
    // lists left by deleted signs.
    geo::deleteRetiredDisplayLists();
    if (!visible || !strategy_) return;
    settleOnTerrain();
    // A new sign holds -1, which no generation equals, so its first draw passes through here as
    // well.
    if (fontGeneration_ != fontState().generation) {
        // A new font file: every list is rebuilt.
        deleteLists();
        fontGeneration_ = fontState().generation;
        changed = poleChanged = true;
    }
    strategy_->draw(*this);
}

// --- Display lists -------------------------------------------------------------------------------

void POIDrawable3D::deleteLists() {
    for (int& list : displayLists) {
        if (list >= 0) glDeleteLists(static_cast<GLuint>(list), 1);
        // Resetting the slot matters: OpenGL may give the freed number to another list, which a
        // stale entry would then call or delete.
        list = -1;
    }
}

void POIDrawable3D::beginList(int index, bool execute) {
    int& list = displayLists[index];
    if (list >= 0) glDeleteLists(static_cast<GLuint>(list), 1);
    list = static_cast<int>(glGenLists(1));
    ++listCompiles[index];
    // With execute the list is also drawn while it is compiled, so a changed sign appears in the
    // same frame. endList() must follow before another list is begun, as OpenGL cannot nest list
    // definitions.
    glNewList(static_cast<GLuint>(list), execute ? GL_COMPILE_AND_EXECUTE : GL_COMPILE);
}

// The index is not needed: OpenGL closes the one list that is open.
void POIDrawable3D::endList(int) { glEndList(); }

void POIDrawable3D::callList(int index) const {
    if (displayLists[index] > 0) glCallList(static_cast<GLuint>(displayLists[index]));
}

// --- XML -----------------------------------------------------------------------------------------

void POIDrawable3D::save(XML_File& e) const {
    // Text is stored as Latin-1, the picture name below in the local 8-bit encoding; load() must
    // decode each the same way.
    e.writeString(QStringLiteral("Text"), QString::fromLatin1(text.c_str()));
    e.writeColor(QStringLiteral("BorderColor"), borderColor);
    e.writeColor(QStringLiteral("TextColor"), textColor);
    e.writeInt(QStringLiteral("BorderType"), borderType);
    e.writeBool(QStringLiteral("BackRounded"), backRounded != 0);
    e.writeDouble(QStringLiteral("Distance"), distance);
    e.writeDouble(QStringLiteral("BackAlpha"), backAlpha);
    e.writeColor(QStringLiteral("ArrowColor"), arrowColor);
    e.writeInt(QStringLiteral("ArrowType"), arrowType);
    e.writeColor(QStringLiteral("FrameColor"), frameColor);
    e.writeDouble(QStringLiteral("Height"), height);
    e.writeInt(QStringLiteral("Frame"), frame);
    e.writeString(QStringLiteral("PicFileName"), QString::fromLocal8Bit(picFileName.c_str()));
    e.writeBool(QStringLiteral("antiAliasing"), antialiasing);
    e.writeDouble(QStringLiteral("TextDesc"), textDesc);
    e.writeInt(QStringLiteral("Orientation"), orientation);
    e.writeDouble(QStringLiteral("ScaleFac"), scaleFac);
}

bool POIDrawable3D::load(XML_File& element) {
    XML_File e(element);
    e.setDirectValues(true);
    auto inRange = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    // A missing text gives an empty one, while the other properties fall back to their present
    // value.
    text = e.readString(QStringLiteral("Text"), QString()).toLatin1().toStdString();
    // Both flags are raised before the first range check, so a load that stops halfway still gets
    // the values read so far redrawn.
    changed = true;
    poleChanged = true;
    borderColor = e.readColor(QStringLiteral("BorderColor"), borderColor);
    textColor = e.readColor(QStringLiteral("TextColor"), textColor);
    borderType = e.readInt(QStringLiteral("BorderType"), borderType);
    if (!inRange(borderType, 0, 2)) return false;
    backRounded = e.readBool(QStringLiteral("BackRounded"), backRounded != 0) ? 1 : 0;
    distance = static_cast<float>(e.readDouble(QStringLiteral("Distance"), distance));
    backAlpha = e.readDouble(QStringLiteral("BackAlpha"), backAlpha);
    arrowColor = e.readColor(QStringLiteral("ArrowColor"), arrowColor);
    frameColor = e.readColor(QStringLiteral("FrameColor"), frameColor);
    height = static_cast<float>(e.readDouble(QStringLiteral("Height"), height));
    frame = e.readInt(QStringLiteral("Frame"), frame);
    if (!inRange(frame, 0, 1)) return false;
    // A picture missing now keeps its name; drawing shows the default.
    picFileName = signPictureName(
        e.readFileName(QStringLiteral("PicFileName"), QString::fromLocal8Bit(picFileName.c_str())));
    pictureDirty = true;
    antialiasing = e.readBool(QStringLiteral("antiAliasing"), antialiasing);
    textDesc = static_cast<float>(e.readDouble(QStringLiteral("TextDesc"), textDesc));
    arrowType = e.readInt(QStringLiteral("ArrowType"), arrowType);
    if (!inRange(arrowType, 0, 3)) return false;
    orientation = e.readInt(QStringLiteral("Orientation"), orientation);
    if (!inRange(orientation, 0, 3)) return false;
    scaleFac = static_cast<float>(e.readDouble(QStringLiteral("ScaleFac"), scaleFac));
    return true;
}
