#pragma once
// The vertex store of every mesh, polygon and approximation structure: one
// contiguous buffer of floats with one fixed-length record per vertex (the
// layout of GrVertex.h). Several owners may share one array through its
// reference count.
//
// Intensity and colour exclude each other in an array: every constructor,
// reader and changeMode clears the intensity bit when the colour bit is set.
//
// Growth is in fixed steps of records (10 by default). Callers that add many
// vertices raise the step with setGrowStep and trim the spare records with
// compact afterwards.
//
// Precision: coordinates are stored as floats (24-bit significand), whatever
// the double a caller hands in. A value of magnitude in [2^k, 2^(k+1)) is held
// to a step of 2^(k-23): about 1e-6 near 9 and 4e-6 near 47 (0.1 m and 0.4 m
// when the values are degrees), 1/256 m up to 65 km, and 0.25 m x 0.5 m at
// Gauss-Krueger or UTM coordinates (eastings near 3.5e6, northings near
// 5.5e6). Integers are exact up to 2^24 = 16,777,216. getP2D and the meshes
// read these stored values back as doubles, and every decision of the meshes
// and triangulations built on an array is made on them, so positions closer
// than one step become one position (the triangulations keep the first and
// drop the others as duplicates). Callers that need finer positions keep
// their data in coordinates relative to a local origin near it (a 100 km
// square around the origin keeps steps of at most 1/128 m). The storage format
// stays floats: files and peers rely on it.
//
// File forms: an ascii or binary vertex block (the geometry section of the
// mesh files) and a stand-alone file wrapping one block. Readers answer 0 or
// one of the GRVA_READ_* codes; writers answer 1 on success and 0 on failure.

#include "geometry/core/Points.h"
#include "geometry/core/RGBAColor.h"
#include "geometry/core/RefCounter.h"
#include "geometry/meshes/GrVertex.h"

#include <cstdio>

class C_Str;
class Trans;

// Result codes of the vertex-array readers.
enum GrVertexArrayReadResult {
    GRVA_READ_OK = 0,
    GRVA_READ_BAD_MAGIC = 1,
    GRVA_READ_BAD_VERSION = 2,
    GRVA_READ_EOF = 4,
    GRVA_READ_NO_MEMORY = 8,
    GRVA_READ_NO_FILE = 16,
    GRVA_READ_NO_KEYWORD = 64,
    GRVA_READ_PARSE = 256,
};

class GrVertexArray : public RefCounter {
public:
    // Magic number and version of the binary vertex block.
    static constexpr int binaryMagic = 2011969;
    static constexpr int binaryVersion = 100;

    // Empty: dimension 3, mode 0, no buffer, grow step 10.
    GrVertexArray();
    // `count` zero vertices (capacity = count); a count below 1 gives an empty
    // array without buffer.
    GrVertexArray(int count, int mode, int dimension = 3);
    // Copies layout, grow step, count, capacity and the whole buffer.
    GrVertexArray(const GrVertexArray& other);
    // Converting copy: every vertex of the source in the given mode and
    // dimension (-1 keeps the source's).
    GrVertexArray(const GrVertexArray& source, int mode, int dimension = -1);
    GrVertexArray& operator=(const GrVertexArray& other);
    ~GrVertexArray() override;

    // Replaces the array by its converting copy.
    void changeMode(int mode, int dimension = -1);
    void setGrowStep(int n) { growStep = n; }
    // Trims the buffer to exactly `count` records.
    void compact();

    // ------------------------------------------------------------ shape
    int getNumVertices() const { return count; }
    int getCapacity() const { return capacity; }
    int getGrowStep() const { return growStep; }
    int getDimension() const { return dimension; }
    int getMode() const { return mode; }
    int getNumValues() const { return numValues; }
    int getIntensityOffset() const { return intensityOffset; }
    int getColorOffset() const { return colorOffset; }
    int getNormalOffset() const { return normalOffset; }
    int getTexCoordOffset() const { return texOffset; }
    int getAlphaOffset() const { return alphaOffset; }
    int getExtraOffset() const { return extraOffset; }
    // The packed records (capacity x value count floats), null without buffer.
    float* getValues() { return values; }
    const float* getValues() const { return values; }

    // ------------------------------------------------------------ appending
    // Each answers 1, or 0 when the buffer cannot grow.
    int AddVert(const float* record);
    int AddVert(double x);
    int AddVert(const P2D& p);
    int AddVert(const P3D& p);
    int AddVert(const P4D& p);
    // Builds a record from the attributes the mode selects and appends it; the
    // position gives the first min(dimension, 3) coordinates.
    int addVertex(const P3D& position, const V3D& normal, const P2D& texture, const RGBAColor& color,
                  float alpha, float intensity, int extra);
    // Appends vertex i of `source`, converted attribute by attribute when the
    // layouts differ.
    int addVertex(const GrVertexArray& source, int i);
    // Appends the vertex and answers its index; 0 after a mode or dimension
    // error, -1 when memory runs out. With `adapt` the array widens to the
    // vertex's mode and dimension where needed.
    int addGrVertex(const GrVertex& v, int adapt = 0);

    // ------------------------------------------------------------ single vertices
    GrVertex getVertex(int i) const;
    // Stores the vertex as record i, growing the array as needed: 1, 0 after an
    // index, mode or dimension error, -1 when memory runs out.
    int setVertex(int i, const GrVertex& v, int adapt = 0);
    // 1, 0 for a bad index, -1 when memory runs out.
    int remVertex(int i);
    // Copies vertex a of the source onto vertex b attribute by attribute.
    int copyVertex(const GrVertexArray& source, int a, int b);

    int setP1D(int i, double x);
    int setP2D(int i, const P2D& p);
    int setP3D(int i, const P3D& p);
    int setP4D(int i, const P4D& p);
    double getP1D(int i) const;
    // Inline: the triangulation and the quadtrees read positions in their
    // innermost loops.
    P2D getP2D(int i) const {
        if (!validIndex(i) || dimension < 1 || dimension > 4) return P2D(0.0, 0.0);
        const float* r = record(i);
        return dimension == 1 ? P2D(r[0], 0.0) : P2D(r[0], r[1]);
    }
    P3D getP3D(int i) const;
    P4D getP4D(int i) const;

    // Attribute setters write only when the mode has the bit and i is a
    // vertex; they answer 1, else 0. Getters answer the stored value under
    // the same conditions, else intensity 1, colour (0, 0, 0) with alpha 1,
    // the zero normal, texture (0, 0), alpha 1, extra 0.
    int setNormal(int i, const V3D& n);
    int setTexCoord(int i, const P2D& t);
    int setColor(int i, const RGBAColor& c);
    int setAlpha(int i, float a);
    int setIntensity(int i, float v);
    int setExtra(int i, int e);
    V3D getNormal(int i) const;
    P2D getTexCoord(int i) const;
    RGBAColor getColor(int i) const;
    float getAlpha(int i) const;
    float getIntensity(int i) const;
    int getExtra(int i) const;

    // ------------------------------------------------------------ whole array
    // w.x v[i] + w.y v[j] + w.z v[k], normal renormalised.
    GrVertex AffinComb(int i, int j, int k, const V3D& w) const;
    // The same into `out`. An output of another dimension or mode is reported
    // and reset to the default vertex, which then takes the first three values.
    void AffinComb(int i, int j, int k, const V3D& w, GrVertex& out) const;
    // Dimension 3 only: positions through the transformation, normals through
    // its normal transformation (not renormalised).
    void transform(const Trans& t);
    // Multiplies every position coordinate by the factor.
    void scale(double factor);
    // 1 when vertices i and j agree within 1e-6 in position and in each
    // attribute of the mode that the mask also selects.
    int equalVertices(int i, int j, int mask) const;

    // ------------------------------------------------------------ files
    // The stand-alone file; written to a temporary file beside it and renamed
    // over the name only after a complete write.
    int write(const char* fileName, int binary, const char* comment = nullptr) const;
    int read(const char* fileName);
    int writeBody(FILE* file, int binary) const;
    int readBody(FILE* file);
    int writeAscii(FILE* file) const;
    int readAscii(FILE* file);
    int writeBinary(FILE* file) const;
    int readBinary(FILE* file);

private:
    bool validIndex(int i) const { return i >= 0 && i < count; }
    float* record(int i) { return values + size_t(i) * size_t(numValues); }
    const float* record(int i) const { return values + size_t(i) * size_t(numValues); }
    void setLayout(int newDimension, int newMode);
    // AddVert (float*) when the buffer has to grow.
    int addRecordGrowing(const float* record);
    // Makes room for one appended record (count + 1 < capacity afterwards).
    bool growForAppend();
    // Reallocates the buffer to `newCapacity` records; new records are 0.
    bool resize(int newCapacity);
    // Frees everything and becomes the empty default array.
    void resetToDefault();
    // Parses one vertex line into record i; false when it lacks numbers.
    bool readVertexAscii(int i, C_Str& line);
    // Frees the buffer and takes a new layout for `n` records read from a
    // file (count n, capacity 0, grow step 10).
    void setupForRead(int n, int newDimension, int newMode);
    // Grows the buffer towards `total` records so that record i fits.
    bool reserveForRead(int i, int total);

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
    int count;
    int capacity;
    int growStep;
};

// The inline append paths keep bulk loading close to a plain float vector.

inline int GrVertexArray::AddVert(const float* rec) {
    if (rec && count + 1 < capacity) {
        // No growth: the buffer stays put, even when rec is one of its records.
        float* r = record(count++);
        for (int v = 0; v < numValues; ++v) r[v] = rec[v];
        return 1;
    }
    return addRecordGrowing(rec);
}

inline int GrVertexArray::AddVert(const P3D& p) {
    if (count + 1 >= capacity && !growForAppend()) return 0;
    float* r = record(count++);
    if (dimension > 0) r[0] = float(p.x);
    if (dimension > 1) r[1] = float(p.y);
    if (dimension > 2) r[2] = float(p.z);
    return 1;
}

inline int GrVertexArray::AddVert(const P2D& p) {
    if (count + 1 >= capacity && !growForAppend()) return 0;
    float* r = record(count++);
    if (dimension > 0) r[0] = float(p.x);
    if (dimension > 1) r[1] = float(p.y);
    return 1;
}
