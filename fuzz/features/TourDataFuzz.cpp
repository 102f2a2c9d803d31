// Features/TourData.dat: read as the route page reads it; the routes read
// are written back, and what was written must read back the same.
#include "fuzz/support/Fuzz.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "features/OsmItem.h"
#include "fuzz/features/DemoTown.h"

namespace {

std::string written(const std::vector<const OsmItem*>& items) {
    const std::string path = fuzz::scratchDir() + "/written.dat";
    if (!writeTourData(QString::fromStdString(path), items)) return std::string();
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return std::string();
    return f.readAll().toStdString();
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    OsmItem ring, bare;
    ring.relationId = 4711;
    ring.name = QStringLiteral("Glidorfer <b>& Ring");
    ring.reference = QStringLiteral("GR");
    ring.searchKey = QStringLiteral("glidorfer ring");
    ring.type = 18;
    ring.boxes = {BBox2D(P2D(0, 0), P2D(10, 20)), BBox2D(P2D(5, 5), P2D(30, 8))};
    ring.box = BBox2D(P2D(0, 0), P2D(30, 20));
    bare.relationId = 12;
    bare.type = 99;
    bare.boxes = {BBox2D(P2D(-1, -1), P2D(1, 1))};
    bare.box = bare.boxes.front();
    seeds.add("two.dat", written({&ring, &bare}));
    seeds.add("empty.dat", written({}));
    seeds.add("demotown.dat", demotown::file("Features/TourData.dat"));
}

GLIDORA_FUZZ_TARGET(data, size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    std::vector<std::unique_ptr<OsmItem>> items;
    const TourDataStatus status = readTourData(buffer, items);
    std::vector<const OsmItem*> list;
    for (const auto& item : items) {
        // A kept record is whole: its box count was backed by the input.
        if (!item->ok()) __builtin_trap();
        (void)item->infoText();
        list.push_back(item.get());
    }
    if (status != TourDataStatus::Complete) return;
    const std::string first = written(list);
    QByteArray again = QByteArray::fromStdString(first);
    QBuffer reread(&again);
    reread.open(QIODevice::ReadOnly);
    std::vector<std::unique_ptr<OsmItem>> back;
    // What the writer wrote reads back completely, with the routes that have boxes.
    if (readTourData(reread, back) != TourDataStatus::Complete) __builtin_trap();
    size_t withBoxes = 0;
    for (const OsmItem* item : list) withBoxes += item->hasBoxes() ? 1 : 0;
    if (back.size() != withBoxes) __builtin_trap();
}
