#include "LCGeoObj/POI.h"
#include "LCGeoObj/GeoPositionCheck.h"

#include "GPSModels/GPSRecords.h"
#include "LCGeoObj/Commands.h"
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ObjectContainer.h"
#include "LCGeoObj/Path.h"
#include "LCGeoObj/SignPicture.h"
#include "LCGeoObj/ViewHooks.h"
#include "UtilsLib/XML_File.h"
#include "coords/CoordManager.h"
#include "geometry/core/NumberText.h"

#include <QCoreApplication>
#include <QFile>

#include <cmath>

namespace {

QString trPOI(const char* text) { return QCoreApplication::translate("POI", text); }

std::string latin1(const QString& s) { return s.toLatin1().toStdString(); }

const RGBAColor kBlack(0.0f, 0.0f, 0.0f, 1.0f);

template <typename T>
T answer(bool exists, bool* ok, T value, T fallback) {
    if (ok) *ok = exists;
    return exists ? value : fallback;
}

}  // namespace

// --- Construction --------------------------------------------------------------------

void POI::init(bool atOrigin) {
    setGeoObjectType(0);
    sign2D_.reset();
    sign3D_.reset();
    if (atOrigin) setGeoPosition(P2D(0.0, 0.0));
    height_ = 0.0;
    heightSet_ = false;
    setLastChangeKind(kNoRun);
    dateTime_ = QDateTime();
    linkedPaths_.clear();
}

POI::POI() {
    init(true);
    sign2D_ = std::make_unique<POIDrawable2D>(this);
    sign3D_ = std::make_unique<POIDrawable3D>(this);
}

POI::POI(int type2D, int type3D) {
    init(true);
    makeSigns(type2D, type3D);
}

POI::POI(int type2D, int type3D, const P2D& lonLat) {
    // As POI(type2D, type3D) and setGeoPosition(lonLat), without converting
    // the position (0, 0) first.
    init(false);
    makeSigns(type2D, type3D);
    setGeoPosition(lonLat);
}

void POI::makeSigns(int type2D, int type3D) {
    if (type2D != 4) sign2D_ = std::make_unique<POIDrawable2D>(this, type2D);
    if (type3D != 2) sign3D_ = std::make_unique<POIDrawable3D>(this, type3D);
    setName(kindName());
}

POI::POI(const GPSWaypoint& w) {
    init(false);
    sign2D_ = std::make_unique<POIDrawable2D>(this, 1);
    sign3D_ = std::make_unique<POIDrawable3D>(this, 1);
    setGeoPosition(P2D(w.longitude, w.latitude));
    if (w.hasAltitude) setHeight(w.altitude);
    const std::string text = latin1(w.hasComment ? w.comment() : w.name());
    sign2D_->setText(text);
    sign3D_->text = text;
    setName(w.name());
}

POI::POI(const POI& other) : LCGeoObject(other) { copyPoint(other); }

POI& POI::operator=(const POI& other) {
    if (this == &other) return *this;
    LCGeoObject::operator=(other);
    copyPoint(other);
    return *this;
}

void POI::copyPoint(const POI& o) {
    position2D_ = o.position2D_;
    position3D_ = o.position3D_;
    geoPosition_ = o.geoPosition_;
    picOffset = o.picOffset;
    height_ = o.height_;
    heightSet_ = o.heightSet_;
    dateTime_ = o.dateTime_;
    sign2D_ = o.sign2D_ ? std::make_unique<POIDrawable2D>(*o.sign2D_) : nullptr;
    sign3D_ = o.sign3D_ ? std::make_unique<POIDrawable3D>(*o.sign3D_) : nullptr;
    attachDrawables();
}

POI::~POI() {
    removeDrawables();
    sign2D_.reset();
    sign3D_.reset();
    GeoObjectManager* gom = GeoObjectManager::instance();
    for (LCGUID pathId : linkedPaths_) {
        LCGeoObject* o = gom->findObjectById(pathId);
        if (o && o->geoObjectType() == 1) static_cast<Path*>(o)->unlinkPoints(id());
    }
}

POI* POI::clone() const {
    POI* p = new POI(*this);
    p->setId(p->generateId());
    return p;
}

void POI::attachDrawables() {
    if (sign2D_) sign2D_->setOwner(this);
    if (sign3D_) sign3D_->setOwner(this);
}

// --- Selection, display, links ----------------------------------------------------------

void POI::setSelected(bool on) {
    if (sign2D_) sign2D_->setSelected(on);
    if (sign3D_) sign3D_->selected = on;
    if (!on) setLastChangeKind(kNoRun);
}

bool POI::isSelected() const {
    if (sign2D_ && sign3D_) return sign2D_->isSelected() && sign3D_->selected;
    if (sign2D_) return sign2D_->isSelected();
    if (sign3D_) return sign3D_->selected;
    return false;
}

void POI::addDrawables(DispManager* display2D, DispManager* display3D) {
    if (sign2D_ && display2D) geo::addToDisplay(display2D, sign2D_.get());
    if (sign3D_ && display3D) geo::addToDisplay(display3D, sign3D_.get());
}

void POI::addDrawablesTo(DispManager* display, int group) {
    if (!display) return;
    if (sign2D_) geo::addToDisplay(display, sign2D_.get(), group);
    if (sign3D_) geo::addToDisplay(display, sign3D_.get(), group);
}

void POI::removeDrawables() {
    if (sign2D_) geo::removeFromDisplay(sign2D_.get());
    if (sign3D_) geo::removeFromDisplay(sign3D_.get());
}

void POI::addLink(LCGUID pathId) {
    if (pathId != 0) linkedPaths_.insert(pathId);
}

void POI::removeLink(LCGUID pathId) {
    if (pathId != 0) linkedPaths_.erase(pathId);
}

// --- Kinds ----------------------------------------------------------------------------------

int POI::drawType2D() const { return sign2D_ ? sign2D_->drawType() : 4; }

int POI::drawType3D() const { return sign3D_ ? sign3D_->drawType() : 2; }

QString POI::kindNameFor(int type2D, int type3D) {
    switch (type2D) {
        case 0:
            return trPOI("Bildpunkt");
        case 1:
            return trPOI("Textpunkt");
        case 2:
            return trPOI("Markierung");
        case 3:
            return trPOI("Beschriftung");
        case 4:
            if (type3D == 0) return trPOI("Bildpunkt");
            if (type3D == 1) return trPOI("Textpunkt");
            break;
        default:
            break;
    }
    return trPOI("undefiniert");
}

bool POI::setDrawType2D(int type) {
    if (!sign2D_) return false;
    sign2D_->setDrawType(type);
    setName(kindName());
    setModified(true);
    return true;
}

bool POI::setDrawType3D(int type) {
    if (!sign3D_) return false;
    sign3D_->setDrawType(type);
    setName(kindName());
    setModified(true);
    return true;
}

void POI::changeKind(int type2D, int type3D) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    const int oldPriority = priority();
    ObjectContainer* folder = parent();
    int index = folder ? folder->indexOfChild(this) : gom->indexOf(this);
    removeDrawables();
    gom->removeObject(this);
    applySignTypes(type2D, type3D);
    // Back at its place in its folder or the top-level list.
    if (index < 0) index = oldPriority;
    gom->insertObject(this, index, folder);
}

void POI::applySignTypes(int type2D, int type3D) {
    if (sign2D_ || type2D == 4) {
        if (type2D == 4)
            sign2D_.reset();
        else
            setDrawType2D(type2D);
    } else {
        sign2D_ = std::make_unique<POIDrawable2D>(this, type2D);
        if (sign3D_) {
            const POIDrawable3D& s = *sign3D_;
            sign2D_->setText(s.text);
            sign2D_->setTextColor(s.textColor);
            sign2D_->setFrameColor(s.frameColor);
            sign2D_->setBorderColor(s.borderColor);
            sign2D_->setBorderType(s.borderType);
            sign2D_->setBackAlpha(s.backAlpha);
            sign2D_->setArrowColor(s.arrowColor);
            sign2D_->setScaleFac(s.scaleFac);
            sign2D_->loadPicture(s.picFileName);
        }
    }
    if (sign3D_ || type3D == 2) {
        if (type3D == 2)
            sign3D_.reset();
        else
            setDrawType3D(type3D);
    } else {
        sign3D_ = std::make_unique<POIDrawable3D>(this, type3D);
        sign3D_->boundingBox = BBox3D(position3D_, position3D_);
        sign3D_->changed = true;
        if (sign2D_) {
            const POIDrawable2D& s = *sign2D_;
            sign3D_->text = s.text();
            sign3D_->textColor = s.textColor();
            sign3D_->frameColor = s.frameColor();
            sign3D_->borderColor = s.borderColor();
            sign3D_->borderType = s.borderType();
            sign3D_->backAlpha = s.backAlpha();
            sign3D_->scaleFac = s.scaleFac() / 2.0f;
            sign3D_->picFileName = s.picFileName();
        }
    }
}

// --- Positions --------------------------------------------------------------------------------

void POI::updateDerived3D() {
    bool inside = false;
    const P2D p3 = CoordManager::instance()->convertGeoTo3D(geoPosition_.x, geoPosition_.y, inside);
    applyDerived3D(p3, inside);
}

void POI::applyDerived3D(const P2D& model3D, bool inside) {
    position3D_ = P3D(model3D.x, model3D.y, map2DTo3DPoint(position2D_).z);
    if (sign3D_) {
        sign3D_->boundingBox = BBox3D(position3D_, position3D_);
        sign3D_->changed = true;
        sign3D_->outsideModel = !inside;
    }
    if (sign2D_) sign2D_->setChanged(true);
}

void POI::setGeoPosition(const P2D& lonLat) {
    const P2D old = geoPosition_;
    geoPosition_ = lonLat;
    P2D model3D;
    bool inside = false;
    CoordManager::instance()->convertGeoToModels(lonLat.x, lonLat.y, position2D_, model3D, inside);
    applyDerived3D(model3D, inside);
    if (::distance(old, lonLat) > 1e-6) updateLinkedPaths(true);
    setModified(true);
}

void POI::updateProjection() {
    position2D_ = CoordManager::instance()->convertGeoTo2D(geoPosition_.x, geoPosition_.y, true);
    updateDerived3D();
    updateLinkedPaths(true);
    setModified(true);
}

void POI::takeGeoFromModel(const P2D& geo, int system, int zone) {
    if (system == csUTM) {
        const double lon = geoPosition_.x;
        const double west = 6.0 * zone - 193.0;
        const double east = 6.0 * zone - 173.0;
        const bool atZero = std::fabs(geoPosition_.x) < 1e-6 && std::fabs(geoPosition_.y) < 1e-6;
        // Far from its zone a UTM grid position says little about the true
        // place: the old geographic position stays.
        if (!(atZero || (lon >= west && lon <= east))) return;
    }
    geoPosition_ = geo;
}

void POI::setPosition2D(const P2D& p) {
    const bool moved = ::distance(p, position2D_) > 0.01;
    position2D_ = p;
    CoordManager* cm = CoordManager::instance();
    takeGeoFromModel(cm->convert2DToGeo(p.x, p.y, true), cm->system2D, cm->zone2D);
    updateDerived3D();
    if (moved) updateLinkedPaths(true);
    setModified(true);
}

void POI::setPosition3D(double x, double y, double z) {
    position3D_ = P3D(x, y, z);
    CoordManager* cm = CoordManager::instance();
    const int system = cm->system3D == -1 ? cm->system2D : cm->system3D;
    const int zone = cm->system3D == -1 ? cm->zone2D : cm->zone3D;
    takeGeoFromModel(cm->convert3DToGeo(x, y), system, zone);
    position2D_ = cm->convertGeoTo2D(geoPosition_.x, geoPosition_.y, true);
    if (sign3D_) {
        sign3D_->boundingBox = BBox3D(position3D_, position3D_);
        sign3D_->changed = true;
        sign3D_->outsideModel = !cm->isInside3DModel(geoPosition_.x, geoPosition_.y);
    }
    if (sign2D_) sign2D_->setChanged(true);
    updateLinkedPaths(true);
    setModified(true);
}

void POI::setModelPosition3D(double x, double y, double z) {
    position3D_ = P3D(x, y, z);
    if (sign3D_) {
        sign3D_->boundingBox = BBox3D(position3D_, position3D_);
        sign3D_->changed = true;
        sign3D_->outsideModel = !CoordManager::instance()->isInside3DModel(geoPosition_.x, geoPosition_.y);
    }
    // The map position stays, so the linked lines stay as they are.
}

void POI::updateLinkedPaths(bool removeStale) {
    if (linkedPaths_.empty()) return;
    GeoObjectManager* gom = GeoObjectManager::instance();
    const std::set<LCGUID> ids = linkedPaths_;
    for (LCGUID pathId : ids) {
        int moved = 0;
        LCGeoObject* o = gom->findObjectById(pathId);
        if (o && o->geoObjectType() == 1)
            moved = static_cast<Path*>(o)->moveLinkedPoints2D(id(), position2D_.x, position2D_.y);
        if (moved == 0 && removeStale) linkedPaths_.erase(pathId);
    }
}

GPSWaypoint POI::toGPSWaypoint() const {
    const P2D g = CoordManager::instance()->convert2DToGeo(position2D_.x, position2D_.y, true);
    GPSWaypoint w(name(), g.x, g.y);
    if (sign2D_) w.setComment(QString::fromLatin1(sign2D_->text().c_str()));
    return w;
}

// --- Sign properties -------------------------------------------------------------------------

bool POI::allChosen(int target) const {
    return (!chosen2D(target) || sign2D_) && (!chosen3D(target) || sign3D_);
}

template <typename On2D, typename On3D>
bool POI::setOnSigns(int target, On2D on2D, On3D on3D) {
    setModified(true);
    if (chosen2D(target) && sign2D_) on2D(*sign2D_);
    if (chosen3D(target) && sign3D_) on3D(*sign3D_);
    return allChosen(target);
}

template <typename T, typename Of2D, typename Of3D>
T POI::readSign(int target, bool* ok, T fallback, Of2D of2D, Of3D of3D) const {
    if (target == 1)
        return answer<T>(sign3D_ != nullptr, ok, sign3D_ ? T(of3D(*sign3D_)) : fallback, fallback);
    return answer<T>(sign2D_ != nullptr, ok, sign2D_ ? T(of2D(*sign2D_)) : fallback, fallback);
}

bool POI::setSignHeight(int target, double h) {
    return setOnSigns(
        target, [h](POIDrawable2D& s) { s.setHeight(static_cast<float>(h)); },
        [h](POIDrawable3D& s) { s.height = static_cast<float>(h); });
}

double POI::signHeight(int target, bool* ok) const {
    return readSign<double>(
        target, ok, -1.0, [](const POIDrawable2D& s) { return s.height(); },
        [](const POIDrawable3D& s) { return s.height; });
}

bool POI::setFrame(int target, int f) {
    return setOnSigns(
        target, [f](POIDrawable2D& s) { s.setFrame(f); },
        [f](POIDrawable3D& s) {
            s.frame = f;
            s.changed = true;
        });
}

int POI::frame(int target, bool* ok) const {
    return readSign<int>(
        target, ok, 0, [](const POIDrawable2D& s) { return s.frame(); },
        [](const POIDrawable3D& s) { return s.frame; });
}

bool POI::setBorderType(int target, int type) {
    return setOnSigns(
        target, [type](POIDrawable2D& s) { s.setBorderType(type); },
        [type](POIDrawable3D& s) {
            s.borderType = type;
            s.changed = true;
        });
}

int POI::borderType(int target, bool* ok) const {
    return readSign<int>(
        target, ok, 0, [](const POIDrawable2D& s) { return s.borderType(); },
        [](const POIDrawable3D& s) { return s.borderType; });
}

bool POI::setTextColor(int target, const RGBAColor& c) {
    return setOnSigns(
        target, [&c](POIDrawable2D& s) { s.setTextColor(c); },
        [&c](POIDrawable3D& s) {
            s.textColor = c;
            s.changed = true;
        });
}

RGBAColor POI::textColor(int target, bool* ok) const {
    // The text colour is the 3D sign's for every target but the 2D one.
    return readSign<RGBAColor>(
        target == 0 ? 0 : 1, ok, kBlack, [](const POIDrawable2D& s) { return s.textColor(); },
        [](const POIDrawable3D& s) { return s.textColor; });
}

bool POI::setBorderColor(int target, const RGBAColor& c) {
    return setOnSigns(
        target, [&c](POIDrawable2D& s) { s.setBorderColor(c); },
        [&c](POIDrawable3D& s) {
            s.borderColor = c;
            s.changed = true;
        });
}

RGBAColor POI::borderColor(int target, bool* ok) const {
    return readSign<RGBAColor>(
        target, ok, kBlack, [](const POIDrawable2D& s) { return s.borderColor(); },
        [](const POIDrawable3D& s) { return s.borderColor; });
}

bool POI::setFrameColor(int target, const RGBAColor& c) {
    return setOnSigns(
        target, [&c](POIDrawable2D& s) { s.setFrameColor(c); },
        [&c](POIDrawable3D& s) {
            s.frameColor = c;
            s.changed = true;
        });
}

RGBAColor POI::frameColor(int target, bool* ok) const {
    return readSign<RGBAColor>(
        target, ok, kBlack, [](const POIDrawable2D& s) { return s.frameColor(); },
        [](const POIDrawable3D& s) { return s.frameColor; });
}

bool POI::setDistance(int target, double d) {
    return setOnSigns(
        target, [d](POIDrawable2D& s) { s.setDistance(static_cast<float>(d)); },
        [d](POIDrawable3D& s) {
            s.distance = static_cast<float>(d);
            s.changed = true;
            s.poleChanged = true;
        });
}

double POI::distance(int target, bool* ok) const {
    return readSign<double>(
        target, ok, 0.0, [](const POIDrawable2D& s) { return s.distance(); },
        [](const POIDrawable3D& s) { return s.distance; });
}

bool POI::setBackAlpha(int target, double a) {
    return setOnSigns(
        target, [a](POIDrawable2D& s) { s.setBackAlpha(a); },
        [a](POIDrawable3D& s) {
            s.backAlpha = a;
            s.changed = true;
        });
}

double POI::backAlpha(int target, bool* ok) const {
    return readSign<double>(
        target, ok, 0.0, [](const POIDrawable2D& s) { return s.backAlpha(); },
        [](const POIDrawable3D& s) { return s.backAlpha; });
}

bool POI::setText(int target, const QString& text) {
    const std::string t = latin1(text);
    return setOnSigns(
        target, [&t](POIDrawable2D& s) { s.setText(t); },
        [&t](POIDrawable3D& s) {
            s.text = t;
            s.changed = true;
        });
}

QString POI::text(int target, bool* ok) const {
    return readSign<QString>(
        target, ok, QString(), [](const POIDrawable2D& s) { return QString::fromLatin1(s.text().c_str()); },
        [](const POIDrawable3D& s) { return QString::fromLatin1(s.text.c_str()); });
}

bool POI::setPicFileName(int target, const QString& fileName) {
    if (fileName.isEmpty()) return false;
    // The signs read relative names below the installation folder, not the
    // working folder.
    const std::string name = fileName.toLocal8Bit().toStdString();
    QFile file(QString::fromLocal8Bit(signPicturePath(name).c_str()));
    if (!file.open(QIODevice::ReadOnly)) return false;
    file.close();
    setModified(true);
    if (chosen2D(target) && sign2D_) sign2D_->loadPicture(name);
    if (chosen3D(target) && sign3D_) sign3D_->loadPicture(name);
    return allChosen(target);
}

void POI::storePicFileName(const QString& fileName) {
    const std::string name = fileName.toLocal8Bit().toStdString();
    if (sign2D_) sign2D_->setPicFileName(name);
    if (sign3D_) sign3D_->picFileName = name;
}

QString POI::picFileName(int target, bool* ok) const {
    std::string name;
    if (target == 1) {
        if (sign3D_) name = sign3D_->picFileName;
    } else if (sign2D_) {
        name = sign2D_->picFileName();
    }
    if (ok) *ok = !name.empty();
    return QString::fromLocal8Bit(name.c_str());
}

bool POI::setScaleFactor(int target, double f) {
    return setOnSigns(
        target, [f](POIDrawable2D& s) { s.setScaleFac(2.0 * f); },
        [f](POIDrawable3D& s) {
            s.scaleFac = static_cast<float>(f);
            s.changed = true;
            s.poleChanged = true;
        });
}

double POI::scaleFactor(int target, bool* ok) const {
    return readSign<double>(
        target, ok, 0.0, [](const POIDrawable2D& s) { return s.scaleFac() / 2.0; },
        [](const POIDrawable3D& s) { return s.scaleFac; });
}

bool POI::setAntialiasing(bool on) {
    setModified(true);
    if (sign2D_) sign2D_->setAntiAliasing(on);
    if (sign3D_) {
        sign3D_->antialiasing = on;
        sign3D_->changed = true;
    }
    return sign2D_ && sign3D_;
}

bool POI::antialiasing(int target, bool* ok) const {
    if (target == 1) return answer(sign3D_ != nullptr, ok, sign3D_ && sign3D_->antialiasing, false);
    if (target == 0) return answer(sign2D_ != nullptr, ok, sign2D_ && sign2D_->antiAliasing(), false);
    const bool both = sign2D_ && sign3D_;
    return answer(both, ok, both && sign2D_->antiAliasing() && sign3D_->antialiasing, false);
}

double POI::textWidth(int target, bool* ok) const {
    return readSign<double>(
        target, ok, -1.0, [](const POIDrawable2D& s) { return s.textWidth(); },
        [](const POIDrawable3D& s) { return s.textWidth; });
}

bool POI::setArrowColor(const RGBAColor& c) {
    setModified(true);
    if (!sign3D_) return false;
    sign3D_->arrowColor = c;
    sign3D_->poleChanged = true;
    return true;
}

RGBAColor POI::arrowColor(bool* ok) const {
    return answer(sign3D_ != nullptr, ok, sign3D_ ? sign3D_->arrowColor : kBlack, kBlack);
}

bool POI::setArrowType(int type) {
    if (!sign3D_) return false;
    setModified(true);
    sign3D_->arrowType = type;
    sign3D_->poleChanged = true;
    return true;
}

int POI::arrowType(bool* ok) const {
    return answer(sign3D_ != nullptr, ok, sign3D_ ? sign3D_->arrowType : 2, 2);
}

bool POI::setOrientation3D(int orientation) {
    if (!sign3D_) return false;
    setModified(true);
    sign3D_->orientation = orientation;
    sign3D_->changed = true;
    return true;
}

int POI::orientation3D(bool* ok) const {
    return answer(sign3D_ != nullptr, ok, sign3D_ ? sign3D_->orientation : 0, 0);
}

bool POI::setSign3DFlag(int flag) {
    if (!sign3D_) return false;
    setModified(true);
    sign3D_->cameraFacing = flag;
    sign3D_->changed = true;
    return true;
}

int POI::sign3DFlag(bool* ok) const {
    return answer(sign3D_ != nullptr, ok, sign3D_ ? sign3D_->cameraFacing : 0, 0);
}

bool POI::setMarkerType(int type) {
    if (!sign2D_ || sign2D_->drawType() != 2) return false;
    sign2D_->setMarkerType(type);
    setModified(true);
    return true;
}

int POI::markerType(bool* ok) const {
    if (!sign2D_) {
        if (ok) *ok = true;
        return 0;
    }
    return answer(sign2D_->drawType() == 2, ok, sign2D_->markerType(), 0);
}

// --- Undoable setters --------------------------------------------------------------------------

template <typename Apply>
void POI::runEdit(int kind, const char* text, Apply apply) {
    if (!continuesRun(kind)) openRun<CmdPoiChanged>(this, kind, trPOI(text).arg(name()));
    apply();
}

template <typename Apply>
bool POI::colourEdit(const char* text, Apply apply) {
    setLastChangeKind(kNoRun);
    auto* cmd = new CmdPoiChanged(trPOI(text).arg(name()));
    const POIMemento before = createMemento();
    cmd->setBefore(before);
    const bool ok = apply();
    const POIMemento after = createMemento();
    // With one of the chosen signs missing the other one still changes:
    // that change is undoable as well.
    if (!ok && after.signs == before.signs) {
        delete cmd;
        return false;
    }
    cmd->setAfter(after);
    pushFor(cmd, this);
    return ok;
}

void POI::setGeoPositionUndoable(const P2D& lonLat) {
    runEdit(kRunGeoPosition, "%1: Position geändert", [&] { setGeoPosition(lonLat); });
}

void POI::setPosition3DUndoable(double x, double y, double z) {
    runEdit(kRunPosition, "%1: Position verändert", [&] { setPosition3D(x, y, z); });
}

void POI::setPosition2DUndoable(const P2D& p) {
    runEdit(kRunPosition, "%1: Position verändert", [&] { setPosition2D(p); });
}

bool POI::setDistanceUndoable(int target, double d) {
    bool ok = false;
    runEdit(kRunDistance, "%1: Höhe verändert", [&] { ok = setDistance(target, d); });
    return ok;
}

bool POI::setBackAlphaUndoable(int target, double a) {
    bool ok = false;
    runEdit(kRunBackAlpha, "%1: Transparenz verändert", [&] { ok = setBackAlpha(target, a); });
    return ok;
}

bool POI::setTextUndoable(int target, const QString& text) {
    bool ok = false;
    runEdit(kRunText, "%1: Text geändert", [&] { ok = setText(target, text); });
    return ok;
}

void POI::setNameUndoable(const QString& n) {
    runEdit(kRunName, "%1: Name geändert", [&] { setName(n); });
}

void POI::setLinkUndoable(const QString& l) {
    runEdit(kRunLink, "%1: Link geändert", [&] { setLink(l); });
}

bool POI::setPicFileNameUndoable(int target, const QString& fileName) {
    bool ok = false;
    runEdit(kRunPicture, "%1: Bilddateiname verändert", [&] { ok = setPicFileName(target, fileName); });
    return ok;
}

bool POI::setScaleFactorUndoable(int target, double f) {
    bool ok = false;
    if (target == 0)
        runEdit(kRunScale2D, "%1: 2D-Größe verändert", [&] { ok = setScaleFactor(target, f); });
    else if (target == 1)
        runEdit(kRunScale3D, "%1: 3D-Größe verändert", [&] { ok = setScaleFactor(target, f); });
    else
        ok = setScaleFactor(target, f);
    return ok;
}

bool POI::setTextColorUndoable(int target, const RGBAColor& c) {
    return colourEdit("%1: Textfarbe verändert", [&] { return setTextColor(target, c); });
}

bool POI::setBorderColorUndoable(int target, const RGBAColor& c) {
    return colourEdit("%1: Rahmenfarbe verändert", [&] { return setBorderColor(target, c); });
}

bool POI::setArrowColorUndoable(const RGBAColor& c) {
    return colourEdit("%1: Pfeilfarbe verändert", [&] { return setArrowColor(c); });
}

bool POI::setFrameColorUndoable(int target, const RGBAColor& c) {
    return colourEdit("%1: Hintergrundfarbe verändert", [&] { return setFrameColor(target, c); });
}

// --- Snapshots -----------------------------------------------------------------------------------

POIMemento POI::createMemento() const {
    POIMemento m;
    m.name = name();
    m.link = link();
    m.remark = remark();
    m.priority = priority();
    m.id = id();
    m.geoObjectType = geoObjectType();
    m.locked = isLocked();
    if (sign2D_) {
        m.textColor = sign2D_->textColor();
        m.borderColor = sign2D_->borderColor();
        m.styleValue = sign2D_->backAlpha();
        m.text = QString::fromLatin1(sign2D_->text().c_str());
    }
    m.frameColor = sign2D_ ? sign2D_->frameColor() : kBlack;
    if (sign3D_) m.arrowColor = sign3D_->arrowColor;
    m.distance = sign3D_ ? sign3D_->distance : 0.0;
    m.lon = geoPosition_.x;
    m.lat = geoPosition_.y;
    m.scale2D = sign2D_ ? sign2D_->scaleFac() / 2.0 : 0.0;
    m.scale3D = sign3D_ ? sign3D_->scaleFac : 0.0;
    if (sign2D_)
        m.picFileName = QString::fromLocal8Bit(sign2D_->picFileName().c_str());
    else if (sign3D_)
        m.picFileName = QString::fromLocal8Bit(sign3D_->picFileName.c_str());
    m.type2D = drawType2D();
    m.type3D = drawType3D();
    m.linkedPaths = linkedPaths_;
    m.signs = recordText([this](XML_File& e) { saveSigns(e); });
    m.dateTime = dateTime_;
    m.hasHeight = heightSet_;
    m.height = height_;
    return m;
}

bool POI::restoreMemento(const POIMemento& m) {
    const bool typesDiffer = drawType2D() != m.type2D || drawType3D() != m.type3D;
    // A sign the snapshot has and the point lost since (a change of kind
    // drops the 3D sign of a marker or an annotation) is made again, and
    // shown where the point's signs are shown.
    if ((m.type2D != 4 && !sign2D_) || (m.type3D != 2 && !sign3D_)) {
        GeoObjectManager* gom = GeoObjectManager::instance();
        const bool managed = gom->findObjectById(id()) == this;
        removeDrawables();
        applySignTypes(m.type2D, m.type3D);
        if (managed) addDrawables(gom->display2D(), gom->display3D());
    }
    setTextColor(2, m.textColor);
    setBorderColor(2, m.borderColor);
    setArrowColor(m.arrowColor);
    setFrameColor(2, m.frameColor);
    setBackAlpha(2, m.styleValue);
    setDistance(2, m.distance);
    setGeoPosition(P2D(m.lon, m.lat));
    setScaleFactor(0, m.scale2D);
    setScaleFactor(1, m.scale3D);
    setPriority(m.priority);
    setId(m.id);
    setGeoObjectType(m.geoObjectType);
    setLocked(m.locked);
    setRemark(m.remark);
    if (m.type2D == 4) {
        if (sign2D_) geo::removeFromDisplay(sign2D_.get());
        sign2D_.reset();
    } else if (sign2D_) {
        setDrawType2D(m.type2D);
    }
    if (m.type3D == 2) {
        if (sign3D_) geo::removeFromDisplay(sign3D_.get());
        sign3D_.reset();
    } else if (sign3D_) {
        setDrawType3D(m.type3D);
    }
    setText(2, m.text);
    setName(m.name);
    setLink(m.link);
    setPicFileName(2, m.picFileName);
    linkedPaths_ = m.linkedPaths;
    // The signs' other values, the time and the height as they were.
    readRecordText(m.signs, [this](XML_File& e) {
        if (sign2D_)
            if (XML_File s = e.getElement(QStringLiteral("POIDrawable2D"), true); s.isValid()) sign2D_->load(s);
        if (sign3D_)
            if (XML_File s = e.getElement(QStringLiteral("POIDrawable3D"), true); s.isValid()) sign3D_->load(s);
    });
    dateTime_ = m.dateTime;
    heightSet_ = m.hasHeight;
    height_ = m.height;
    setLastChangeKind(kNoRun);
    return typesDiffer;
}

// --- XML ---------------------------------------------------------------------------------------------

void POI::save(XML_File& e) {
    LCGeoObject::save(e);
    // A position off the globe is left out (the file gets no "nan"); so is
    // a height that is not finite.
    if (geocheck::validPosition(geoPosition_)) e.writeP2D(QStringLiteral("GeoPosition"), geoPosition_);
    e.writeInt(QStringLiteral("DrawType2D"), drawType2D());
    e.writeInt(QStringLiteral("DrawType3D"), drawType3D());
    if (!dateTime_.isNull()) e.writeDateTime(QStringLiteral("DateTime"), dateTime_);
    if (heightSet_ && geocheck::finite(height_)) e.writeDouble(QStringLiteral("Height"), height_);
    saveSigns(e);
}

void POI::saveSigns(XML_File& e) const {
    if (sign2D_) {
        XML_File s = e.addElement(QStringLiteral("POIDrawable2D"));
        sign2D_->save(s);
    }
    if (sign3D_) {
        XML_File s = e.addElement(QStringLiteral("POIDrawable3D"));
        sign3D_->save(s);
    }
}

bool POI::load(XML_File& element) {
    // The point's own keys are its element's direct children: the signs'
    // elements below hold keys of the same names ("Height", "Text" ...).
    XML_File e(element);
    e.setDirectValues(true);
    setGeoPosition(e.readP2D(QStringLiteral("GeoPosition"), P2D(0.0, 0.0)));
    setDateTime(e.readDateTime(QStringLiteral("DateTime"), QDateTime()));
    XML_File h = e.getElement(QStringLiteral("Height"), true);
    double value = 0.0;
    if (h.isValid() && kex::num::parseDouble(h.text().toStdString(), value)) setHeight(value);
    // A position off the globe or a height that is not a number: the record
    // is refused (the project then reads as incomplete).
    if (!geocheck::validPoint(*this)) return false;
    int type2D = e.readInt(QStringLiteral("DrawType2D"), -1);
    if (type2D == -1) return false;
    if (type2D < 0 || type2D > 3) type2D = 4;
    setDrawType2D(type2D);
    int type3D = e.readInt(QStringLiteral("DrawType3D"), -1);
    if (type3D == -1) return false;
    if (type3D != 0 && type3D != 1) type3D = 2;
    setDrawType3D(type3D);
    LCGeoObject::load(e);
    if (sign2D_) {
        XML_File s = e.getElement(QStringLiteral("POIDrawable2D"), true);
        if (s.isValid()) {
            if (!sign2D_->load(s)) return false;
        } else {
            sign2D_.reset();
        }
    }
    if (sign3D_) {
        XML_File s = e.getElement(QStringLiteral("POIDrawable3D"), true);
        if (s.isValid()) {
            if (!sign3D_->load(s)) return false;
        } else {
            sign3D_.reset();
        }
    }
    setModified(false);
    return true;
}
