// Part 2 of the demo data: the terrain at the names part 1's product and
// data-set files give.
#include "coords/CoordManager.h"
#include "terrain/demo/DemoTerrain.h"
#include "tools/demodata/DemoData.h"

#include <algorithm>
#include <string>

namespace demo {

bool writeTerrainFiles(const QString& folder, const Options& options, QString* error) {
    DemoTerrainNames names;
    names.heightBase = kHeightBase;
    names.heightMap = kHeightMap;
    names.pyramid = kMapFile2D;
    names.scene = kSceneFile3D;
    names.tileSet = kTileSet3D;
    names.heightField = kHeightField3D;
    names.cameras = kStartCameras3D;

    // The picture follows the requested size; heights and tiles scale with it
    // so that tests can write the whole terrain in a moment.
    DemoTerrainSizes sizes;
    const int side = std::max(256, options.size);
    sizes.pyramidPixels = side;
    sizes.pyramidSegment = std::min(512, side / 2);
    sizes.overviewPixels = std::min(256, side / 4);
    sizes.heightSamples = std::clamp(side / 4, 64, 1024) & ~1;
    if (side < 1024) {
        sizes.tileSetDepth = 2;
        sizes.fieldRealDepth = 1;
        sizes.fieldMaxDepth = 3;
    }
    std::string message;
    DemoTerrainPlace place;
    const Area& area = options.area;
    place.box = BBox2D(P2D(area.west, area.south), P2D(area.east, area.north));
    place.coordSystem = coordSystemToString(area.coordSystem).toStdString();
    place.zone = area.zone;
    if (!writeDemoTerrain(folder.toStdString(), names, sizes, &message, place)) {
        if (error) *error = QString::fromStdString(message);
        return false;
    }
    return true;
}

}  // namespace demo
