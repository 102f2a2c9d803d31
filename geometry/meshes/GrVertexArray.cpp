/*
 * Keeps vertices as equal-length float records in one heap buffer, with the dimension and the mode
 * bits fixing the record length and the place of each attribute. Adding or storing a vertex first
 * makes room, growing the buffer in steps, then fills the record and raises the count where
 * needed. Attribute access checks both the mode bit and the index before it touches a record. A
 * change of mode builds a converted second array and swaps contents with it. Growth, compaction, a
 * mode change, assignment and removal from the middle can all replace the buffer, so pointers into
 * it do not outlive them.
 */
#include "geometry/meshes/GrVertexArray.h"

#include "geometry/core/KexError.h"
#include "geometry/core/Trans.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// A mode with colour, intensity and normal becomes colour and normal; a mode without colour passes
// unchanged.
int arrayMode(int mode) { return (mode & GRV_COLOR) ? (mode & ~GRV_INTENSITY) : mode; }

// Negative arguments count as 0 because a cast to size_t would turn them into huge sizes. The
// casts come before the product, so 300,000,000 records of 8 floats are not multiplied in int,
// where 2,400,000,000 does not fit.
size_t floatsFor(int records, int numValues) {
    return size_t(records > 0 ? records : 0) * size_t(numValues > 0 ? numValues : 0);
}

// A zeroed buffer of `records` records; null when it cannot be allocated.
float* allocRecords(int records, int numValues) {
    // At least one float is requested because calloc may answer null for size 0, which callers
    // would take for a lack of memory.
    const size_t n = floatsFor(records, numValues);
    return static_cast<float*>(std::calloc(n > 0 ? n : 1, sizeof(float)));
}

}  // namespace

// Sets the record length and the offsets together, as every record access relies on their
// agreement with mode and dimension. The buffer is not converted, so callers free it first or have
// none yet.
void GrVertexArray::setLayout(int newDimension, int newMode) {
    dimension = newDimension;
    mode = arrayMode(newMode);
    const GrVertexLayout l = GrVertexLayout::of(dimension, mode);
    numValues = l.numValues;
    intensityOffset = l.intensityOffset;
    colorOffset = l.colorOffset;
    normalOffset = l.normalOffset;
    texOffset = l.texOffset;
    alphaOffset = l.alphaOffset;
    extraOffset = l.extraOffset;
}

// The file readers fall back on this when a block fails after its layout was taken over, so that
// no half-read vertices remain.
void GrVertexArray::resetToDefault() {
    std::free(values);
    values = nullptr;
    setLayout(3, 0);
    count = 0;
    capacity = 0;
    growStep = 10;
}

GrVertexArray::GrVertexArray() : values(nullptr), count(0), capacity(0), growStep(10) { setLayout(3, 0); }

GrVertexArray::GrVertexArray(int n, int m, int dim) : values(nullptr), count(0), capacity(0), growStep(10) {
    setLayout(dim, m);
    if (n < 1) return;
    values = allocRecords(n, numValues);
    if (!values) {
        KexError(7, "GrVertexArray::GrVertexArray( int, int)", "Out of memory");
        return;
    }
    // Set only after the allocation succeeded; on failure the array keeps its layout but stays
    // empty, and a later append can still try to grow it.
    count = capacity = n;
}

// Spare records are copied too, so the copy can take as many further vertices as the source before
// it grows.
GrVertexArray::GrVertexArray(const GrVertexArray& o)
    : RefCounter(o), values(nullptr), count(0), capacity(0), growStep(o.growStep) {
    setLayout(o.dimension, o.mode);
    if (o.capacity < 1 || !o.values) return;
    values = allocRecords(o.capacity, numValues);
    if (!values) {
        KexError(7, "GrVertexArray::GrVertexArray( GrVertexArray&)", "Out of memory");
        return;
    }
    std::memcpy(values, o.values, sizeof(float) * floatsFor(o.capacity, numValues));
    count = o.count;
    capacity = o.capacity;
}

// The room for all source vertices is taken at once, so the loop normally stores without growing.
GrVertexArray::GrVertexArray(const GrVertexArray& src, int m, int dim)
    : values(nullptr), count(0), capacity(0), growStep(src.growStep) {
    setLayout(dim == -1 ? src.dimension : dim, m);
    if (src.count < 1) return;
    values = allocRecords(src.count, numValues);
    if (values) {
        count = capacity = src.count;
    } else {
        // setVertex below allocates again in grow steps.
        KexError(7, "GrVertexArray::GrVertexArray( GrVertexArray&, int)", "Out of memory");
    }
    // Each vertex is converted to the array's own mode, which has lost the
    // intensity bit when colour is present, so that every vertex fits.
    for (int i = 0; i < src.count; ++i) setVertex(i, GrVertex(src.getVertex(i), mode, dimension), 0);
}

// Only the contents are replaced. The RefCounter part is not assigned, so the owners who share
// this array stay counted as before.
GrVertexArray& GrVertexArray::operator=(const GrVertexArray& o) {
    if (this == &o) return *this;
    std::free(values);
    values = nullptr;
    count = capacity = 0;
    setLayout(o.dimension, o.mode);
    growStep = o.growStep;
    if (o.capacity < 1 || !o.values) return *this;
    values = allocRecords(o.capacity, numValues);
    if (!values) {
        KexError(7, "GrVertexArray::GrVertexArray(GrVertexArray&)", "Out of memory");
        return *this;
    }
    std::memcpy(values, o.values, sizeof(float) * floatsFor(o.capacity, numValues));
    count = o.count;
    capacity = o.capacity;
    return *this;
}

// The buffer comes from calloc or realloc, so it must go back through free, not delete.
GrVertexArray::~GrVertexArray() { std::free(values); }

// The copy is finished before anything is swapped, and its destructor then frees the old buffer.
// The object itself and its reference count stay, so all who share the array see the new layout.
void GrVertexArray::changeMode(int m, int dim) {
    GrVertexArray c(*this, m, dim);
    std::swap(dimension, c.dimension);
    std::swap(mode, c.mode);
    std::swap(numValues, c.numValues);
    std::swap(intensityOffset, c.intensityOffset);
    std::swap(colorOffset, c.colorOffset);
    std::swap(normalOffset, c.normalOffset);
    std::swap(texOffset, c.texOffset);
    std::swap(alphaOffset, c.alphaOffset);
    std::swap(extraOffset, c.extraOffset);
    std::swap(values, c.values);
    std::swap(count, c.count);
    std::swap(capacity, c.capacity);
    std::swap(growStep, c.growStep);
}

void GrVertexArray::compact() {
    if (count == capacity) return;
    if (count < 1) {
        std::free(values);
        values = nullptr;
        capacity = 0;
        return;
    }
    // When realloc fails the old buffer is still valid, so the array just keeps its spare records.
    float* fresh = static_cast<float*>(
        std::realloc(values, sizeof(float) * std::max<size_t>(floatsFor(count, numValues), 1)));
    if (!fresh) return;
    values = fresh;
    capacity = count;
}

// Changes the capacity but not the count. On failure the buffer and the capacity stay as they
// were, so the caller can report the error and the vertices survive.
bool GrVertexArray::resize(int newCapacity) {
    const size_t n = floatsFor(newCapacity, numValues);
    float* fresh = static_cast<float*>(std::realloc(values, sizeof(float) * std::max<size_t>(n, 1)));
    if (!fresh) return false;
    const size_t old = floatsFor(capacity, numValues);
    // realloc leaves the added part undefined. Growing from 10 to 20 records of 3 floats clears
    // floats 30 to 59.
    if (n > old) std::memset(fresh + old, 0, sizeof(float) * (n - old));
    values = fresh;
    capacity = newCapacity;
    return true;
}

// A grow step below 1 counts as 1, so each successful call adds at least one record. The sum is
// formed in 64 bits, where passing INT_MAX can be detected instead of overflowing.
bool GrVertexArray::growForAppend() {
    const int64_t step = growStep > 0 ? growStep : 1;
    const int64_t want = int64_t(capacity) + step;
    if (want > INT_MAX || !resize(int(want))) {
        KexError(7, "GrVertexArray::AddVert( float*)", "Out of memory");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- appending

int GrVertexArray::addRecordGrowing(const float* rec) {
    if (!rec) return 0;
    std::vector<float> own;
    // The library comparators give a total order even for pointers into unrelated buffers, which
    // the built-in operators do not promise.
    if (values && std::greater_equal<const float*>()(rec, values) &&
        std::less<const float*>()(rec, values + floatsFor(capacity, numValues))) {
        // A record of this array may move when the buffer grows.
        own.assign(rec, rec + numValues);
        rec = own.data();
    }
    // Grows while one record is still free: with capacity 10 the tenth append, at count 9, already
    // enlarges the buffer to 20. The inline AddVert uses the same limit to choose its fast path.
    if (count + 1 >= capacity && !growForAppend()) return 0;
    std::memcpy(record(count), rec, sizeof(float) * size_t(std::max(numValues, 0)));
    ++count;
    return 1;
}

int GrVertexArray::AddVert(double x) {
    if (count + 1 >= capacity && !growForAppend()) return 0;
    // The count goes up first because setP1D rejects an index that is not yet below it.
    ++count;
    setP1D(count - 1, x);
    return 1;
}

int GrVertexArray::AddVert(const P4D& p) {
    if (count + 1 >= capacity && !growForAppend()) return 0;
    ++count;
    setP4D(count - 1, p);
    return 1;
}

int GrVertexArray::addVertex(const P3D& pos, const V3D& normal, const P2D& tex, const RGBAColor& color,
                             float alpha, float intensity, int extra) {
    if (count + 1 >= capacity && !growForAppend()) return 0;
    float* r = record(count);
    // Clears what an earlier, removed vertex may have left here. Coordinates past the third then
    // stay 0, since the position supplies only three.
    std::memset(r, 0, sizeof(float) * size_t(std::max(numValues, 0)));
    const double p[3] = {pos.x, pos.y, pos.z};
    for (int c = 0; c < std::min(dimension, 3); ++c) r[c] = float(p[c]);
    if (mode & GRV_INTENSITY) r[intensityOffset] = intensity;
    if (mode & GRV_COLOR) {
        r[colorOffset] = color.r;
        r[colorOffset + 1] = color.g;
        r[colorOffset + 2] = color.b;
    }
    if (mode & GRV_NORMAL) {
        r[normalOffset] = float(normal.x);
        r[normalOffset + 1] = float(normal.y);
        r[normalOffset + 2] = float(normal.z);
    }
    if (mode & GRV_TEXTURE) {
        r[texOffset] = float(tex.x);
        r[texOffset + 1] = float(tex.y);
    }
    if (mode & GRV_ALPHA) r[alphaOffset] = alpha;
    if (mode & GRV_EXTRA) r[extraOffset] = float(extra);
    ++count;
    return 1;
}

int GrVertexArray::addVertex(const GrVertexArray& src, int i) {
    if (i < 0 || i >= src.count) {
        KexError(4, "GrVertexArray::addVertex( GrVertexArray)", "Index out of range");
        return 0;
    }
    // Equal layouts allow a plain copy of the record, which keeps coordinates past the third.
    // AddVert also copes with a record of this same array that moves during growth.
    if (&src == this || (src.mode == mode && src.dimension == dimension)) return AddVert(src.record(i));
    return addVertex(src.getP3D(i), src.getNormal(i), src.getTexCoord(i), src.getColor(i), src.getAlpha(i),
                     src.getIntensity(i), src.getExtra(i));
}

// ---------------------------------------------------------------- storing vertices

namespace {

// Brings a vertex to the array's layout for storing. Answers 1 with `use`
// pointing at the values to store, or 0 after a reported layout error.
int fitVertex(GrVertexArray& a, const GrVertex& v, int adapt, GrVertex& converted, const GrVertex*& use) {
    // The pointer refers to the caller's vertex or to the caller's `converted`, so it stays usable
    // after the return.
    use = &v;
    if (!adapt) {
        if (v.getMode() != a.getMode()) {
            KexError(4, "GrVertexArray::setVertex()", "Vertex has wrong mode");
            return 0;
        }
        if (v.getDimension() != a.getDimension()) {
            KexError(4, "GrVertexArray::setVertex()", "Vertex has wrong dimension");
            return 0;
        }
        return 1;
    }
    // A mode bit or a dimension the array lacks leads to changeMode, which replaces buffer,
    // capacity and record length. Callers therefore check for room only after this function.
    if ((v.getMode() & ~a.getMode()) != 0 || v.getDimension() > a.getDimension())
        a.changeMode(v.getMode(), v.getDimension());
    // Still needed after changeMode: a vertex with both colour and intensity differs from the
    // array, which drops the intensity bit. Vertices with fewer attributes or coordinates than the
    // array are converted here too.
    if (v.getMode() != a.getMode() || v.getDimension() != a.getDimension()) {
        converted = GrVertex(v, a.getMode(), a.getDimension());
        use = &converted;
    }
    return 1;
}

}  // namespace

int GrVertexArray::setVertex(int i, const GrVertex& v, int adapt) {
    if (i < 0) {
        KexError(4, "GrVertexArray::setVertex()", "Index out of Range");
        return 0;
    }
    GrVertex converted;
    const GrVertex* use = nullptr;
    if (!fitVertex(*this, v, adapt, converted, use)) return 0;
    if (i >= capacity) {
        const int64_t step = growStep > 0 ? growStep : 1;
        // The smallest multiple of the step above i. With step 10, i = 9 gives 10, i = 10 gives 20
        // and i = 25 gives 30.
        const int64_t want = step * ((int64_t(i) + step) / step);
        if (want > INT_MAX || !resize(int(want))) {
            KexError(4, "GrVertexArray::setGrVertex()", "Cannot allocate memory");
            return -1;
        }
    }
    // An index past the end is allowed: storing at 7 with 3 vertices makes the count 8, and
    // vertices 3 to 6 come into being without being written here.
    if (i >= count) count = i + 1;
    std::memcpy(record(i), use->getValues(), sizeof(float) * size_t(std::max(numValues, 0)));
    return 1;
}

int GrVertexArray::addGrVertex(const GrVertex& v, int adapt) {
    GrVertex converted;
    const GrVertex* use = nullptr;
    if (!fitVertex(*this, v, adapt, converted, use)) return 0;
    // Unlike the AddVert family this fills the last record before growing: with capacity 10 the
    // eleventh vertex enlarges the buffer, not the tenth.
    if (count >= capacity) {
        const int64_t step = growStep > 0 ? growStep : 1;
        const int64_t want = int64_t(capacity) + step;
        if (want > INT_MAX || !resize(int(want))) {
            KexError(4, "GrVertexArray::addGrVertex()", "Cannot allocate memory");
            return -1;
        }
    }
    std::memcpy(record(count), use->getValues(), sizeof(float) * size_t(std::max(numValues, 0)));
    return count++;
}

GrVertex GrVertexArray::getVertex(int i) const {
    if (!validIndex(i)) {
        KexError(4, "GrVertexArray::getVertex()", "Index out of Range");
        return GrVertex();
    }
    // Built with the array's own mode and dimension, so the record can be copied whole without
    // conversion.
    GrVertex v(mode, dimension);
    std::memcpy(v.getValues(), record(i), sizeof(float) * size_t(std::max(numValues, 0)));
    return v;
}

// Later vertices move down by one, so indices held elsewhere above i must be adjusted.
int GrVertexArray::remVertex(int i) {
    if (!validIndex(i)) {
        KexError(4, "GrVertexArray::remVertex()", "Index out of Range");
        return 0;
    }
    // Removing the last vertex keeps the buffer, and its record becomes a spare one.
    if (i == count - 1) {
        --count;
        return 1;
    }
    float* fresh = allocRecords(count - 1, numValues);
    if (!fresh) {
        KexError(4, "GrVertexArray::setGrVertex()", "Cannot allocate memory");
        return -1;
    }
    const size_t k = size_t(std::max(numValues, 0));
    std::memcpy(fresh, values, sizeof(float) * k * size_t(i));
    // With 5 vertices and i = 2, records 0 and 1 were copied above, and the 5 - 1 - 2 = 2 records
    // 3 and 4 land at places 2 and 3.
    std::memcpy(fresh + k * size_t(i), record(i + 1), sizeof(float) * k * size_t(count - 1 - i));
    std::free(values);
    values = fresh;
    --count;
    capacity = count;
    return 1;
}

// This array's mode decides what is written. An attribute the source lacks arrives as its getter's
// default, such as intensity 1 or a zero normal, and replaces the old value.
int GrVertexArray::copyVertex(const GrVertexArray& src, int a, int b) {
    if (a < 0 || a >= src.count || !validIndex(b)) return 0;
    setP4D(b, src.getP4D(a));
    if (mode & GRV_NORMAL) setNormal(b, src.getNormal(a));
    if (mode & GRV_COLOR) setColor(b, src.getColor(a));
    if (mode & GRV_INTENSITY) setIntensity(b, src.getIntensity(a));
    if (mode & GRV_ALPHA) setAlpha(b, src.getAlpha(a));
    if (mode & GRV_EXTRA) setExtra(b, src.getExtra(a));
    if (mode & GRV_TEXTURE) setTexCoord(b, src.getTexCoord(a));
    return 1;
}

// ---------------------------------------------------------------- positions

int GrVertexArray::setP1D(int i, double x) {
    if (!validIndex(i)) return 0;
    if (dimension > 0) record(i)[0] = float(x);
    return 1;
}

int GrVertexArray::setP2D(int i, const P2D& p) {
    if (!validIndex(i)) return 0;
    float* r = record(i);
    if (dimension > 0) r[0] = float(p.x);
    if (dimension > 1) r[1] = float(p.y);
    return 1;
}

int GrVertexArray::setP3D(int i, const P3D& p) {
    if (!validIndex(i)) return 0;
    float* r = record(i);
    if (dimension > 0) r[0] = float(p.x);
    if (dimension > 1) r[1] = float(p.y);
    if (dimension > 2) r[2] = float(p.z);
    return 1;
}

// Coordinates past the dimension are dropped, because writing them would run beyond the position
// part of the record. The answer is still 1.
int GrVertexArray::setP4D(int i, const P4D& p) {
    if (!validIndex(i)) return 0;
    float* r = record(i);
    if (dimension > 0) r[0] = float(p.x);
    if (dimension > 1) r[1] = float(p.y);
    if (dimension > 2) r[2] = float(p.z);
    if (dimension > 3) r[3] = float(p.w);
    return 1;
}

// getP1D and getP3D serve every dimension from 1 up; getP2D and getP4D only
// dimensions 1 to 4.
double GrVertexArray::getP1D(int i) const {
    if (!validIndex(i) || dimension < 1) return 0.0;
    return record(i)[0];
}

P3D GrVertexArray::getP3D(int i) const {
    if (!validIndex(i) || dimension < 1) return P3D(0.0, 0.0, 0.0);
    const float* r = record(i);
    switch (dimension) {
        case 1:
            return P3D(r[0], 0.0, 0.0);
        case 2:
            return P3D(r[0], r[1], 0.0);
        default:
            return P3D(r[0], r[1], r[2]);
    }
}

// Coordinates the dimension lacks read as 0, w included, so a vertex of dimension 3 answers w = 0,
// whereas a bad index answers w = 1.
P4D GrVertexArray::getP4D(int i) const {
    if (!validIndex(i) || dimension < 1 || dimension > 4) return P4D(0.0, 0.0, 0.0, 1.0);
    const float* r = record(i);
    switch (dimension) {
        case 1:
            return P4D(r[0], 0.0, 0.0, 0.0);
        case 2:
            return P4D(r[0], r[1], 0.0, 0.0);
        case 3:
            return P4D(r[0], r[1], r[2], 0.0);
        default:
            return P4D(r[0], r[1], r[2], r[3]);
    }
}

// ---------------------------------------------------------------- attributes

int GrVertexArray::setNormal(int i, const V3D& n) {
    if (!(mode & GRV_NORMAL) || !validIndex(i)) return 0;
    float* r = record(i) + normalOffset;
    r[0] = float(n.x);
    r[1] = float(n.y);
    r[2] = float(n.z);
    return 1;
}

int GrVertexArray::setTexCoord(int i, const P2D& t) {
    if (!(mode & GRV_TEXTURE) || !validIndex(i)) return 0;
    float* r = record(i) + texOffset;
    r[0] = float(t.x);
    r[1] = float(t.y);
    return 1;
}

// The alpha of the colour is not stored; it has its own mode bit and goes through setAlpha.
// getColor likewise answers alpha 1 whatever is stored.
int GrVertexArray::setColor(int i, const RGBAColor& c) {
    if (!(mode & GRV_COLOR) || !validIndex(i)) return 0;
    float* r = record(i) + colorOffset;
    r[0] = c.r;
    r[1] = c.g;
    r[2] = c.b;
    return 1;
}

int GrVertexArray::setAlpha(int i, float a) {
    if (!(mode & GRV_ALPHA) || !validIndex(i)) return 0;
    record(i)[alphaOffset] = a;
    return 1;
}

int GrVertexArray::setIntensity(int i, float v) {
    if (!(mode & GRV_INTENSITY) || !validIndex(i)) return 0;
    record(i)[intensityOffset] = v;
    return 1;
}

// Kept as a float, so large numbers lose their last digits: 16,777,217 reads back as 16,777,216.
int GrVertexArray::setExtra(int i, int e) {
    if (!(mode & GRV_EXTRA) || !validIndex(i)) return 0;
    record(i)[extraOffset] = float(e);
    return 1;
}

V3D GrVertexArray::getNormal(int i) const {
    if (!(mode & GRV_NORMAL) || !validIndex(i)) return V3D(0.0, 0.0, 0.0);
    const float* r = record(i) + normalOffset;
    return V3D(r[0], r[1], r[2]);
}

P2D GrVertexArray::getTexCoord(int i) const {
    if (!(mode & GRV_TEXTURE) || !validIndex(i)) return P2D(0.0, 0.0);
    const float* r = record(i) + texOffset;
    return P2D(r[0], r[1]);
}

RGBAColor GrVertexArray::getColor(int i) const {
    if (!(mode & GRV_COLOR) || !validIndex(i)) return RGBAColor(0.0f, 0.0f, 0.0f, 1.0f);
    const float* r = record(i) + colorOffset;
    return RGBAColor(r[0], r[1], r[2], 1.0f);
}

float GrVertexArray::getAlpha(int i) const {
    if (!(mode & GRV_ALPHA) || !validIndex(i)) return 1.0f;
    return record(i)[alphaOffset];
}

float GrVertexArray::getIntensity(int i) const {
    if (!(mode & GRV_INTENSITY) || !validIndex(i)) return 1.0f;
    return record(i)[intensityOffset];
}

int GrVertexArray::getExtra(int i) const {
    if (!(mode & GRV_EXTRA) || !validIndex(i)) return 0;
    return int(record(i)[extraOffset]);
}

// ---------------------------------------------------------------- whole array

GrVertex GrVertexArray::AffinComb(int i, int j, int k, const V3D& w) const {
    // Given this array's layout, so the overload below does not take its path for different modes.
    // After a bad index the vertex comes back as constructed.
    GrVertex out(mode, dimension);
    AffinComb(i, j, k, w, out);
    return out;
}

void GrVertexArray::AffinComb(int i, int j, int k, const V3D& w, GrVertex& out) const {
    if (!validIndex(i) || !validIndex(j) || !validIndex(k)) {
        KexError(4, "GrVertexArray::AffinComb()", "Index out of Range");
        return;
    }
    const float* a = record(i);
    const float* b = record(j);
    const float* c = record(k);
    int n = numValues;
    if (out.getDimension() != dimension || out.getMode() != mode) {
        KexError(4, "AffinComb(GrVertex ...", "Different modes");
        out = GrVertex();
        // The default vertex takes the first three values; records shorter
        // than that leave it as it is.
        if (numValues < out.getNumValues()) return;
        n = out.getNumValues();
    }
    // Fetched only now, since the reset above may have replaced the vertex's values.
    float* r = out.getValues();
    // Weights every float of the record alike, colours and extra included. Weights (0.5, 0.5, 0)
    // on x values 2 and 4 give 3. The weights are not checked to sum to 1.
    for (int v = 0; v < n; ++v) r[v] = float(w.x * a[v] + w.y * b[v] + w.z * c[v]);
    // Blending shortens normals: half of (1, 0, 0) plus half of (0, 1, 0) has length of about
    // 0.71. The mode of `out` is asked because a reset vertex may differ from the array.
    if (out.getMode() & GRV_NORMAL) out.setNormal(out.getNormal().getNormalized());
}

void GrVertexArray::scale(double factor) {
    const float f = float(factor);
    const int d = std::min(dimension, numValues);
    for (int i = 0; i < count; ++i) {
        float* r = record(i);
        for (int c = 0; c < d; ++c) r[c] *= f;
    }
}

// Position counts even with mask 0, and each value is compared by itself, not by distance.
// Agreement does not chain: 0 and 0.0000008 agree, as do 0.0000008 and 0.0000016, but 0 and
// 0.0000016 do not.
int GrVertexArray::equalVertices(int i, int j, int mask) const {
    if (!validIndex(i) || !validIndex(j)) return 0;
    const float* a = record(i);
    const float* b = record(j);
    // From magnitude 16 upward neighbouring floats lie at least 2^-19, about 1.9e-6, apart, so
    // there only identical values pass. Between 8 and 16 the step is about 9.5e-7 and direct
    // neighbours still agree.
    const double eps = 1e-6;
    auto within = [&](int off, int n) {
        for (int c = 0; c < n; ++c)
            if (std::fabs(a[off + c] - b[off + c]) > eps) return false;
        return true;
    };
    auto below = [&](int off) { return std::fabs(a[off] - b[off]) < eps; };
    if (!within(0, std::min(dimension, numValues))) return 0;
    const int m = mode & mask;
    if ((m & GRV_COLOR) && !within(colorOffset, 3)) return 0;
    if ((m & GRV_NORMAL) && !within(normalOffset, 3)) return 0;
    if ((m & GRV_TEXTURE) && !within(texOffset, 2)) return 0;
    if ((m & GRV_INTENSITY) && !below(intensityOffset)) return 0;
    if ((m & GRV_ALPHA) && !below(alphaOffset)) return 0;
    if ((m & GRV_EXTRA) && !below(extraOffset)) return 0;
    return 1;
}

void GrVertexArray::transform(const Trans& t) {
    // Arrays of another dimension are left unchanged, without a report.
    if (dimension != 3) return;
    const bool normals = (mode & GRV_NORMAL) != 0;
    for (int i = 0; i < count; ++i) {
        // The point is worked on outside the record and rounded to float again by setP3D, so
        // repeated transformations add up rounding errors.
        P3D p = getP3D(i);
        ::transform(t, p);
        setP3D(i, p);
        if (normals) setNormal(i, t.transformNormal(getNormal(i)));
    }
}
