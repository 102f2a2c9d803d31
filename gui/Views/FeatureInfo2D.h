#pragma once
// What the 2D map window tells about a map feature under the cursor: the
// texts of a signposted route's tooltip, of a point of interest's tooltip
// and information box, and the text point made from that box. The feature
// and search services fill the records; these functions only build texts.

#include <QString>

#include <functional>
#include <map>

#include "geometry/core/Points.h"

class POI;

// A route relation as the feature service describes it.
struct RouteInfo2D {
    int routeType = 0;
    QString label;  // the label text found under the cursor
    QString name, description, operatorName, start, destination, symbol;
};

// The details of a point of interest.
struct PoiInfo2D {
    QString category;  // the translated category name of its subtype
    QString name;
    int population = 0;
    QString city, address, street, streetNumber, phone;
    P2D position;  // geographic
};

// 14 "Wanderweg", 15 "Regionaler Wanderweg", 16 "Überregionaler Wanderweg",
// 18 "Regionaler Radweg", 19 "Überregionale Radweg", others "Radweg".
QString routeTypeText(int routeType);
// The rich text of a route's tooltip.
QString routeTooltip(const RouteInfo2D& route);
// The first run of four blanks after the first character becomes a line
// break, or one blank when it runs to the end; the rest stays.
QString tidyAddress(const QString& address);
// The plain tooltip of a point of interest; empty: no tooltip.
QString poiTooltip(const PoiInfo2D& poi);
// The information box's text and the text of the point made from it.
void poiBoxTexts(const PoiInfo2D& poi, QString& boxText, QString& pointText);
// The locked text point "POI" at the feature's position with the point text.
POI* makePoiTextPoint(const PoiInfo2D& poi, const QString& pointText);

// The point of interest looked up last: the details of one id are asked
// for until they are there, and a different id replaces them.
class PoiDetailsCache {
public:
    using Lookup = std::function<bool(int id, PoiInfo2D& out)>;
    // The details of `id` (cached or through `lookup`); false while they
    // are not available.
    bool details(int id, const Lookup& lookup, PoiInfo2D& out);

private:
    int id_ = 0;
    bool filled_ = false;
    PoiInfo2D record_;
};
