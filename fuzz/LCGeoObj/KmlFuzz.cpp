// KML documents and KMZ archives: imported as the object manager imports a
// file (the content decides between the two), then every object written
// back as KML and the list emptied.
#include "fuzz/support/Fuzz.h"

#include "LCGeoObj/GeoObjectManager.h"
#include "LCGeoObj/ImportExport/KMLFormat.h"
#include "LCGeoObj/POI.h"
#include "LCGeoObj/Path.h"

#include <cmath>

namespace {

// A text point with a hostile name, a picture point with its picture, a line
// and an area, all selected.
void fillSelection(const std::string& picture) {
    GeoObjectManager* gom = GeoObjectManager::instance();
    gom->clear();
    auto* text = new POI(1, 1);
    text->setName(QString::fromUtf8("Hütte ]]> & <"));
    text->setText(2, text->name());
    text->setGeoPosition(P2D(7.5, 50.25));
    text->setHeight(412.5);
    gom->addObject(text);
    auto* pic = new POI(0, 0);
    pic->setGeoPosition(P2D(7.51, 50.26));
    pic->storePicFileName(QString::fromStdString(picture));
    gom->addObject(pic);
    for (int kind : {Path::kLine, Path::kArea}) {
        auto* path = new Path(kind);
        for (int i = 0; i < 4; ++i) {
            PathPoint p;
            p.setGeoPosition(7.0 + 0.001 * (i % 2), 50.0 + 0.001 * (i / 2));
            p.setHeight(300.0 + i);
            path->addPoint(p, true);
        }
        path->pointsChanged();
        gom->addObject(path);
    }
    gom->setAllSelected(true);
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    fillSelection(fuzz::writeInput("seed-Bild.jpg", "\xff\xd8\xff\xe0 picture"));
    KMLFormat kml;
    const std::string doc = seeds.scratch("tour.kml"), kmz = seeds.scratch("tour.kmz");
    kml.exportAll(QString::fromStdString(doc));
    seeds.addFile("tour.kml", doc);
    kml.exportAll(QString::fromStdString(kmz));
    seeds.addFile("tour.kmz", kmz);
    seeds.add(
        "multi.kml",
        "<kml><Document><Folder><Placemark><name>M</name><visible>0</visible><TimeStamp><when>"
        "2024-05-01T10:00:00Z</when></TimeStamp><MultiGeometry><LineString><coordinates>7,50,1 7.1,50.1,2"
        "</coordinates></LineString><Point><coordinates>1.5e1,4.5E1</coordinates></Point></MultiGeometry>"
        "</Placemark><Style id=\"s\"><LineStyle><color>ff0000ff</color></LineStyle></Style></Folder>"
        "</Document></kml>");
    GeoObjectManager::instance()->clear();
}

GLIDORA_FUZZ_TARGET(data, size) {
    const std::string path = fuzz::writeInput("input.kml", data, size);
    GeoObjectManager* gom = GeoObjectManager::instance();
    KMLFormat kml;
    const bool ok = kml.import(QString::fromStdString(path));
    // A failed import adds nothing.
    if (!ok && gom->count() != 0) __builtin_trap();
    for (LCGeoObject* o : gom->objects()) {
        if (auto* poi = dynamic_cast<POI*>(o)) {
            if (!std::isfinite(poi->geoPosition().x) || !std::isfinite(poi->geoPosition().y))
                __builtin_trap();
        } else if (auto* line = dynamic_cast<Path*>(o)) {
            if (line->pointCount() == 0) __builtin_trap();
        } else {
            __builtin_trap();  // the reader makes text points and lines only
        }
    }
    if (ok) {
        gom->setAllSelected(true);
        KMLFormat writer;
        writer.exportAll(QString::fromStdString(fuzz::scratchDir() + "/output.kml"));
    }
    gom->clear();
}
