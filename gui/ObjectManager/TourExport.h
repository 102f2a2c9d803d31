#pragma once
// A line as a tour of the ergometer training software: four files named
// after the tour in the software's "ActionMap" folder — the raw height
// profile every 10 m (".OHP"), the samples' positions on a picture of the 3D
// view (".PM"), that picture (".jpg", 525 x 350) and the smoothed and thinned
// profile (".FHP"). Text files end their lines with "\r\n".
//
// The installation folder is the default value of the machine-wide key
// "SOFTWARE\VELMAR\PULSOR2_INSTALL\" of the local settings.
//
//   tourexport::View view = ...;   // the 3D view's services
//   tourexport::exportCommand(objectManagerWindow, selectedObjects, view);

#include "geometry/core/Points.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class Camera;
class COGLCamera;
class LCGeoObject;
class Mesh2D;
class Path;
class Polygon2D;
class QWidget;

namespace tourexport {

// What the export needs of the 3D view.
struct View {
    // The terrain point under a 2D position (3D units, exaggeration
    // included); false while the terrain there is not loaded (or absent).
    std::function<bool(const P2D&, P3D&)> terrainPoint;
    // Lets the terrain load on for a moment; false when nothing more is
    // coming. The export waits with it for the ground under the line.
    std::function<bool()> loadTerrain;
    // A copy of the 3D view's camera; false without a 3D view.
    std::function<bool(Camera&)> camera;
    // The 3D view off screen at width x height; the render's matrices are left
    // in the camera; an empty picture when it could not be made.
    std::function<QImage(int, int, COGLCamera&)> render;
    // The height exaggeration in percent (SCALEZ); 0 or less counts as 100.
    int scaleZ = 100;
};

constexpr int PictureWidth = 525;
constexpr int PictureHeight = 350;

QString registryKey();
// The installation folder with "/" separators; empty when none is recorded.
QString installationFolder();

// Samples every 10 m from the first point: floor(length / 10) + 1.
int sampleCount(double length);
// The point at distance d along the polyline (never past its last point).
P2D pointAtDistance(const std::vector<P2D>& points, double d);
// Positions before the first valid one take it; none valid: all (0, 0);
// every other invalid (-1, -1) takes the one before it.
void repairPositions(std::vector<P2D>& positions);
// The smoothed profile at 100 m steps (at most 250 points, then L / 250).
std::vector<P2D> resampleProfile(const Mesh2D& profile);

// The ground at the samples along the line (every 10 m, see sampleCount),
// letting the terrain load until every sample has its height or nothing more
// comes; a sample the terrain could not give has height NaN. `loadSteps`,
// when given, counts the loading steps taken.
std::vector<P3D> groundUnderLine(const std::vector<P2D>& points, double length, int samples, const View& view,
                                 int* loadSteps);
// Writes the four files of a tour (steps after the name was asked); false
// after a warning. `tourName` is a bare file name.
bool exportTour(QWidget* parent, Path* line, const QString& tourName, const View& view);
// The command: checks the selection, asks for the name and exports.
void exportCommand(QWidget* parent, const QList<LCGeoObject*>& selection, const View& view);

}  // namespace tourexport
