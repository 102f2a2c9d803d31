#pragma once
// One graphic vertex: a position of some dimension followed by the optional
// attributes that its mode bits select. It carries vertices between vertex
// arrays, is the result of interpolation (AffinComb), and its value buffer is
// handed to the drawing code as raw vertex data.
//
// Record layout: the position occupies the first `dimension` floats; behind
// it follow, in this order and only when their bit is set, intensity (1
// float), colour (3), normal (3), texture coordinates (2), alpha (1) and the
// extra int value stored as a float (1). Other mode bits are kept but take no
// room. Absent attributes have offset 0.

#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"

// Mode bits of vertices and vertex arrays.
enum GrVertexModeBits {
    GRV_INTENSITY = 0x001,
    GRV_COLOR = 0x002,
    GRV_NORMAL = 0x004,
    GRV_TEXTURE = 0x008,
    GRV_ALPHA = 0x010,
    GRV_EXTRA = 0x100,
};

// Attribute offsets of one record layout, in the order of the layout.
struct GrVertexLayout {
    int numValues = 3;
    int intensityOffset = 0;
    int colorOffset = 0;
    int normalOffset = 0;
    int texOffset = 0;
    int alphaOffset = 0;
    int extraOffset = 0;

    // The layout of records of this dimension and mode. A negative dimension
    // counts as 0 so that the value count never becomes negative.
    static GrVertexLayout of(int dimension, int mode);
};

class GrVertex {
public:
    // Dimension 3, mode 0, three values 0.
    GrVertex();
    // The layout of the mode, all values 0.
    GrVertex(int mode, int dimension);
    // Dimension 3, mode 0, the point.
    GrVertex(const P3D& p);
    GrVertex(const GrVertex& other);
    // Converting copy: the requested mode and dimension (-1 keeps the
    // source's). Copies as many position coordinates as both have, then each
    // attribute present in both modes.
    GrVertex(const GrVertex& source, int mode, int dimension);

    // Dimension 4, 3, 2 or 1 with the given position; the mode and attribute
    // values of `attributes`.
    GrVertex(const P4D& p, const GrVertex& attributes);
    GrVertex(const P3D& p, const GrVertex& attributes);
    GrVertex(const P2D& p, const GrVertex& attributes);
    GrVertex(double x, const GrVertex& attributes);

    // Dimension 2 with the given mode; when the mode equals the other's and is
    // not 0 its attribute values are copied; then alpha, normal, texture
    // coordinates and colour are taken from the other's getters where this
    // mode has them.
    GrVertex(const P2D& p, int mode, const GrVertex& other);

    // Dimension 4, 3 or 2 with the given mode and position; attributes 0.
    GrVertex(int mode, const P4D& p);
    GrVertex(int mode, const P3D& p);
    GrVertex(int mode, const P2D& p);

    ~GrVertex();
    GrVertex& operator=(const GrVertex& other);

    int getDimension() const { return dimension; }
    int getMode() const { return mode; }
    int getNumValues() const { return numValues; }
    float* getValues() { return values; }
    const float* getValues() const { return values; }

    // Recomputes the offsets and the value count from dimension and mode.
    void computeOffsets();

    // (x, y, z) for dimension 3 or more, (x, y, 0) for 2, (0, 0, 0) below.
    P3D getP3D() const;
    // (x, y); (0, 0) below dimension 2.
    P2D getP2D() const;

    // Attribute access. A setter writes only when the mode has the bit and
    // answers 1, else 0. A getter without the bit answers intensity 0, colour
    // (0, 0, 0) with alpha 1, the zero normal, texture (0, 0), alpha 0 and
    // extra 0.
    int setNormal(const V3D& n);
    V3D getNormal() const;
    int setTexCoord(const P2D& t);
    P2D getTexCoord() const;
    int setColor(const RGBAColor& c);
    RGBAColor getColor() const;
    int setAlpha(float a);
    float getAlpha() const;
    int setIntensity(float i);
    float getIntensity() const;
    int setExtra(int e);
    int getExtra() const;

private:
    friend class GrVertexArray;
    void setLayout(int newDimension, int newMode);
    void copyAttributesFrom(const GrVertex& other);

    int dimension;
    int mode;
    int numValues;
    int intensityOffset;
    int colorOffset;
    int normalOffset;
    int texOffset;
    int alphaOffset;
    int extraOffset;
    float* values;
};

// A copy of a for t <= 0, of b for t >= 1, else (1 - t) a + t b value by
// value, with the normal renormalised. Vertices of different dimension or
// mode are reported and give the default vertex.
GrVertex AffinComb(const GrVertex& a, double t, const GrVertex& b);
// w.x a + w.y b + w.z c value by value, normal renormalised; same checks.
GrVertex AffinComb(const GrVertex& a, const GrVertex& b, const GrVertex& c, const V3D& w);
