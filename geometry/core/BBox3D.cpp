/*
 * Keeps the extent of a box in space and, on request, the triangles of its faces. Growth goes
 * through add() and grown(), which rebuilds an existing triangle array, while set() drops it. The
 * array belongs to one box: neither copying nor assignment passes it on, and the destructor
 * deletes it. min and max are public, so code that writes them directly must rebuild the triangles
 * itself.
 */
#include "geometry/core/BBox3D.h"

#include "geometry/core/Tr3D.h"

namespace {

constexpr double kEps = 1e-6;

// Corner numbers of the twelve face triangles, two per face.
constexpr int kFaceCorners[12][3] = {
    {0, 1, 5}, {0, 5, 4},  // y = min.y
    {1, 2, 6}, {1, 6, 5},  // x = max.x
    {3, 2, 6}, {3, 6, 7},  // y = max.y
    {0, 3, 7}, {0, 7, 4},  // x = min.x
    {0, 1, 2}, {0, 2, 3},  // z = min.z
    {4, 5, 6}, {4, 6, 7},  // z = max.z
};

}  // namespace

BBox3D::BBox3D() : min(HUGE_VAL, HUGE_VAL, HUGE_VAL), max(-HUGE_VAL, -HUGE_VAL, -HUGE_VAL) {}

BBox3D::BBox3D(const P3D& p, const P3D& q) : min(minP3D(p, q)), max(maxP3D(p, q)) {}

BBox3D::BBox3D(const P3D& p, const P3D& q, const P3D& r)
    : min(minP3D(minP3D(p, q), r)), max(maxP3D(maxP3D(p, q), r))
{
}

BBox3D::BBox3D(const BBox3D& other) : min(other.min), max(other.max) {}

BBox3D& BBox3D::operator=(const BBox3D& other)
{
    // Without this test an assignment to itself would drop the triangles and reset the marks.
    if (this != &other)
        set(other);
    return *this;
}

BBox3D::~BBox3D() { dropTriangles(); }

void BBox3D::dropTriangles()
{
    if (trianglesBuilt)
        delete[] faceTriangles;
    faceTriangles = nullptr;
    trianglesBuilt = 0;
}

void BBox3D::grown()
{
    if (trianglesBuilt)
        rebuildFaceTriangles();
}

void BBox3D::set(const BBox3D& other)
{
    min = other.min;
    max = other.max;
    dropTriangles();
    mark1 = mark2 = -1;
}

void BBox3D::add(const BBox3D& other)
{
    min = minP3D(min, other.min);
    max = maxP3D(max, other.max);
    grown();
}

void BBox3D::add(const P3D& p)
{
    min = minP3D(min, p);
    max = maxP3D(max, p);
    grown();
}

void BBox3D::add(float x, float y, float z) { add(P3D(x, y, z)); }

bool BBox3D::contains(const P3D& p) const
{
    return min.x - kEps <= p.x && p.x <= max.x + kEps && min.y - kEps <= p.y && p.y <= max.y + kEps &&
           min.z - kEps <= p.z && p.z <= max.z + kEps;
}

bool BBox3D::contains(const BBox3D& other) const { return contains(other.min) && contains(other.max); }

bool BBox3D::containsStrictly(const P3D& p) const
{
    return min.x + kEps <= p.x && p.x <= max.x - kEps && min.y + kEps <= p.y && p.y <= max.y - kEps &&
           min.z + kEps <= p.z && p.z <= max.z - kEps;
}

bool BBox3D::containsStrictly(const BBox3D& other) const
{
    return containsStrictly(other.min) && containsStrictly(other.max);
}

bool BBox3D::isDisjoint(const BBox3D& o) const
{
    return min.x > o.max.x + kEps || min.y > o.max.y + kEps || min.z > o.max.z + kEps ||
           o.min.x > max.x + kEps || o.min.y > max.y + kEps || o.min.z > max.z + kEps;
}

bool BBox3D::isDisjointTriangle(const P3D& p0, const P3D& p1, const P3D& p2) const
{
    // Compares bounding boxes only, so false does not prove contact: for a box from 0 to 1, the
    // triangle (3, 0, 0), (0, 3, 0), (3, 3, 0) gives false, though its x + y is at least 3
    // everywhere.
    return isDisjoint(BBox3D(p0, p1, p2));
}

bool BBox3D::isDisjoint(const Tr3D& t) const { return isDisjointTriangle(t.v0, t.v1, t.v2); }

int BBox3D::outcode(const P3D& p) const
{
    // With min <= max at most one bit per axis is set: a point beyond max.x and below min.z gets 1
    // + 32 = 33. An empty box gives a finite point all six bits, 63.
    int code = 0;
    if (p.z > max.z + kEps) code |= 16;
    if (p.z < min.z - kEps) code |= 32;
    if (p.y > max.y + kEps) code |= 8;
    if (p.y < min.y - kEps) code |= 4;
    if (p.x > max.x + kEps) code |= 1;
    if (p.x < min.x - kEps) code |= 2;
    return code;
}

P3D BBox3D::corner(int i) const
{
    switch (i) {
    case 0: return P3D(min.x, min.y, min.z);
    case 1: return P3D(max.x, min.y, min.z);
    case 2: return P3D(max.x, max.y, min.z);
    case 3: return P3D(min.x, max.y, min.z);
    case 4: return P3D(min.x, min.y, max.z);
    case 5: return P3D(max.x, min.y, max.z);
    case 6: return P3D(max.x, max.y, max.z);
    case 7: return P3D(min.x, max.y, max.z);
    default: return P3D(0, 0, 0);
    }
}

void BBox3D::rebuildFaceTriangles()
{
    // The old array is freed and a new one allocated, so pointers into faceTriangles do not
    // outlive a growth of the box.
    dropTriangles();
    faceTriangles = new Tr3D[12];
    trianglesBuilt = 1;
    for (int i = 0; i < 12; ++i)
        faceTriangles[i].set(corner(kFaceCorners[i][0]), corner(kFaceCorners[i][1]), corner(kFaceCorners[i][2]));
}

BBox3D intersection(const BBox3D& a, const BBox3D& b)
{
    const P3D lo = maxP3D(a.min, b.min);
    const P3D hi = minP3D(a.max, b.max);
    // The comparison is strict and has no tolerance: boxes sharing only a face give a flat box,
    // not the empty one.
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z)
        return BBox3D();
    return BBox3D(lo, hi);
}

BBox3D unite(const BBox3D& a, const BBox3D& b)
{
    BBox3D result(a);
    result.add(b);
    return result;
}
