#pragma once
// Demo terrain data: one area of a few Gaussian hills (10 x 10 km in
// Gauss-Krueger zone 3) written as the height model (descriptor and 2 x 2
// version-2 TIFF parts), a texture pyramid with its overview, a quadtree
// tile set of JPEG tiles, a quadtree height field and a 3D scene file.

#include <string>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "render/Camera.h"

// The file names the product and data-set descriptions give; all relative to
// the output folder.
struct DemoTerrainNames {
    std::string heightBase = "height/";         // HEIGHTBASE: folder of the height model
    std::string heightMap = "height.hmd";       // HEIGHTMAP: its descriptor inside that folder
    std::string pyramid = "map2d/karte.mpf";    // the 2D data set's pyramid description
    std::string scene = "map3d/scene.cfg";      // the 3D data set's scene file
    std::string tileSet = "map3d/map.qtf";      // the quadtree map set (the scene's texture)
    std::string heightField = "map3d/terrain.qthf";
    std::string cameras = "map3d/cameras.txt";  // named by the scene; the camera list itself comes from the display's writer
};

struct DemoTerrainSizes {
    int heightSamples = 1024;  // samples across and down (two parts each way)
    int pyramidPixels = 2048;  // the 2D picture's side
    int pyramidSegment = 512;
    int overviewPixels = 256;
    int tileSetDepth = 4;      // levels 0..depth of 256 x 256 JPEG tiles
    int tileSetTile = 256;
    int fieldRealDepth = 3;    // height-field tiles stored at levels 0..3
    int fieldMaxDepth = 5;
    int fieldGrid = 33;        // samples across a height-field tile
};

// Where the terrain is written: a square box of a grid (UTM eastings carry
// the zone). The hills keep their shape, stretched from their own square
// (demoTerrainBox) onto the box; the default is that square itself.
struct DemoTerrainPlace {
    BBox2D box;
    std::string coordSystem = "csGK";
    int zone = 3;
    DemoTerrainPlace();
    // The hills' own position of a position of the box, and of a box in it.
    P2D hills(double x, double y) const;
    BBox2D hills(const BBox2D& b) const;
    // The terrain's height at a position of the box.
    double height(double x, double y) const;
};

// Writes every file below `folder` (created as needed). False with a message
// in `error` when a file cannot be written.
bool writeDemoTerrain(const std::string& folder, const DemoTerrainNames& names, const DemoTerrainSizes& sizes,
                      std::string* error = nullptr, const DemoTerrainPlace& place = DemoTerrainPlace());

// A quadtree tile set of the same map whose tiles show their level's number
// in their top-left corner (levels 0..depth of tileSize-pixel JPEG tiles).
bool writeLevelTileSet(const std::string& folder, const std::string& tileSet, int depth, int tileSize,
                       std::string* error = nullptr);

// The terrain's height at a Gauss-Krueger position, and the area.
double demoHillHeight(double x, double y);
// Its exact slope (metres per metre east and north).
void demoHillSlope(double x, double y, double& dx, double& dy);
BBox2D demoTerrainBox();

// A fixed flight over the demo area for the terrain benchmark, in the 3D
// view's local coordinates (the area's south-west corner at the origin):
// from the south edge northward at 900 to 1300 m, swaying east and west,
// looking ahead and down; clip values left to the view.
std::vector<Camera> demoFlightPath(int frames = 300, int width = 800, int height = 600);
