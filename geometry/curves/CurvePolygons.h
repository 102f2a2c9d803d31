#pragma once
// The few polygon operations the curves use, in one place: parameter nets
// (Polygon1D), point polygons (Polygon2D, Polygon3D) and control polygons.
// Internal to the curves.

#include "geometry/core/Points.h"

#include <iosfwd>
#include <vector>

class Polygon1D;
class Polygon2D;
class Polygon3D;
class Polygon4D;

namespace curve_detail {

// Reference counting of shared polygons: take a reference, give one back
// (deleting the polygon when none is left), drop the hold of the code that
// created it (the polygon is then deleted by the last holder's release).
void holdPolygon(Polygon2D* polygon);
void holdPolygon(Polygon3D* polygon);
void holdPolygon(Polygon4D* polygon);
void releasePolygon(Polygon3D* polygon);
void releasePolygon(Polygon4D* polygon);
void dropCreation(Polygon3D* polygon);
void dropCreation(Polygon4D* polygon);

// Parameter nets.
int netCount(const Polygon1D& net);
double netValue(const Polygon1D& net, int i);
// Open net of max(n, 2) values evenly spaced from a to b.
Polygon1D* newEvenNet(double a, double b, int n);
// Open net of the values; with a non-zero attribute mode bit (0x10 alpha,
// 1 intensity) each vertex also carries its attribute value.
Polygon1D* newNet(const std::vector<double>& values, int attributeMode, const std::vector<double>& attribute);

// Point polygons over a net: same topology and open flag, positions unset.
Polygon2D* newPolygon2DLike(const Polygon1D& net);
Polygon3D* newPolygon3DLike(const Polygon1D& net);
void setPoint(Polygon2D* polygon, int i, const P2D& p);
void setPoint(Polygon3D* polygon, int i, const P3D& p);

// Control polygons of the planar vertex curves.
int polygonCount(const Polygon3D* polygon);
P3D polygonGet(const Polygon3D* polygon, int i);
void polygonSet(Polygon3D* polygon, int i, const P3D& p);
Polygon3D* newPolygon3D(int n);
Polygon2D* newPolygon2D(int n);
void polygon2DSet(Polygon2D* polygon, int i, const P2D& p);
void writePolygon3D(std::ostream& os, const Polygon3D& polygon);
// The polygon text from the stream; null when none could be read.
Polygon3D* readPolygon3D(std::istream& is);
void deletePolygon3D(Polygon3D* polygon);

// Control polygons of the vertex curves in space.
int polygonCount(const Polygon4D* polygon);
P4D polygonGet(const Polygon4D* polygon, int i);
void polygonSet(Polygon4D* polygon, int i, const P4D& p);
// An open polygon of n vertices (none for n <= 0).
Polygon4D* newPolygon4D(int n);
// Appends the other polygon's vertices (joining where the ends meet).
void appendPolygon4D(Polygon4D* target, const Polygon4D& other);
void deletePolygon4D(Polygon4D* polygon);

}  // namespace curve_detail
