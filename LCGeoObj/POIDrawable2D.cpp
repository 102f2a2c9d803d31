/*
 * Keeps the look of a 2D sign, picks the strategy that draws its kind, and writes and reads the
 * look as XML. The draw type decides the strategy through makeStrategy(), and the configured
 * defaults are laid over the sign only when it gets a strategy without having had one. Loading and
 * picture changes do no drawing work; they store values and raise flags for later.
 */
#include "LCGeoObj/POIDrawable2D.h"

#include "LCGeoObj/POI.h"
#include "LCGeoObj/POIDraw.h"
#include "UtilsLib/XML_File.h"

#include <QFileInfo>

// A name of blanks alone counts as empty and gives the default picture. Any other name is kept as
// it is, outer blanks included, in the local 8-bit encoding that save() converts back from.
std::string signPictureName(const QString& fileName) {
    if (fileName.trimmed().isEmpty()) return kDefaultSignPicture;
    return fileName.toLocal8Bit().toStdString();
}

POIDrawable2D::POIDrawable2D(POI* owner) : owner_(owner) {}

// The type is set in the body, when all members exist, because the defaults go through the sign's
// setters.
POIDrawable2D::POIDrawable2D(POI* owner, int type) : owner_(owner) { setDrawType(type); }

// The owner is not among the copied members, so the copy does not take over the other's. The
// strategy is made anew, since it belongs to one sign and an annotation's strategy remembers its
// last compile.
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

// Defined here, where POIDraw.h is included, because deleting the strategy needs the complete
// type.
POIDrawable2D::~POIDrawable2D() = default;

// An unknown type gives null, which leaves the sign without a strategy.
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

// Changing from one known kind to another keeps the present colours and sizes: going from 0 to 1
// swaps only the strategy and the text. Passing through an unknown type drops the strategy, so the
// next known type lays the defaults again. The text is replaced by the kind's name on every call,
// so a text of one's own has to be set afterwards.
void POIDrawable2D::setDrawType(int type) {
    const bool hadStrategy = strategy_ != nullptr;
    strategy_ = makeStrategy(type);
    if (strategy_ && !hadStrategy) strategy_->applyDefaults(*this);
    drawType_ = type;
    setText(POI::kindNameFor(type, 2).toLatin1().toStdString());
}

// Only notes the name and marks the picture dirty; no file is read here. An empty name keeps the
// present picture, unlike in signPictureName().
void POIDrawable2D::loadPicture(const std::string& fileName) {
    if (fileName.empty()) return;
    picFileName_ = fileName;
    pictureDirty = true;
}

// The names must match those in load(). The draw type is not written here, nor are passing states
// such as fade level and pick box.
void POIDrawable2D::save(XML_File& e) const {
    e.writeString(QStringLiteral("Text"), QString::fromLatin1(text_.c_str()));
    e.writeColor(QStringLiteral("BorderColor"), borderColor_);
    e.writeColor(QStringLiteral("TextColor"), textColor_);
    e.writeInt(QStringLiteral("BorderType"), borderType_);
    // Stored as a flag, so any value other than 0 comes back as 1.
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

// Values are stored as they are read, and the first one out of range ends the reading with false.
// What was read up to then stays in the sign, so after a failure the old look is not restored.
bool POIDrawable2D::load(XML_File& element) {
    XML_File e(element);
    e.setDirectValues(true);
    auto inRange = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    // The text falls back to empty when it is missing, while the other values fall back to what
    // the sign holds already.
    text_ = e.readString(QStringLiteral("Text"), QString()).toLatin1().toStdString();
    // The text is assigned without its setter, so the flag is raised here; it makes an annotation
    // rebuild its display list.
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
    // The range covers the four shapes the marker strategy draws: square, plus, circle and
    // triangle.
    if (!inRange(markerType_, 0, 3)) return false;
    antiAliasing_ = e.readBool(QStringLiteral("antiAliasing"), antiAliasing_);
    orientation_ = e.readInt(QStringLiteral("Orientation"), orientation_);
    if (!inRange(orientation_, 0, 3)) return false;
    scaleFac_ = static_cast<float>(e.readDouble(QStringLiteral("ScaleFac"), scaleFac_));
    return true;
}
