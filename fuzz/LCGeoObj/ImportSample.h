#pragma once
// Objects for the seeds of the exchange-format targets: a text point, a
// line with heights, times, pulses and cadences linked to the point, and an
// empty line; all selected.
#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"

namespace {

inline void fillImportSample() {
    GeoObjectManager* gom = GeoObjectManager::instance();
    gom->clear();
    auto* poi = new POI(1, 1);
    poi->setGeoPosition(P2D(9.0005, 48.0002));
    poi->setName(QStringLiteral("Hütte & <Gipfel>"));
    poi->setText(2, QStringLiteral("Aussicht ]]>"));
    poi->setHeight(812.5);
    poi->setDateTime(QDateTime(QDate(2026, 6, 1), QTime(8, 0), Qt::UTC));
    gom->addObject(poi);
    auto* line = new Path(Path::kLine);
    line->setName(QStringLiteral("Runde"));
    for (int i = 0; i < 6; ++i) {
        PathPoint p;
        p.setGeoPosition(9.0 + 0.001 * i, 48.0 + 0.0005 * i);
        p.setHeight(400.0 + i);
        p.setDateTime(QDateTime(QDate(2026, 6, 1), QTime(8, i), Qt::UTC));
        p.setPulse(110 + i);
        p.setRPM(80);
        if (i == 2) p.setLinkId(poi->id());
        line->addPoint(p, true);
    }
    line->pointsChanged();
    gom->addObject(line);
    auto* empty = new Path(Path::kLine);
    empty->setName(QStringLiteral("Leer"));
    gom->addObject(empty);
    gom->setAllSelected(true);
}

}  // namespace
