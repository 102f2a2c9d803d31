// Sheet files of the overview window: read as the window reads them, then
// map pixels and map points both ways as clicks and the camera marker do.
#include "fuzz/support/Fuzz.h"

#include "gui/BrevantGui/MapSheet.h"

#include <QString>

namespace {

const char kRelief[] =
    "relief.png\n2\n3500000\n5410000\n3510000\n5400000\n512\n256\n0\nregionen.blob\n1 0 0 0.5\n";
const char kShort[] = "strassen.png\n1\n0.5\n10.5\n10\n-3\n5\n5\n2\n";

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("relief.txt", kRelief);
    seeds.add("short.txt", kShort);
}

GLIDORA_FUZZ_TARGET(data, size) {
    MapSheet sheet;
    if (!readMapSheet(QString::fromStdString(fuzz::writeInput("input.txt", data, size)), sheet)) return;
    if (!sheet.isValid()) __builtin_trap();  // a read sheet must map
    for (double px : {0.0, sheet.width / 2.0, double(sheet.width)}) {
        const QPoint p = sheet.pixelToMap(px, sheet.height / 3.0);
        const QPointF back = sheet.mapToPixel(p.x(), p.y());
        (void)back;
    }
    (void)sheetFilePath(QString::fromStdString(fuzz::scratchDir()), sheet.picture);
}
