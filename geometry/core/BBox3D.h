#pragma once
// BBox3D: axis-parallel box in space (extents of models, terrain tiles and
// drawables). The empty box has min at +HUGE_VAL and max at -HUGE_VAL, so
// adding a point gives that point and the tolerant tests (1e-6) treat it as
// containing nothing. The twelve triangles of its faces are built only on
// request (rebuildFaceTriangles) and from then on kept current by every growth.

#include "geometry/core/Points.h"

class Tr3D;

class BBox3D {
public:
    BBox3D();
    BBox3D(const P3D& p, const P3D& q);
    BBox3D(const P3D& p, const P3D& q, const P3D& r);
    // Copies min and max; the copy has no triangles.
    BBox3D(const BBox3D& other);
    // As set(): min and max only, the target's own triangles are dropped.
    BBox3D& operator=(const BBox3D& other);
    ~BBox3D();

    // Copies min and max, drops the own triangles.
    void set(const BBox3D& other);
    void add(const BBox3D& other);
    void add(const P3D& p);
    void add(float x, float y, float z);
    BBox3D& operator+=(const P3D& p)
    {
        add(p);
        return *this;
    }

    bool contains(const P3D& p) const;
    bool contains(const BBox3D& other) const;
    bool containsStrictly(const P3D& p) const;
    bool containsStrictly(const BBox3D& other) const;
    // Separated by more than 1e-6 on some axis.
    bool isDisjoint(const BBox3D& other) const;
    bool isDisjointTriangle(const P3D& p0, const P3D& p1, const P3D& p2) const;
    bool isDisjoint(const Tr3D& t) const;
    // Bits: 1 x above, 2 x below, 4 y below, 8 y above, 16 z above, 32 z below.
    int outcode(const P3D& p) const;

    double width() const { return max.x - min.x; }
    double height() const { return max.y - min.y; }
    double depth() const { return max.z - min.z; }
    // Corners 0..3 on min.z (min, +x, +x+y, +y), 4..7 the same on max.z;
    // (0, 0, 0) for any other number.
    P3D corner(int i) const;
    bool isEmpty() const { return min.x == HUGE_VAL; }

    // (Re)builds the twelve face triangles, two per face.
    void rebuildFaceTriangles();

    P3D min;
    P3D max;
    Tr3D* faceTriangles = nullptr;  // array of 12, owned, valid when trianglesBuilt
    int trianglesBuilt = 0;
    int mark1 = -1;  // free for users; the box never reads them
    int mark2 = -1;

private:
    void dropTriangles();
    void grown();
};

// The common part of two boxes; empty when they do not overlap.
BBox3D intersection(const BBox3D& a, const BBox3D& b);
// The smallest box containing both.
BBox3D unite(const BBox3D& a, const BBox3D& b);
