#include "LCGeoObj/POIDrawable2D.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/POIDraw.h"
#include "UtilsLib/SharedException.h"
#include "UtilsLib/XML_File.h"
#include "render/fonts/FontLocator.h"
#include "render/fonts/GlttFont.h"

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>

#include <GL/gl.h>

#include <vector>

namespace {

// The sign font shared by every 2D sign: the face, the polygon font built on
// it and the name of the file opened as the face.
struct SharedFont {
    std::unique_ptr<GlttFace> face;
    std::unique_ptr<GlttFont> font;
    std::string file;
};

SharedFont& sharedFontState() {
    static SharedFont state;
    return state;
}

// Lists of signs gone since, each deleted by the next sign draw in its context.
struct OrphanList {
    const void* context;
    GLuint list;
};

std::vector<OrphanList>& orphanLists() {
    static std::vector<OrphanList> lists;
    return lists;
}

}  // namespace

std::string signPictureName(const QString& fileName) {
    if (fileName.trimmed().isEmpty()) return kDefaultSignPicture;
    return fileName.toLocal8Bit().toStdString();
}

POIDrawable2D::POIDrawable2D(POI* owner) : owner_(owner) {}

POIDrawable2D::POIDrawable2D(POI* owner, int type) : owner_(owner) { setDrawType(type); }

POIDrawable2D::POIDrawable2D(const POIDrawable2D& o)
    : DrawableObject(o),
      hitBox(o.hitBox),
      pictureAspect(o.pictureAspect),
      fadeOut(o.fadeOut),
      fadeLevel(o.fadeLevel),
      textHeight(o.textHeight),
      fontPrecision(o.fontPrecision),
      text_(o.text_),
      borderColor_(o.borderColor_),
      textColor_(o.textColor_),
      borderType_(o.borderType_),
      strategy_(makeStrategy(o.drawType_)),
      drawType_(o.drawType_),
      backRounded_(o.backRounded_),
      distance_(o.distance_),
      backAlpha_(o.backAlpha_),
      arrowColor_(o.arrowColor_),
      frameColor_(o.frameColor_),
      height_(o.height_),
      frame_(o.frame_),
      picFileName_(o.picFileName_),
      markerType_(o.markerType_),
      textWidth_(o.textWidth_),
      orientation_(o.orientation_),
      scaleFac_(o.scaleFac_),
      antiAliasing_(o.antiAliasing_),
      reservedInt_(o.reservedInt_),
      reservedReal1_(o.reservedReal1_),
      reservedReal2_(o.reservedReal2_) {
    // The copy keeps the other's look: the type's strategy is made without
    // laying the configured defaults over the copied values.
    geo::forgetDisplay(this);
}

POIDrawable2D::~POIDrawable2D() {
    releaseSignPicture(picture);
    releaseDisplayList();
}

// ------------------------------------------------------------------ drawing

void POIDrawable2D::draw() {
    if (!visible || !strategy_) return;
    deleteOrphanLists();
    // Steps of a tenth, counted on the grid of tenths: repeated additions of
    // 0.1 would end a hair away from 0 and 1 and never finish the fade.
    const int step = fadeOut ? (fadeLevel > 0.0 ? -1 : 0) : (fadeLevel < 1.0 ? 1 : 0);
    if (step != 0) {
        fadeLevel = std::clamp(std::round(fadeLevel * 10.0) + step, 0.0, 10.0) / 10.0;
        GeoObjectManager::instance()->redraw2D = true;
    }
    strategy_->draw(*this);
}

bool POIDrawable2D::isHit(double x, double y, double) const { return hitBox.contains(P2D(x, y)); }

void POIDrawable2D::updateTexture() {
    if (!pictureDirty) return;
    if (loadSignPicture(picture, picFileName_, "_2D") || picture.width > 0) pictureAspect = picture.aspect;
    pictureDirty = false;
}

const void* POIDrawable2D::currentContext() { return QOpenGLContext::currentContext(); }

void POIDrawable2D::releaseDisplayList() {
    if (displayList < 0) return;
    const void* current = currentContext();
    if (current && current == displayListContext)
        glDeleteLists(static_cast<GLuint>(displayList), 1);
    else if (displayListContext)
        orphanLists().push_back({displayListContext, static_cast<GLuint>(displayList)});
    displayList = -1;
    displayListContext = nullptr;
}

void POIDrawable2D::deleteOrphanLists() {
    auto& lists = orphanLists();
    if (lists.empty()) return;
    const void* current = currentContext();
    if (!current) return;
    for (auto it = lists.begin(); it != lists.end();) {
        if (it->context == current) {
            glDeleteLists(it->list, 1);
            it = lists.erase(it);
        } else {
            ++it;
        }
    }
}

// --------------------------------------------------------------------- font

GlttFace* POIDrawable2D::sharedFace() { return sharedFontState().face.get(); }
GlttFont* POIDrawable2D::sharedFont() { return sharedFontState().font.get(); }
const std::string& POIDrawable2D::sharedFontFile() { return sharedFontState().file; }

void POIDrawable2D::resetSharedFont() {
    SharedFont& f = sharedFontState();
    f.font.reset();
    f.face.reset();
    f.file.clear();
}

void POIDrawable2D::loadFont() {
    // "Arial" of the sign font resolves to its metric twin Liberation Sans.
    const std::string path = locateFontFile("Arial");
    if (path.empty()) return;
    setFontFile(path);
}

int POIDrawable2D::setFontFile(const std::string& path) {
    SharedFont& f = sharedFontState();
    if (path == f.file) return 0;
    f.file = path;
    f.face = std::make_unique<GlttFace>();
    if (!f.face->open(path)) throw SharedException("Error opening TrueType font " + path, -1);
    f.font.reset();
    return 1;
}

void POIDrawable2D::setFontFace(const GlttFace& face) {
    SharedFont& f = sharedFontState();
    f.face = std::make_unique<GlttFace>(face);
}

void POIDrawable2D::createFont() {
    SharedFont& f = sharedFontState();
    f.font.reset();
    if (!f.face) loadFont();
    if (!f.face) return;
    f.font = std::make_unique<GlttFont>(GlttFontKind::Polygon, *f.face);
    f.font->setPrecision(fontPrecision);
    if (!f.font->create(128)) f.font.reset();
}

void POIDrawable2D::measureText() {
    const GlttFont* font = sharedFont();
    if (!font) return;
    textWidth_ = static_cast<float>(font->width(text_));
    textHeight = static_cast<float>(font->height());
    if (!(textWidth_ > 0.0f)) textWidth_ = 128.0f;
    if (!(textHeight > 0.0f)) textHeight = 32.0f;
}

std::unique_ptr<POIDraw2D> POIDrawable2D::makeStrategy(int type) {
    switch (type) {
        case 0:
            return std::make_unique<PicSignDraw2D>();
        case 1:
            return std::make_unique<TextSignDraw2D>();
        case 2:
            return std::make_unique<MarkerDraw2D>();
        case 3:
            return std::make_unique<AnnotationDraw2D>();
        default:
            return nullptr;
    }
}

void POIDrawable2D::setDrawType(int type) {
    const bool hadStrategy = strategy_ != nullptr;
    strategy_ = makeStrategy(type);
    if (strategy_ && !hadStrategy) strategy_->applyDefaults(*this);
    drawType_ = type;
    setText(POI::kindNameFor(type, 2).toLatin1().toStdString());
}

void POIDrawable2D::loadPicture(const std::string& fileName) {
    if (fileName.empty()) return;
    picFileName_ = fileName;
    pictureDirty = true;
}

void POIDrawable2D::save(XML_File& e) const {
    e.writeString(QStringLiteral("Text"), QString::fromLatin1(text_.c_str()));
    e.writeColor(QStringLiteral("BorderColor"), borderColor_);
    e.writeColor(QStringLiteral("TextColor"), textColor_);
    e.writeInt(QStringLiteral("BorderType"), borderType_);
    e.writeBool(QStringLiteral("BackRounded"), backRounded_ != 0);
    e.writeDouble(QStringLiteral("Distance"), distance_);
    e.writeDouble(QStringLiteral("BackAlpha"), backAlpha_);
    e.writeColor(QStringLiteral("ArrowColor"), arrowColor_);
    e.writeColor(QStringLiteral("FrameColor"), frameColor_);
    e.writeDouble(QStringLiteral("Height"), height_);
    e.writeInt(QStringLiteral("Frame"), frame_);
    e.writeString(QStringLiteral("PicFileName"), QString::fromLocal8Bit(picFileName_.c_str()));
    e.writeInt(QStringLiteral("MarkerType"), markerType_);
    e.writeBool(QStringLiteral("antiAliasing"), antiAliasing_);
    e.writeInt(QStringLiteral("Orientation"), orientation_);
    e.writeDouble(QStringLiteral("ScaleFac"), scaleFac_);
}

bool POIDrawable2D::load(XML_File& element) {
    XML_File e(element);
    e.setDirectValues(true);
    auto inRange = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    text_ = e.readString(QStringLiteral("Text"), QString()).toLatin1().toStdString();
    changed = true;
    borderColor_ = e.readColor(QStringLiteral("BorderColor"), borderColor_);
    textColor_ = e.readColor(QStringLiteral("TextColor"), textColor_);
    borderType_ = e.readInt(QStringLiteral("BorderType"), borderType_);
    if (!inRange(borderType_, 0, 2)) return false;
    backRounded_ = e.readBool(QStringLiteral("BackRounded"), backRounded_ != 0) ? 1 : 0;
    distance_ = static_cast<float>(e.readDouble(QStringLiteral("Distance"), distance_));
    backAlpha_ = static_cast<float>(e.readDouble(QStringLiteral("BackAlpha"), backAlpha_));
    arrowColor_ = e.readColor(QStringLiteral("ArrowColor"), arrowColor_);
    frameColor_ = e.readColor(QStringLiteral("FrameColor"), frameColor_);
    height_ = static_cast<float>(e.readDouble(QStringLiteral("Height"), height_));
    frame_ = e.readInt(QStringLiteral("Frame"), frame_);
    if (!inRange(frame_, 0, 1)) return false;
    const QString pic =
        e.readFileName(QStringLiteral("PicFileName"), QString::fromLocal8Bit(picFileName_.c_str()));
    picFileName_ = signPictureName(pic);
    pictureDirty = true;
    markerType_ = e.readInt(QStringLiteral("MarkerType"), markerType_);
    if (!inRange(markerType_, 0, 3)) return false;
    antiAliasing_ = e.readBool(QStringLiteral("antiAliasing"), antiAliasing_);
    orientation_ = e.readInt(QStringLiteral("Orientation"), orientation_);
    if (!inRange(orientation_, 0, 3)) return false;
    scaleFac_ = static_cast<float>(e.readDouble(QStringLiteral("ScaleFac"), scaleFac_));
    return true;
}
