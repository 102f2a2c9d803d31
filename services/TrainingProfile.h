#pragma once
// The height profile of a tour as a short, even course for the training
// software's equipment: the heights are smoothed with a moving average, the
// profile is thinned to (just under) a wanted number of points by approximating
// it as a curve with a searched-for tolerance, and the steepest climb is
// reported. Progress goes to standard output.
//
//   Polygon2D profile = ...;            // (distance in m, height), 10 m steps
//   float maxSlope = 0.0f;
//   std::unique_ptr<Mesh2D> course(profileSimplifyForTraining(&profile, maxSlope, 1, 250, 0.0f,
//                                                             int(lengthMetres / 300)));

class Mesh2D;
class Polygon2D;

// `profile` (increasing distances) is replaced by its smoothed version when
// 1 <= window < its vertex count. Mode 1 is the only mode; the tolerance is
// not used there. Returns a new polyline owned by the caller (null for a
// profile of fewer than two vertices or another mode); maxSlope receives
// the largest climb of the result in percent (0 when it only descends).
Mesh2D* profileSimplifyForTraining(Polygon2D* profile, float& maxSlope, int mode, int wantedCount,
                                   float tolerance, int window);

// The moving average of the heights alone (window as above).
void smoothProfileHeights(Polygon2D& profile, int window);
