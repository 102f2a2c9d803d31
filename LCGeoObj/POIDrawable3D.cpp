#include "LCGeoObj/POIDrawable3D.h"

#include "LCGeoObj/POI.h"
#include "LCGeoObj/POIDraw.h"
#include "LCGeoObj/POIDrawable2D.h"
#include "UtilsLib/XML_File.h"

POIDrawable3D::POIDrawable3D(POI* owner) : owner_(owner) {
    pickable = true;
    measureText();
}

POIDrawable3D::POIDrawable3D(POI* owner, int type) : POIDrawable3D(owner) { setDrawType(type); }

POIDrawable3D::POIDrawable3D(const POIDrawable3D& o) : DrawableObject(o) {
    geo::forgetDisplay(this);
    measureText();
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
    textWidth = o.textWidth;
    textHeight = o.textHeight;
    margin = o.margin;
    borderWidth = o.borderWidth;
    boardWidth = o.boardWidth;
    centreX = o.centreX;
    centreY = o.centreY;
    pictureHeight = o.pictureHeight;
}

POIDrawable3D::~POIDrawable3D() = default;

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
    if (strategy_ && !hadStrategy) strategy_->applyDefaults(*this);
    type_ = type;
    text = POI::kindNameFor(4, type).toLatin1().toStdString();
    changed = true;
}

void POIDrawable3D::loadPicture(const std::string& fileName) {
    if (fileName.empty()) return;
    picFileName = fileName;
    changed = true;
    pictureDirty = true;
}

void POIDrawable3D::measureText() {
    // The measures come from the sign font, which joins with the drawing.
}

void POIDrawable3D::save(XML_File& e) const {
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
    text = e.readString(QStringLiteral("Text"), QString()).toLatin1().toStdString();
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
