#pragma once
// Shared by the exchange-format targets: the objects their seeds are written
// from (a text point, a line with heights, times, pulses and cadences linked
// to the point, and an empty line; all selected), the seeds themselves and
// the body of one input.
#include <string>

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"
#include "fuzz/support/FuzzSupport.h"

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

// Seeds: the sample written by the format's own writer and a hand-written file.
template <typename Format>
void seedFormat(fuzz::SeedSet& seeds, const std::string& suffix, std::string_view handWritten) {
    fillImportSample();
    const std::string path = seeds.scratch("sample." + suffix);
    Format format;
    format.exportAll(QString::fromStdString(path));
    seeds.addFile("sample." + suffix, path);
    seeds.add("hand." + suffix, handWritten);
    GeoObjectManager::instance()->clear();
}

// One input: read into the object manager as an import does (a failed
// import must add nothing), then every object read written back with the
// same format and the list emptied.
template <typename Format>
void fuzzFormat(const uint8_t* data, size_t size, const std::string& suffix) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    const std::string path = fuzz::writeInput("input." + suffix, data, size);
    Format reader;
    const bool ok = reader.import(QString::fromStdString(path));
    if (!ok && gom->count() != 0) __builtin_trap();
    if (ok) {
        gom->setAllSelected(true);
        Format writer;
        writer.exportAll(QString::fromStdString(fuzz::scratchDir() + "/output." + suffix));
    }
    gom->clear();
}

}  // namespace
