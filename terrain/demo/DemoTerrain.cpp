/*
 * Generates terrain data from a formula: a sum of bell-shaped hills gives the heights, and map
 * pictures are drawn over the same square. writeDemoTerrain prepares the folder, then runs the
 * writers for the height model, texture pyramid, tile set, height field and scene, stopping at the
 * first that reports failure. The writers share no state beyond their arguments. DemoTerrainPlace
 * carries the target box and maps its positions back onto the hills' own square, so the same hills
 * can appear elsewhere and at another size.
 */
#include "terrain/demo/DemoTerrain.h"
#include "terrain/demo/DemoTopoMap.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "UtilsLib/BlobFile.h"
#include "UtilsLib/XML_File.h"
#include "geometry/core/AtomicFile.h"
#include "geometry/core/NumberText.h"
#include "terrain/core/DataPath.h"
#include "terrain/height/HeightModel.h"
#include "terrain/pictures/TextureConverter.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/pyramid/MpfDescription.h"
#include "terrain/tileservices/QuadIndex.h"

namespace {

namespace fs = std::filesystem;
using kex::num::integer;

constexpr double kMinX = 3500000.0, kMinY = 5400000.0, kSide = 10000.0;

// A bell-shaped rise centred at x, y; sigma is the distance at which about 61 percent of height
// remains.
struct Hill {
    double x, y, height, sigma;
};
const Hill kHills[] = {
    {3503000.0, 5406500.0, 420.0, 1300.0},
    {3506800.0, 5403200.0, 310.0, 1700.0},
    {3508200.0, 5408100.0, 220.0, 900.0},
    {3502200.0, 5401800.0, 160.0, 1100.0},
};

bool fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

std::string cannotWrite(const std::string& path) { return "Die Datei „" + path + "“ kann nicht geschrieben werden."; }

bool writeText(const std::string& path, const std::string& text) {
    AtomicFile file(path.c_str());
    if (!file.file() || std::fwrite(text.data(), 1, text.size(), file.file()) != text.size()) return false;
    return file.commit();
}

// Gradient of the terrain (finite differences over 1 m).
void slope(const DemoTerrainPlace& at, double x, double y, double& dx, double& dy) {
    // The two samples lie 1 apart, so their difference already is the gradient; another step width
    // would need a division here.
    dx = (at.height(x + 0.5, y) - at.height(x - 0.5, y));
    dy = (at.height(x, y + 0.5) - at.height(x, y - 0.5));
}

// A picture of `w` x `h` pixels over a box, top row north.
PicImage renderMap(const BBox2D& box, int w, int h) { return renderDemoTopoMap(box, w, h); }

// Version-2 picture coding of a height (16 bits over R, G and B).
void encodeHeight(int v, uint8_t* rgb) {
    // The bits are scattered: 4-7 go to R, 10-15 to G, 8-9 to the low end of B and 0-3 above them.
    // 1000 gives R 14, G 0, B 35, and back 14 * 16 + 3 * 256 + 8 = 1000. Heights outside 0..65535
    // are clamped to the nearer end.
    v = std::clamp(v, 0, 65535);
    rgb[0] = uint8_t((v >> 4) & 15);
    rgb[1] = uint8_t((v >> 10) & 63);
    rgb[2] = uint8_t(((v >> 8) & 3) | ((v & 15) << 2));
}

// Samples an R x R grid over the box, stores it as 2 x 2 TIFF parts and then writes the text file
// describing them. The grid is cut without overlap: neighbouring parts hold consecutive samples,
// not a shared edge.
bool writeHeightModel(const std::string& folder, const DemoTerrainNames& n, const DemoTerrainSizes& s,
                      const DemoTerrainPlace& at, std::string* error) {
    // Paths are joined by plain concatenation, so heightBase has to end in a slash for the parts
    // to land inside that folder.
    const std::string base = folder + n.heightBase;
    fs::create_directories(base);
    const int R = s.heightSamples, parts = 2, pw = R / parts;
    if (R < 4 || R % parts != 0) return fail(error, "Das Höhenmodell braucht eine gerade Zahl von mindestens 4 Stützstellen.");
    const std::string stem = "hoehe";
    const double west = at.box.min.x, south = at.box.min.y, side = at.box.width();
    for (int row = 0; row < parts; ++row) {
        for (int column = 0; column < parts; ++column) {
            PicImage part = *makePicture(pw, pw, 3);
            // Picture rows top first: the part's northern row comes first.
            for (int py = 0; py < pw; ++py) {
                // Grid rows count from the south, picture rows from the north. With R = 4, part
                // row 0 and py 0 give iy 3, the north edge; part row 1 and py 1 give iy 0, the
                // south edge.
                const int iy = (parts - 1 - row) * pw + (pw - 1 - py);
                for (int px = 0; px < pw; ++px) {
                    const int ix = column * pw + px;
                    const double x = west + double(ix) / (R - 1) * side;
                    const double y = south + double(iy) / (R - 1) * side;
                    encodeHeight(int(std::lround(at.height(x, y))), part.row(py) + size_t(px) * 3);
                }
            }
            const std::string file = base + stem + "." + segmentName(column, row, 0) + ".tiff";
            if (!writeTiffPicture(part, file)) return fail(error, cannotWrite(file));
        }
    }
    std::string d = "# Hoehenmodell\n[BASENAME]\n" + stem + "\n\n[RESOLUTION]\n" + integer(R) + " " + integer(R) +
                    "\n\n[PARTS]\n" + integer(parts) + " " + integer(parts) + "\n\n[GK_KOORDINATEN]\n(" +
                    integer(int(west)) + "," + integer(int(south)) + ")\n(" + integer(int(west + side)) + "," +
                    integer(int(south + side)) + ")\n(" + integer(int(west)) + "," + integer(int(south)) +
                    ")\n\n[VERSION]\n2\n\n[COORDSYSTEM]\n" + at.coordSystem + "\n\n[ZONE]\n" + integer(at.zone) +
                    "\n";
    if (!writeText(base + n.heightMap, d)) return fail(error, cannotWrite(base + n.heightMap));
    return true;
}

// Hands the whole map to writeTexturePyramid and adds a separate overview picture as .lr.tiff. The
// map is drawn in the hills' coordinates, so at.hills converts the box first.
bool writePyramid(const std::string& folder, const DemoTerrainNames& n, const DemoTerrainSizes& s,
                  const DemoTerrainPlace& at, std::string* error) {
    const std::string path = folder + n.pyramid;
    fs::create_directories(fs::path(path).parent_path());
    std::string output = path;
    if (output.size() > 4 && output.compare(output.size() - 4, 4, ".mpf") == 0) output.resize(output.size() - 4);
    const PicImage picture = renderMap(at.hills(at.box), s.pyramidPixels, s.pyramidPixels);
    PyramidOptions o;
    o.segmentSize = s.pyramidSegment;
    o.progress = nullptr;  // the converter's lines are no news of the demo data
    // Every level is drawn for its own scale, so the map stays a map when
    // the view shows a small level rather than a blur of the large one.
    o.drawLevel = [&at](int column, int row, int columns, int rows, PicImage& level) {
        const BBox2D area = at.hills(at.box);
        const double w = area.width() / columns, h = area.height() / rows;
        // Row 0 is the northernmost, so y counts down from max.y: with 2 x 2 pieces, column 1 and
        // row 0 cover the north-east quarter.
        const BBox2D box(P2D(area.min.x + column * w, area.max.y - (row + 1) * h),
                         P2D(area.min.x + (column + 1) * w, area.max.y - row * h));
        level = renderDemoTopoMap(box, level.width, level.height);
        return true;
    };
    if (!writeTexturePyramid(picture, output, output, o)) return fail(error, cannotWrite(path));
    const PicImage overview = renderMap(at.hills(at.box), s.overviewPixels, s.overviewPixels);
    if (!writeTiffPicture(overview, output + ".lr.tiff")) return fail(error, cannotWrite(output + ".lr.tiff"));
    return true;
}

// Every key of the levels 0..depth (the root "3" first).
std::vector<std::string> keysDownTo(int depth) {
    // A child's key puts its digit in front of the parent's, so the root's 3 stays last and the
    // level is the key length minus 1. Depth 1 gives 3, 03, 13, 23, 33; depth 2 adds 16 more.
    // Parents precede their children.
    std::vector<std::string> keys{"3"}, level{"3"};
    for (int d = 1; d <= depth; ++d) {
        std::vector<std::string> next;
        for (const std::string& k : level)
            for (char q = '0'; q <= '3'; ++q) next.push_back(std::string(1, q) + k);
        keys.insert(keys.end(), next.begin(), next.end());
        level = std::move(next);
    }
    return keys;
}

int depthOf(const std::string& key) { return int(key.size()) - 1; }

// Digits 0-9 of a 3 x 5 pixel font, one row of three bits per line, top first.
constexpr uint8_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                    {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                    {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// The level's number in a light box at the tile's top-left corner.
void stampLevel(PicImage& tile, int level) {
    // The stamp scales with the tile: 256 pixels give cells of 6, so a one-digit box of 5 x 7
    // cells takes 30 x 42 pixels. The lower bound of 1 keeps the stamp visible on tiles under 40
    // pixels.
    const int cell = std::max(1, tile.width / 40);
    const int digits = level >= 10 ? 2 : 1;
    const int boxW = (digits * 4 + 1) * cell, boxH = 7 * cell;
    for (int y = 0; y < boxH && y < tile.height; ++y)
        for (int x = 0; x < boxW && x < tile.width; ++x) {
            uint8_t* px = tile.row(y) + size_t(x) * 3;
            px[0] = 255, px[1] = 255, px[2] = 220;
        }
    const int values[2] = {digits == 2 ? level / 10 % 10 : level % 10, level % 10};
    for (int d = 0; d < digits; ++d)
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column) {
                if (!(kDigits[values[d]][row] >> (2 - column) & 1)) continue;
                // The added 1 leaves a border of one cell; the step of 4 per digit is three cells
                // of font and one of gap.
                for (int y = (row + 1) * cell; y < (row + 2) * cell && y < tile.height; ++y)
                    for (int x = (1 + d * 4 + column) * cell; x < (2 + d * 4 + column) * cell && x < tile.width; ++x) {
                        uint8_t* px = tile.row(y) + size_t(x) * 3;
                        px[0] = 170, px[1] = 20, px[2] = 20;
                    }
            }
}

// Draws one JPEG per quadtree key into two archives, then writes the list naming the archives and
// last the XML description. Each tile is drawn afresh for its own box, not reduced from a deeper
// level.
bool writeTileSetAt(const std::string& path, int depth, int tileSize, bool showLevel, const DemoTerrainPlace& at,
                    std::string* error) {
    DemoTerrainSizes s;
    s.tileSetDepth = depth;
    s.tileSetTile = tileSize;
    const std::string dir = folderOf(path);
    fs::create_directories(dir);
    const std::string stem = fs::path(path).stem().string();
    const BBox2D root = at.box;
    // Levels up to depth - 1 in one archive, the deepest level in a second.
    const std::string archives[2] = {stem + "_a.blob", stem + "_b.blob"};
    BlobFile files[2];
    for (int i = 0; i < 2; ++i)
        if (!files[i].open((dir + archives[i]).c_str(), 2, 1)) return fail(error, cannotWrite(dir + archives[i]));
    for (const std::string& key : keysDownTo(s.tileSetDepth)) {
        uint64_t index;
        int levels;
        quadIndexFromString(key, index, levels);
        PicImage tile = renderMap(at.hills(quadIndexToBox(index, levels, root)), s.tileSetTile, s.tileSetTile);
        if (showLevel) stampLevel(tile, depthOf(key));
        std::vector<uint8_t> jpeg;
        if (!jpegToMemory(tile, 85, jpeg)) return fail(error, "Die Kachel " + key + " für „" + path + "“ kann nicht kodiert werden.");
        // With depth 3, keys of up to three characters go to the first archive and those of four
        // to the second. With depth 0 the root is also the deepest level; the second test keeps it
        // in the first archive.
        BlobFile& f = files[depthOf(key) == s.tileSetDepth && s.tileSetDepth > 0 ? 1 : 0];
        if (!f.writeEntry(("t" + key + ".jpg").c_str(), jpeg.data(), int(jpeg.size()), false, false))
            return fail(error, cannotWrite(dir + archives[depthOf(key) == s.tileSetDepth && s.tileSetDepth > 0 ? 1 : 0]));
    }
    for (BlobFile& f : files)
        if (!f.close()) return fail(error, cannotWrite(dir + archives[&f - files]));
    if (!writeText(dir + stem + "_blobs.txt", archives[0] + "\n" + archives[1] + "\n"))
        return fail(error, cannotWrite(dir + stem + "_blobs.txt"));

    XML_File xml;
    if (!xml.openForSave(QString::fromStdString(path), QStringLiteral("QTF-File")))
        return fail(error, cannotWrite(path));
    // Pixel width of the deepest level: 256-pixel tiles at depth 3 give 2048. Each level doubles
    // it, and the result has to fit an int.
    const int pixels = s.tileSetTile << s.tileSetDepth;
    xml.writeInt(QStringLiteral("Width"), pixels);
    xml.writeInt(QStringLiteral("Height"), pixels);
    // Names the list file, not the archives. Prefix, key and extension below must match the entry
    // names written above, such as t03.jpg for key 03.
    xml.writeString(QStringLiteral("Blobname"), QString::fromStdString(stem + "_blobs.txt"));
    xml.writeString(QStringLiteral("TileFileExtension"), QStringLiteral("jpg"));
    xml.writeString(QStringLiteral("TileFilePrefix"), QStringLiteral("t"));
    xml.writeP2D(QStringLiteral("ModelBBoxMin"), root.min);
    xml.writeP2D(QStringLiteral("ModelBBoxMax"), root.max);
    xml.writeP2D(QStringLiteral("QTBBoxMin"), root.min);
    xml.writeP2D(QStringLiteral("QTBBoxMax"), root.max);
    xml.writeInt(QStringLiteral("TileWidth"), s.tileSetTile);
    xml.writeInt(QStringLiteral("TileHeight"), s.tileSetTile);
    xml.writeInt(QStringLiteral("MaxQuadtreeDepth"), s.tileSetDepth);
    if (!xml.close()) return fail(error, cannotWrite(path));
    return true;
}

bool writeTileSet(const std::string& folder, const DemoTerrainNames& n, const DemoTerrainSizes& s,
                  const DemoTerrainPlace& at, std::string* error) {
    return writeTileSetAt(folder + n.tileSet, s.tileSetDepth, s.tileSetTile, false, at, error);
}

// Appends the low byte first: 300 becomes 44, 1. Values outside 0..65535 are clamped, not wrapped.
void put16(std::vector<uint8_t>& out, int v) {
    v = std::clamp(v, 0, 65535);
    out.push_back(uint8_t(v & 255));
    out.push_back(uint8_t(v >> 8));
}

// Writes three entries per quadtree key into one archive: a text line with grid size, error and
// bounds, the heights, and the normals. The XML description comes last because it needs the height
// range gathered over all tiles. A tile holds 2 * G * G bytes of heights and 6 * G * G bytes of
// normals.
bool writeHeightField(const std::string& folder, const DemoTerrainNames& n, const DemoTerrainSizes& s,
                      const DemoTerrainPlace& at, std::string* error) {
    const std::string path = folder + n.heightField;
    const std::string dir = folderOf(path);
    fs::create_directories(dir);
    const std::string stem = fs::path(path).stem().string();
    const std::string archive = stem + "_tiles.blob";
    BlobFile file;
    if (!file.open((dir + archive).c_str(), 2, 1)) return fail(error, cannotWrite(dir + archive));
    const BBox2D root = at.box;
    const int G = s.fieldGrid;
    if (G < 2) return fail(error, "Das Höhenfeld braucht mindestens zwei Stützstellen.");
    double lowest = 1e9, highest = -1e9;
    for (const std::string& key : keysDownTo(s.fieldRealDepth)) {
        uint64_t index;
        int levels;
        quadIndexFromString(key, index, levels);
        const BBox2D b = quadIndexToBox(index, levels, root);
        std::vector<uint8_t> heights, normals;
        double minZ = 1e9, maxZ = -1e9;
        // Rows from the south edge, columns from the west.
        for (int r = 0; r < G; ++r) {
            for (int c = 0; c < G; ++c) {
                // Both borders are sampled, so neighbouring tiles repeat the samples of their
                // common edge. G = 3 on a side of 1000 gives steps of 500.
                const double x = b.min.x + b.width() * c / (G - 1), y = b.min.y + b.height() * r / (G - 1);
                const int h = int(std::lround(at.height(x, y)));
                put16(heights, h);
                minZ = std::min(minZ, double(h));
                maxZ = std::max(maxZ, double(h));
                double dx, dy;
                slope(at, x, y, dx, dy);
                // The upward normal of a surface z(x, y) is (-dx, -dy, 1); its length is at least
                // 1, so the division needs no check.
                const double len = std::sqrt(dx * dx + dy * dy + 1.0);
                const double nv[3] = {-dx / len, -dy / len, 1.0 / len};
                // Maps -1..1 to 1..65535 with 0 at 32768, so level ground is stored as 32768,
                // 32768, 65535.
                for (double v : nv) put16(normals, int(std::lround(v * 32767.0)) + 32768);
            }
        }
        lowest = std::min(lowest, minZ);
        highest = std::max(highest, maxZ);
        // A set value, not measured from the samples: 40 at the root, halved with each level, 5 at
        // level 3.
        const double error_ = 40.0 / double(1 << depthOf(key));
        const std::string text = integer(G) + " " + integer(G) + " " + kex::num::shortest(error_) + " " +
                                 kex::num::shortest(b.min.x) + " " + kex::num::shortest(b.min.y) + " " +
                                 kex::num::shortest(minZ) + " " + kex::num::shortest(b.max.x) + " " +
                                 kex::num::shortest(b.max.y) + " " + kex::num::shortest(maxZ) + " 0\n";
        const std::string k = "h" + key;
        if (!file.writeEntry((k + "_ascii.txt").c_str(), text.data(), int(text.size()), false, false) ||
            !file.writeEntry((k + ".hgt").c_str(), heights.data(), int(heights.size()), false, true) ||
            !file.writeEntry((k + ".nrm").c_str(), normals.data(), int(normals.size()), false, true))
            return fail(error, cannotWrite(dir + archive));
    }
    if (!file.close()) return fail(error, cannotWrite(dir + archive));
    // Its own list name: the map set may share the stem in the same folder.
    const std::string list = stem + "_field_blobs.txt";
    if (!writeText(dir + list, archive + "\n")) return fail(error, cannotWrite(dir + list));

    XML_File xml;
    if (!xml.openForSave(QString::fromStdString(path), QStringLiteral("QTHF-File")))
        return fail(error, cannotWrite(path));
    xml.writeString(QStringLiteral("Blobname"), QString::fromStdString(list));
    xml.writeString(QStringLiteral("TileConfigPostfix"), QStringLiteral(".txt"));
    xml.writeString(QStringLiteral("TileHeightfieldPostfix"), QStringLiteral(".hgt"));
    xml.writeString(QStringLiteral("TileNormalmapPostfix"), QStringLiteral(".nrm"));
    xml.writeString(QStringLiteral("TileFilePrefix"), QStringLiteral("h"));
    xml.writeP3D(QStringLiteral("ModelBBoxMin"), P3D(root.min.x, root.min.y, lowest));
    xml.writeP3D(QStringLiteral("ModelBBoxMax"), P3D(root.max.x, root.max.y, highest));
    xml.writeP3D(QStringLiteral("QTBBoxMin"), P3D(root.min.x, root.min.y, lowest));
    xml.writeP3D(QStringLiteral("QTBBoxMax"), P3D(root.max.x, root.max.y, highest));
    xml.writeDouble(QStringLiteral("NoHeightValue"), -9999.0);
    // Tiles are written only down to fieldRealDepth; the maximum depth is passed on as given.
    xml.writeInt(QStringLiteral("MaxQTDepth"), s.fieldMaxDepth);
    xml.writeInt(QStringLiteral("RealQTDepth"), s.fieldRealDepth);
    xml.writeString(QStringLiteral("CoordSystem"), QString::fromStdString(at.coordSystem));
    xml.writeInt(QStringLiteral("Zone"), at.zone);
    xml.writeString(QStringLiteral("HeightFormat"), QStringLiteral("ushort"));
    xml.writeString(QStringLiteral("NormalFormat"), QStringLiteral("ushort"));
    if (!xml.close()) return fail(error, cannotWrite(path));
    return true;
}

// A name relative to the folder of `from` (both relative to the output folder).
std::string relativeTo(const std::string& from, const std::string& name) {
    // Works on the path text, not the disk: scenes/demo.cfg and fields/h.xml give ../fields/h.xml.
    return fs::path(name).lexically_relative(fs::path(from).parent_path()).generic_string();
}

// Ties height field, map tiles and cameras together by paths relative to the scene's folder, so
// the output can be moved as a whole. The camera file is only named here, not written.
bool writeScene(const std::string& folder, const DemoTerrainNames& n, std::string* error) {
    const std::string path = folder + n.scene;
    fs::create_directories(fs::path(path).parent_path());
    const std::string field = relativeTo(n.scene, n.heightField);
    std::string cfg = "# Szene des Demo-Gelaendes\nPARAMMRMODEL " + field + "\nQTHFMODEL " + field +
                      "\nCAMERAS " + relativeTo(n.scene, n.cameras) +
                      "\nSCALEZ 1.0\nVERTICAL\nBACKGROUND\nNORTH 0.4 0.7 0.9\nSOUTH 0.8 0.9 1.0\nHORIZON 1\n"
                      "MIPMAPPING 1\n\n"
                      "# The map tiles have no channel count of their own: the material's texture is read as RGB.\n"
                      "MATERIALNAME Gelaende\nAMBIENT 0.3 0.3 0.3 1.0\nDIFFUSE 0.9 0.9 0.9 1.0\n"
                      "SPECULAR 0.0 0.0 0.0 1.0\nEMISSIVE 0.0 0.0 0.0 1.0\nSHININESS 0.0\nTEXTUREPIC " +
                      relativeTo(n.scene, n.tileSet) + "\nTEXTUREMODE MODULATE\nMIPMAPPING_FOR_THIS_TEXTURE 1\nENDMATERIAL\n";
    if (!writeText(path, cfg)) return fail(error, cannotWrite(path));
    return true;
}

}  // namespace

// Starts at 260 on the west edge, rises 4 per 1000 eastwards and adds the bell curve of each hill,
// with no cut-off. At 1300 from its centre the first hill still adds 420 * exp(-0.5), about 255.
double demoHillHeight(double x, double y) {
    double h = 260.0 + 0.004 * (x - kMinX);
    for (const Hill& hill : kHills) {
        const double dx = x - hill.x, dy = y - hill.y;
        h += hill.height * std::exp(-(dx * dx + dy * dy) / (2 * hill.sigma * hill.sigma));
    }
    return h;
}

// The exact derivative of demoHillHeight: each bell curve contributes -e * dx / s2, which is 0 at
// its centre and points back towards it elsewhere. The 0.004 and the hill formula stand in both
// functions and must change together.
void demoHillSlope(double x, double y, double& gx, double& gy) {
    gx = 0.004;
    gy = 0.0;
    for (const Hill& hill : kHills) {
        const double dx = x - hill.x, dy = y - hill.y, s2 = hill.sigma * hill.sigma;
        const double e = hill.height * std::exp(-(dx * dx + dy * dy) / (2 * s2));
        gx -= e * dx / s2;
        gy -= e * dy / s2;
    }
}

BBox2D demoTerrainBox() { return BBox2D(P2D(kMinX, kMinY), P2D(kMinX + kSide, kMinY + kSide)); }

DemoTerrainPlace::DemoTerrainPlace() : box(demoTerrainBox()) {}

// Scales from the south-west corner: in a box 20000 wide, scale is 0.5 and a point 5000 inside the
// edge lands 2500 inside the hills' square. One factor serves both axes, which relies on a square
// box of non-zero width.
P2D DemoTerrainPlace::hills(double x, double y) const {
    // The hills' own square gives its positions unchanged, to the last bit.
    if (box.min.x == kMinX && box.min.y == kMinY && box.width() == kSide) return P2D(x, y);
    const double scale = kSide / box.width();
    return P2D(kMinX + (x - box.min.x) * scale, kMinY + (y - box.min.y) * scale);
}

BBox2D DemoTerrainPlace::hills(const BBox2D& b) const {
    return BBox2D(hills(b.min.x, b.min.y), hills(b.max.x, b.max.y));
}

// Only the position is scaled, not the height, so the hills are flatter in a larger box and
// steeper in a smaller one.
double DemoTerrainPlace::height(double x, double y) const {
    const P2D p = hills(x, y);
    return demoHillHeight(p.x, p.y);
}

bool writeDemoTerrain(const std::string& rawFolder, const DemoTerrainNames& names, const DemoTerrainSizes& sizes,
                      std::string* error, const DemoTerrainPlace& place) {
    std::string folder = normalizeSeparators(rawFolder);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::error_code ec;
    fs::create_directories(folder.empty() ? "." : folder, ec);
    if (ec) return fail(error, "Der Ordner „" + folder + "“ kann nicht angelegt werden.");
    // The height model and hills() use the width for both axes, so unequal sides would distort the
    // data. The comparison is exact.
    if (place.box.width() <= 0 || place.box.width() != place.box.height())
        return fail(error, "Das Gebiet des Geländes muss ein Quadrat sein.");
    // The chain skips the remaining writers after a failure; files finished by then stay on disk.
    return writeHeightModel(folder, names, sizes, place, error) && writePyramid(folder, names, sizes, place, error) &&
           writeTileSet(folder, names, sizes, place, error) && writeHeightField(folder, names, sizes, place, error) &&
           writeScene(folder, names, error);
}

// In one full turn x swings 2500 around 5000 and z 200 around 1100, while y runs evenly from 500
// to 8500. Neither kMinX nor kMinY is added to these positions. Zero or fewer frames give an empty
// path.
std::vector<Camera> demoFlightPath(int frames, int width, int height) {
    std::vector<Camera> path;
    for (int i = 0; i < frames; ++i) {
        // A single frame gets t = 0, which avoids 0 / 0. The middle one of three has t = 0.5 and a
        // = pi, at 5000, 4500, 900.
        const double t = frames > 1 ? double(i) / (frames - 1) : 0.0;
        const double a = 2 * M_PI * t;
        const double x = 5000 + 2500 * std::sin(a), y = 500 + 8000 * t, z = 1100 + 200 * std::cos(a);
        path.emplace_back(P3D(x, y, z), P3D(x + 600 * std::cos(a), y + 2500, z - 900), V3D(0, 0, 1), 30,
                          22.5, width, height);
    }
    return path;
}

// Writes a tile set alone, on the default place and with the level number stamped on each tile.
// The folder is joined as given, so it has to end in a slash.
bool writeLevelTileSet(const std::string& folder, const std::string& tileSet, int depth, int tileSize,
                       std::string* error) {
    return writeTileSetAt(folder + tileSet, depth, tileSize, true, DemoTerrainPlace(), error);
}
