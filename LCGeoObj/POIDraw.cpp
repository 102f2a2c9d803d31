#include "LCGeoObj/POIDraw.h"

#include "LCGeoObj/POIDrawable2D.h"
#include "LCGeoObj/POIDrawable3D.h"
#include "app/ConfigManager.h"

namespace {

RGBAColor rgba(const QColor& c) { return ConfigValues::fromQColor(c); }

}  // namespace

void PicSignDraw2D::applyDefaults(POIDrawable2D& s) {
    const ConfigManager* cm = ConfigManager::instance();
    s.setBorderColor(rgba(cm->getPicPoiBorderColor()));
    s.setArrowColor(rgba(cm->getPicPoiArrowColor()));
    s.setBackAlpha(cm->getPicPoiAlpha());
    s.setDistance(static_cast<float>(cm->getPicPoiDistance()));
    s.setScaleFac(cm->getPicPoiSize2D());
    s.setBorderType(cm->getPicPoiBorder());
}

void TextSignDraw2D::applyDefaults(POIDrawable2D& s) {
    const ConfigManager* cm = ConfigManager::instance();
    s.setTextColor(rgba(cm->getTextPoiTextColor()));
    s.setFrameColor(rgba(cm->getTextPoiBackColor()));
    s.setBorderColor(rgba(cm->getTextPoiBorderColor()));
    s.setArrowColor(rgba(cm->getTextPoiArrowColor()));
    s.setBackAlpha(cm->getTextPoiAlpha());
    s.setDistance(static_cast<float>(cm->getTextPoiDistance()));
    s.setScaleFac(cm->getTextPoiSize2D());
    s.setBorderType(cm->getTextPoiBorder());
}

void MarkerDraw2D::applyDefaults(POIDrawable2D& s) {
    const ConfigManager* cm = ConfigManager::instance();
    s.setMarkerType(cm->getMarkerType());
    s.setBorderType(cm->getMarkerBorder());
    s.setBackAlpha(cm->getMarkerAlpha());
    s.setScaleFac(cm->getMarkerSize());
    s.setFrameColor(rgba(cm->getMarkerBackColor()));
    s.setBorderColor(rgba(cm->getMarkerBorderColor()));
}

void AnnotationDraw2D::applyDefaults(POIDrawable2D& s) {
    const ConfigManager* cm = ConfigManager::instance();
    s.setTextColor(rgba(cm->getAnnotationsColor()));
    s.setFrameColor(rgba(cm->getAnnotationsBackColor()));
    s.setBackAlpha(cm->getAnnotationsAlpha());
    s.setScaleFac(cm->getAnnotationsSize());
}

void TextSignDraw3D::applyDefaults(POIDrawable3D& s) {
    const ConfigManager* cm = ConfigManager::instance();
    s.textColor = rgba(cm->getTextPoiTextColor());
    s.frameColor = rgba(cm->getTextPoiBackColor());
    s.borderColor = rgba(cm->getTextPoiBorderColor());
    s.arrowColor = rgba(cm->getTextPoiArrowColor());
    s.backAlpha = cm->getTextPoiAlpha();
    s.distance = static_cast<float>(cm->getTextPoiDistance());
    s.scaleFac = static_cast<float>(cm->getTextPoiSize3D());
    s.borderType = cm->getTextPoiBorder();
    s.arrowType = cm->getTextPoiArrow();
    s.changed = true;
    s.poleChanged = true;
}

void PicSignDraw3D::applyDefaults(POIDrawable3D& s) {
    const ConfigManager* cm = ConfigManager::instance();
    s.borderColor = rgba(cm->getPicPoiBorderColor());
    s.arrowColor = rgba(cm->getPicPoiArrowColor());
    s.backAlpha = cm->getPicPoiAlpha();
    s.distance = static_cast<float>(cm->getPicPoiDistance());
    s.scaleFac = static_cast<float>(cm->getPicPoiSize3D());
    s.borderType = cm->getPicPoiBorder();
    s.arrowType = cm->getPicPoiArrow();
    s.changed = true;
    s.poleChanged = true;
}
