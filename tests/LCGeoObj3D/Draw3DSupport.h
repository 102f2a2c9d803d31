#pragma once
// Set-up of the 3D drawing tests: a GUI application with the views' GL
// format, a temporary home, the demo area's coordinate systems (2D and 3D
// model share Gauss-Krueger zone 3 with one origin), an offscreen target and
// a view set up from a camera, and pixel counts by colour.

#include "LCGeoObj/GeoObjectManager.h"
#include "render/Camera.h"
#include "tests/LCGeoObj/DemoArea.h"
#include "tests/LCGeoObj/FakeTerrain.h"
#include "tests/render/GLTestSupport.h"

#include <QImage>

namespace draw3d {

using geotest::kSouth;
using geotest::kWest;

class Draw3DTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Clears the target to dark blue and loads an orthographic projection of
// `half` units around the camera's point of interest and its look-at.
void setView(const Camera& camera, double half, int size);

// Pixels whose channels lie within `tolerance` of the colour.
int countColour(const QImage& image, QRgb colour, int tolerance = 40);
// Rows (or columns) that hold at least one pixel of the colour in a column
// (or row) of the picture.
int extentInColumn(const QImage& image, int column, QRgb colour);

}  // namespace draw3d
