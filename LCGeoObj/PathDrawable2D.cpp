#include "LCGeoObj/PathDrawable2D.h"

#include "LCGeoObj/Path.h"
#include "UtilsLib/XML_File.h"

PathDrawable2D::PathDrawable2D(const PathDrawable2D& o)
    : DrawableObject(o),
      antialiasing(o.antialiasing),
      halfWidth(o.halfWidth),
      pathColor(o.pathColor),
      pointColor(o.pointColor),
      markingColor(o.markingColor),
      alpha(o.alpha),
      selected(o.selected),
      pointRadius(o.pointRadius),
      circlePieces(o.circlePieces) {
    geo::forgetDisplay(this);
}

bool PathDrawable2D::isNearPoint(const P2D& position, int index) const {
    if (!owner_) return false;
    LinkedPathPoint* p = owner_->point(index);
    return p && distance(p->get2DPosition(), position) <= 2.0 * pointRadius;
}

void PathDrawable2D::save(XML_File& e) const {
    e.writeColor(QStringLiteral("PathColor"), pathColor);
    e.writeColor(QStringLiteral("PointColor"), pointColor);
    e.writeColor(QStringLiteral("MarkingColor"), markingColor);
    e.writeDouble(QStringLiteral("Alpha"), alpha);
    e.writeBool(QStringLiteral("Antialiasing"), antialiasing);
    e.writeInt(QStringLiteral("CirclePieces"), circlePieces);
}

bool PathDrawable2D::load(XML_File& element) {
    XML_File e(element);
    e.setDirectValues(true);
    markingColor = e.readColor(QStringLiteral("MarkingColor"), markingColor);
    pathColor = e.readColor(QStringLiteral("PathColor"), pathColor);
    pointColor = e.readColor(QStringLiteral("PointColor"), pointColor);
    alpha = static_cast<float>(e.readDouble(QStringLiteral("Alpha"), alpha));
    antialiasing = e.readBool(QStringLiteral("Antialiasing"), antialiasing);
    circlePieces = e.readInt(QStringLiteral("CirclePieces"), circlePieces);
    return true;
}
