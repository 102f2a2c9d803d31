// Quadtree tile sets: the map tile sets ("QTF-File"), the height fields
// ("QTHF-File") and the flat height-field images ("QTHI-File"). The first
// byte of an input picks the kind; the rest holds the header and one tile
// archive (fuzz::splitTwo), which the header reaches through the archive
// list "tiles_list.txt". Tiles are then read by key as the views ask for
// them. The seeds are the demo terrain's sets at a small size.
#include "fuzz/support/Fuzz.h"
#include "fuzz/terrain/SmallDemoTerrain.h"

#include "terrain/files/FileOpenRequest.h"
#include "terrain/formats/ImageFormats.h"
#include "terrain/tilefiles/TileFileResource.h"

#include <stdexcept>
#include <string>

namespace {

const char* const kHeaders[] = {"input.qtf", "input.qthf", "input.qthi"};
constexpr int kKinds = 3;
const char* const kKeys[] = {"", "0", "1", "2", "3", "03", "30", "123", "0123012301230123"};

// The header with its archive list renamed to the one the target writes.
std::string withOurList(std::string header) {
    const std::string open = "<Blobname>", close = "</Blobname>";
    const size_t a = header.find(open);
    const size_t b = header.find(close);
    if (a == std::string::npos || b == std::string::npos || b < a) throw std::runtime_error("no archive list");
    return header.replace(a + open.size(), b - a - open.size(), "tiles_list.txt");
}

std::string seed(int kind, const std::string& header, const std::string& archive) {
    return std::string(1, char(kind)) + fuzz::joinTwo(header, archive);
}

void readMapTiles(const std::string& path) {
    std::unique_ptr<CImageFileResource> set = createImageFileResource(path);
    if (!set) __builtin_trap();  // a ".qtf" name is a tile set
    FileOpenRequest open;
    open.fileName = path;
    if (set->open(open) && set->getWidth() > 0) {
        for (const char* key : kKeys) {
            RegionRequest r;
            r.bytesPerPixel = 3;
            r.width = r.height = 16;
            r.key = key;
            set->readRegion(r);
        }
    }
    set->release();
}

void readHeightTiles(CTileFileResource& field, const std::string& path) {
    FileOpenRequest open;
    open.fileName = path;
    field.open(open);
    for (const char* key : kKeys) {
        HeightfieldFileRequest q;
        q.tileName = key;
        q.priority = 1;
        CTileFileResource::Data d = field.loadTile(&q);
        if (!d) __builtin_trap();  // every request is answered
        auto* h = static_cast<HeightfieldData*>(d.get());
        if (h->valid && h->heights && (h->heights->columns() <= 0 || h->heights->rows() <= 0)) __builtin_trap();
    }
    field.release();
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    const std::string folder = seeds.scratch("tileset-demo") + "/";
    const DemoTerrainNames names = writeSmallDemoTerrain(folder);
    const std::string map = withOurList(fuzz::readFile(folder + names.tileSet));
    seeds.add("map_upper.bin", seed(0, map, fuzz::readFile(folder + "map3d/map_a.blob")));
    seeds.add("map_deepest.bin", seed(0, map, fuzz::readFile(folder + "map3d/map_b.blob")));
    seeds.add("field.bin", seed(1, withOurList(fuzz::readFile(folder + names.heightField)),
                                fuzz::readFile(folder + "map3d/terrain_tiles.blob")));
    seeds.add("image.bin", seed(2,
                                "<?xml version=\"1.0\"?>\n<Root FileFormat=\"QTHI-File\">"
                                "<QTBBoxMin X=\"3500000\" Y=\"5400000\" Z=\"50\"/>"
                                "<QTBBoxMax X=\"3510000\" Y=\"5410000\" Z=\"900\"/>"
                                "<MaxQTDepth>7</MaxQTDepth><HeightFormat>float</HeightFormat>"
                                "<TileFileFormat>png</TileFileFormat><CacheDirName>hoehen</CacheDirName>"
                                "<BaseUrl>http://example.invalid/</BaseUrl></Root>\n",
                                ""));
}

GLIDORA_FUZZ_TARGET(data, size) {
    if (size < 1) return;
    const int kind = data[0] % kKinds;
    const fuzz::TwoParts parts = fuzz::splitTwo(data + 1, size - 1);
    const std::string path = fuzz::writeInput(kHeaders[kind], parts.first);
    fuzz::writeInput("tiles.blob", parts.second);
    fuzz::writeInput("tiles_list.txt", "tiles.blob\n");
    if (kind == 0) {
        readMapTiles(path);
    } else if (kind == 1) {
        CHeightfieldTileFileResource field;
        readHeightTiles(field, path);
    } else {
        CHeightfieldImageTileFileResource image;
        readHeightTiles(image, path);
    }
}
