/*
 * Keeps a vertex as one float array whose layout follows from its dimension and mode, and blends
 * such vertices value by value. GrVertexLayout::of decides the offsets, and the constructors set
 * the layout before they allocate because the buffer size comes from it. Accessors test the mode
 * bit before using an offset, since the offset 0 of an absent attribute is also the place of the
 * first coordinate. Each vertex owns its buffer, so copying duplicates the values.
 */
#include "geometry/meshes/GrVertex.h"

#include "geometry/core/KexError.h"

#include <algorithm>
#include <cstring>

// Walks the attributes in record order, with n as the next free slot. Dimension 3 with colour and
// normal puts colour at 3 and normal at 6, and numValues becomes 9. Reordering these tests would
// change the raw data handed to drawing code.
GrVertexLayout GrVertexLayout::of(int dimension, int mode) {
    GrVertexLayout l;
    int n = dimension < 0 ? 0 : dimension;
    if (mode & GRV_INTENSITY) {
        l.intensityOffset = n;
        n += 1;
    }
    if (mode & GRV_COLOR) {
        l.colorOffset = n;
        n += 3;
    }
    if (mode & GRV_NORMAL) {
        l.normalOffset = n;
        n += 3;
    }
    if (mode & GRV_TEXTURE) {
        l.texOffset = n;
        n += 2;
    }
    if (mode & GRV_ALPHA) {
        l.alphaOffset = n;
        n += 1;
    }
    if (mode & GRV_EXTRA) {
        l.extraOffset = n;
        n += 1;
    }
    l.numValues = n;
    return l;
}

namespace {

float* newValues(int n) {
    // At least one float so that every vertex owns a buffer.
    return new float[n > 0 ? n : 1]();
}

}  // namespace

// Updates just the numbers; the buffer is not resized, so it has to fit the new layout already or
// be replaced by the caller.
void GrVertex::computeOffsets() {
    const GrVertexLayout l = GrVertexLayout::of(dimension, mode);
    numValues = l.numValues;
    intensityOffset = l.intensityOffset;
    colorOffset = l.colorOffset;
    normalOffset = l.normalOffset;
    texOffset = l.texOffset;
    alphaOffset = l.alphaOffset;
    extraOffset = l.extraOffset;
}

void GrVertex::setLayout(int newDimension, int newMode) {
    dimension = newDimension;
    mode = newMode;
    computeOffsets();
}

GrVertex::GrVertex() : GrVertex(0, 3) {}

GrVertex::GrVertex(int m, int dim) : values(nullptr) {
    // Must come first, because numValues is not set until the layout is known.
    setLayout(dim, m);
    values = newValues(numValues);
}

GrVertex::GrVertex(const P3D& p) : GrVertex(0, 3) {
    values[0] = float(p.x);
    values[1] = float(p.y);
    values[2] = float(p.z);
}

GrVertex::GrVertex(const GrVertex& o) : GrVertex(o.mode, o.dimension) {
    // Both vertices have the same mode and dimension here, so their layouts agree and one block
    // copy covers position and attributes.
    std::memcpy(values, o.values, sizeof(float) * size_t(std::max(numValues, 0)));
}

GrVertex::GrVertex(const GrVertex& src, int m, int dim) : GrVertex(m, dim == -1 ? src.dimension : dim) {
    // Going from 3 to 2 coordinates copies two; going from 3 to 4 copies three and leaves the
    // fourth at 0.
    int n = (dim >= 0 && dim < src.dimension) ? dim : src.dimension;
    n = std::min(n, dimension);
    for (int i = 0; i < n; ++i) values[i] = src.values[i];
    // The same attribute may sit at different offsets in the two records, so each side uses its
    // own. With colour and normal in dimension 3 the normal starts at 6, but in a normal-only
    // record of dimension 2 it starts at 2.
    const int both = mode & src.mode;
    if (both & GRV_ALPHA) values[alphaOffset] = src.values[src.alphaOffset];
    if (both & GRV_NORMAL)
        for (int i = 0; i < 3; ++i) values[normalOffset + i] = src.values[src.normalOffset + i];
    if (both & GRV_TEXTURE)
        for (int i = 0; i < 2; ++i) values[texOffset + i] = src.values[src.texOffset + i];
    if (both & GRV_INTENSITY) values[intensityOffset] = src.values[src.intensityOffset];
    if (both & GRV_EXTRA) values[extraOffset] = src.values[src.extraOffset];
    if (both & GRV_COLOR)
        for (int i = 0; i < 3; ++i) values[colorOffset + i] = src.values[src.colorOffset + i];
}

// The attributes of a vertex of the same mode start behind its position.
void GrVertex::copyAttributesFrom(const GrVertex& o) {
    // Equal modes mean the same attributes in the same order, so the blocks line up even when the
    // dimensions differ. A vertex of mode 0 has no attributes to copy.
    if (mode == 0 || mode != o.mode) return;
    const int n = std::min(numValues - dimension, o.numValues - o.dimension);
    for (int i = 0; i < n; ++i) values[dimension + i] = o.values[o.dimension + i];
}

// Takes the mode of a but not its dimension; the attributes move to start behind the four
// coordinates.
GrVertex::GrVertex(const P4D& p, const GrVertex& a) : GrVertex(a.mode, 4) {
    values[0] = float(p.x);
    values[1] = float(p.y);
    values[2] = float(p.z);
    values[3] = float(p.w);
    copyAttributesFrom(a);
}

GrVertex::GrVertex(const P3D& p, const GrVertex& a) : GrVertex(a.mode, 3) {
    values[0] = float(p.x);
    values[1] = float(p.y);
    values[2] = float(p.z);
    copyAttributesFrom(a);
}

GrVertex::GrVertex(const P2D& p, const GrVertex& a) : GrVertex(a.mode, 2) {
    values[0] = float(p.x);
    values[1] = float(p.y);
    copyAttributesFrom(a);
}

GrVertex::GrVertex(double x, const GrVertex& a) : GrVertex(a.mode, 1) {
    values[0] = float(x);
    copyAttributesFrom(a);
}

GrVertex::GrVertex(const P2D& p, int m, const GrVertex& o) : GrVertex(m, 2) {
    values[0] = float(p.x);
    values[1] = float(p.y);
    copyAttributesFrom(o);
    // These lines serve differing modes, where the block copy did nothing. An attribute that o
    // lacks is filled with its getter's default, such as black for colour. Intensity and the extra
    // value come over only when the modes are equal.
    if (mode & GRV_ALPHA) setAlpha(o.getAlpha());
    if (mode & GRV_NORMAL) setNormal(o.getNormal());
    if (mode & GRV_TEXTURE) setTexCoord(o.getTexCoord());
    if (mode & GRV_COLOR) setColor(o.getColor());
}

GrVertex::GrVertex(int m, const P4D& p) : GrVertex(m, 4) {
    values[0] = float(p.x);
    values[1] = float(p.y);
    values[2] = float(p.z);
    values[3] = float(p.w);
}

GrVertex::GrVertex(int m, const P3D& p) : GrVertex(m, 3) {
    values[0] = float(p.x);
    values[1] = float(p.y);
    values[2] = float(p.z);
}

GrVertex::GrVertex(int m, const P2D& p) : GrVertex(m, 2) {
    values[0] = float(p.x);
    values[1] = float(p.y);
}

GrVertex::~GrVertex() { delete[] values; }

GrVertex& GrVertex::operator=(const GrVertex& o) {
    if (this == &o) return *this;
    if (dimension != o.dimension || mode != o.mode) {
        // Allocated before the old buffer is deleted, so a failed allocation leaves this vertex
        // intact. With an unchanged layout the present buffer is reused.
        float* fresh = newValues(o.numValues);
        delete[] values;
        values = fresh;
        setLayout(o.dimension, o.mode);
    }
    std::memcpy(values, o.values, sizeof(float) * size_t(std::max(numValues, 0)));
    return *this;
}

P3D GrVertex::getP3D() const {
    // A fourth coordinate is ignored, not divided out.
    if (dimension >= 3) return P3D(values[0], values[1], values[2]);
    if (dimension == 2) return P3D(values[0], values[1], 0.0);
    return P3D(0.0, 0.0, 0.0);
}

P2D GrVertex::getP2D() const {
    if (dimension >= 2) return P2D(values[0], values[1]);
    return P2D(0.0, 0.0);
}

int GrVertex::setNormal(const V3D& n) {
    if (!(mode & GRV_NORMAL)) return 0;
    values[normalOffset] = float(n.x);
    values[normalOffset + 1] = float(n.y);
    values[normalOffset + 2] = float(n.z);
    return 1;
}

V3D GrVertex::getNormal() const {
    if (!(mode & GRV_NORMAL)) return V3D(0.0, 0.0, 0.0);
    return V3D(values[normalOffset], values[normalOffset + 1], values[normalOffset + 2]);
}

int GrVertex::setTexCoord(const P2D& t) {
    if (!(mode & GRV_TEXTURE)) return 0;
    values[texOffset] = float(t.x);
    values[texOffset + 1] = float(t.y);
    return 1;
}

P2D GrVertex::getTexCoord() const {
    if (!(mode & GRV_TEXTURE)) return P2D(0.0, 0.0);
    return P2D(values[texOffset], values[texOffset + 1]);
}

int GrVertex::setColor(const RGBAColor& c) {
    if (!(mode & GRV_COLOR)) return 0;
    // The alpha of c is not stored; a vertex keeps alpha in its own slot, written by setAlpha.
    values[colorOffset] = c.r;
    values[colorOffset + 1] = c.g;
    values[colorOffset + 2] = c.b;
    return 1;
}

RGBAColor GrVertex::getColor() const {
    if (!(mode & GRV_COLOR)) return RGBAColor(0.0f, 0.0f, 0.0f, 1.0f);
    return RGBAColor(values[colorOffset], values[colorOffset + 1], values[colorOffset + 2], 1.0f);
}

int GrVertex::setAlpha(float a) {
    if (!(mode & GRV_ALPHA)) return 0;
    values[alphaOffset] = a;
    return 1;
}

float GrVertex::getAlpha() const { return (mode & GRV_ALPHA) ? values[alphaOffset] : 0.0f; }

int GrVertex::setIntensity(float i) {
    if (!(mode & GRV_INTENSITY)) return 0;
    values[intensityOffset] = i;
    return 1;
}

float GrVertex::getIntensity() const { return (mode & GRV_INTENSITY) ? values[intensityOffset] : 0.0f; }

int GrVertex::setExtra(int e) {
    if (!(mode & GRV_EXTRA)) return 0;
    // A float holds whole numbers exactly up to 16777216; beyond that, neighbouring values can
    // merge, as 16777217 becomes 16777216.
    values[extraOffset] = float(e);
    return 1;
}

int GrVertex::getExtra() const { return (mode & GRV_EXTRA) ? int(values[extraOffset]) : 0; }

// ---------------------------------------------------------------- interpolation

namespace {

// Blending shortens unit normals: halfway between (1, 0, 0) and (0, 1, 0) lies (0.5, 0.5, 0) with
// length about 0.71. This restores length 1.
void renormalise(GrVertex& v) {
    if (v.getMode() & GRV_NORMAL) v.setNormal(v.getNormal().getNormalized());
}

// Equal dimension and mode give identical layouts, so index i means the same quantity in both
// buffers and one loop can blend them.
bool sameShape(const GrVertex& a, const GrVertex& b) {
    return a.getDimension() == b.getDimension() && a.getMode() == b.getMode();
}

}  // namespace

GrVertex AffinComb(const GrVertex& a, double t, const GrVertex& b) {
    if (!sameShape(a, b)) {
        KexError(4, "AffinComb(GrVertex ...", "Different modes");
        return GrVertex();
    }
    // The ends return unaltered copies, without rounding or renormalising, and t is thereby
    // clamped to the range from 0 to 1.
    if (t <= 0.0) return a;
    if (t >= 1.0) return b;
    GrVertex r(a.getMode(), a.getDimension());
    const double s = 1.0 - t;
    // Values 2 and 6 at t = 0.25 give 0.75 * 2 + 0.25 * 6 = 3. The extra value is blended like the
    // rest, and getExtra then cuts off its fraction: 1 and 2 at t = 0.5 store 1.5 and read back as
    // 1.
    for (int i = 0; i < r.getNumValues(); ++i)
        r.getValues()[i] = float(s * a.getValues()[i] + t * b.getValues()[i]);
    renormalise(r);
    return r;
}

GrVertex AffinComb(const GrVertex& a, const GrVertex& b, const GrVertex& c, const V3D& w) {
    if (!sameShape(a, b) || !sameShape(a, c)) {
        KexError(4, "AffinComb(GrVertex ...", "Different modes");
        return GrVertex();
    }
    GrVertex r(a.getMode(), a.getDimension());
    // The weights are used as given, so the caller must supply ones that add up to 1 for an affine
    // result. Weights (0.5, 0.25, 0.25) on values 4, 8 and 0 give 4. There is no shortcut for a
    // corner.
    for (int i = 0; i < r.getNumValues(); ++i)
        r.getValues()[i] = float(w.x * a.getValues()[i] + w.y * b.getValues()[i] + w.z * c.getValues()[i]);
    renormalise(r);
    return r;
}
