/*
 * Draws the owner's line in the style kept here and moves that style to and from XML. A draw first
 * frees retired display lists, even without an owner, then either drops the pending tiles or hands
 * them to the owner together with the style.
 */
#include "LCGeoObj/PathDrawable3D.h"

#include "LCGeoObj/Path.h"
#include "LCGeoObj/RetiredLists.h"
#include "UtilsLib/XML_File.h"

void PathDrawable3D::draw() {
    geo::deleteRetiredDisplayLists();
    if (!owner_) return;
    if (!visible) {
        owner_->clearChangedTiles();
        return;
    }
    owner_->processChangedTiles(style);
}

// Selection and width factor are not written, so a loaded style keeps the values it already had.
void PathDrawStyle::save(XML_File& e) const {
    e.writeColor(QStringLiteral("PathColor"), pathColor_);
    e.writeColor(QStringLiteral("PointColor"), pointColor_);
    e.writeColor(QStringLiteral("MarkingColor"), markingColor_);
    e.writeDouble(QStringLiteral("Alpha"), alpha_);
}

void PathDrawStyle::load(XML_File& e) {
    markingColor_ = e.readColor(QStringLiteral("MarkingColor"), markingColor_);
    pathColor_ = e.readColor(QStringLiteral("PathColor"), pathColor_);
    pointColor_ = e.readColor(QStringLiteral("PointColor"), pointColor_);
    alpha_ = e.readDouble(QStringLiteral("Alpha"), alpha_);
}

void PathDrawable3D::save(XML_File& e) const {
    style.save(e);
    e.writeBool(QStringLiteral("Antialiasing"), antialiasing);
}

bool PathDrawable3D::load(XML_File& element) {
    XML_File e(element);
    e.setDirectValues(true);
    style.load(e);
    antialiasing = e.readBool(QStringLiteral("Antialiasing"), antialiasing);
    return true;
}
