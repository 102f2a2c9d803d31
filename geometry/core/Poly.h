#pragma once
// One planar polygon in space whose corners live in a vertex array of
// dimension 3, so that each corner can carry the attributes of the array's
// mode. A 3D mesh hands out its elements in this form. The unit normal of the
// face is computed from corners 0, 1 and 2 on first use and kept until a
// corner changes.

#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"
#include "geometry/meshes/GrVertexArray.h"

class Poly {
public:
    // No corners, mode 0.
    Poly();
    // `count` corners of the given mode, all values 0.
    Poly(int count, int mode);
    // Three or four corners; the normal from the first three.
    Poly(const P3D& a, const P3D& b, const P3D& c, int mode = 0);
    Poly(const P3D& a, const P3D& b, const P3D& c, const P3D& d, int mode = 0);
    Poly(const Poly& other);
    Poly& operator=(const Poly& other);
    virtual ~Poly();

    virtual P3D getP3D(int i) const;
    // Copies vertex a of the source onto corner b; answers copyVertex's result.
    virtual int copyVertex(const GrVertexArray& source, int a, int b);
    virtual int setP3D(int i, const P3D& p);
    // The unit face normal; (0, 0, 0) with fewer than three corners.
    virtual V3D getNormal();
    virtual V3D getVertexNormal(int i) const;
    virtual int setVertexNormal(int i, const V3D& n);
    virtual RGBAColor getColor(int i) const;
    virtual int setColor(int i, const RGBAColor& c);
    virtual int getNumVertices() const;
    // Area of the planar face (a fan around corner 0, each further triangle
    // signed by its orientation against the normal).
    virtual double area();
    // Length of the open chain from corner 0 to the last corner.
    virtual double length() const;
    virtual P3D centroid() const;
    virtual void print() const;

    // Address of corner i's record in the corner buffer.
    float* vertexData(int i);
    // Address of corner i's normal floats, or null when the mode has no normal.
    float* normalData(int i);

private:
    void dropNormal();

    GrVertexArray corners;
    V3D* normal;
};
