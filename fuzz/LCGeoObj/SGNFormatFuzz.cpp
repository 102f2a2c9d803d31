// Sign files: the tile and the signs read, turned into text points through
// the grid of the edition the first byte chooses (the chooser itself needs
// a window system), added to the object manager and written back.
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/ImportExport/SGNFormat.h"
#include "LCGeoObj/ImportExport/SignGrid.h"
#include "fuzz/LCGeoObj/ImportSample.h"

namespace {

QList<POI*> samplePoints() {
    QList<POI*> points;
    for (LCGeoObject* o : GeoObjectManager::instance()->selectedObjects())
        if (auto* p = dynamic_cast<POI*>(o)) points << p;
    return points;
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    fillImportSample();
    SignGrid grid;
    grid.setPart(5, 5);
    int code = 0;
    const std::string path = seeds.scratch("sample.sgn");
    SGNFormat::writeSigns(QString::fromStdString(path), samplePoints(), grid, code);
    seeds.addFile("sample.sgn", path);
    seeds.add("hand.sgn",
              "\x01[Sign10]\nText = a\nP.x = 1\nP.y=-2\nT.r = nan\n[Sign2]\r\n;c\nAlpha=0.5\n[Schild]\n\n"
              "KACHELKOORD\n3 4\nKACHELKOORD\n0\n0\n");
    GeoObjectManager::instance()->clear();
}

GLIDORA_FUZZ_TARGET(data, size) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    const std::string path = fuzz::writeInput("input.sgn", data, size);
    int column = -1, row = -1, code = 0;
    QList<SGNFormat::Sign> signs;
    if (!SGNFormat::readSigns(QString::fromStdString(path), column, row, signs, code)) return;
    SignGrid grid;
    grid.setRow(size > 0 ? data[0] % SignGrid::kRowCount : 0);
    grid.setPart(column, row);
    QList<POI*> points;
    if (!SGNFormat::makePoints(signs, grid, points)) {
        if (!points.isEmpty()) __builtin_trap();
        return;
    }
    for (POI* p : points) gom->addObject(p);
    SGNFormat::writeSigns(QString::fromStdString(fuzz::scratchDir() + "/output.sgn"), points, grid, code);
    gom->clear();
}
