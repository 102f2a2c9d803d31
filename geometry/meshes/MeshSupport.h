#pragma once
// Helpers shared by the mesh classes: the one-element polygon layout of the
// polygon and polyline classes, the operations of the meshes that keep their
// vertices in a GrVertexArray, and the size of what is left of an input stream.

#include "geometry/core/KexError.h"
#include "geometry/meshes/GrVertexArray.h"

#include <cstdio>
#include <iosfwd>
#include <sstream>
#include <string>
#include <utility>
#include <cfloat>
#include <cmath>
#include <vector>

class IndexTable;
class PolygonalMesh;

// Builds the polygon layout over the vertex indices w[0..n-1]: one n-gon
// element E with vertex k = w[k], one n-gon border element B (isBorder 1)
// with vertex k = w[n-1-k], and E's edge k linked to B's edge
// (2n - 2 - k) mod n with flag 0. E replaces (and deletes) the first entry of
// the element list or becomes it, B likewise in the border list. n >= 1.
void setPolygonPattern(PolygonalMesh& mesh, const int* w, int n);

// The integer part of v, limited to +-2e9 (NaN gives 0), so that EPS
// coordinates of points far outside the picture's box stay numbers.
int clampToInt(double v);

// Bytes between the read position and the end of the stream; -1 when the
// stream cannot tell (not seekable). The position is left unchanged.
long long streamBytesLeft(std::istream& is);

// ---------------------------------------------------------------- vertex arrays

// Fresh arrays of the n vertices' normals (x y z), colours (r g b) and
// texture coordinates (s t), for the caller to delete[].
float* vertexNormalArray(const GrVertexArray* va, int n);
float* vertexColorArray(const GrVertexArray* va, int n);
float* vertexTexCoordArray(const GrVertexArray* va, int n);

// Replaces va by a new array of table.newCount vertices (same mode and
// dimension) holding old vertex i at table.at(i). Nothing when va is null.
void compactVertexArray(GrVertexArray*& va, const IndexTable& table);

// The vertex section of a mesh file: 0 without an array, else the array's
// write result (1 for success).
int writeVertexGeometry(GrVertexArray* va, FILE* file, int binary);

// The mode of src for a copy into another dimension: without normals when
// they all lie within 0.02 of the first (a plane mesh, the normal says
// nothing per vertex).
int planeCopyMode(const GrVertexArray& src);

// Reads the vertex section into a new array of dimension dim (replacing va).
// An array of another dimension is reported under `where`, replaced by an
// empty one and gives 256; otherwise the array's read result.
int readVertexGeometry(GrVertexArray*& va, FILE* file, int binary, int dim, const char* where);

// ---------------------------------------------------------------- polygons and polylines

// 0, 1, ..., n-1 (empty for n <= 0).
std::vector<int> indexRange(int n);

// The vertex indices of element 0, in order (empty without it).
std::vector<int> firstElementIndices(const PolygonalMesh& mesh);

// setPolygonPattern over the vertices 0 .. n-1.
void setPolygonRange(PolygonalMesh& mesh, int n);

// Index list for drawing the elements: an open polyline gives "a b -1" per
// segment, a closed polygon its vertices followed by -1. total is set to the
// entries, count (when given) to the elements. The caller deletes[] it.
int* polygonElementIndexArray(const PolygonalMesh& mesh, int openFlag, int& total, int* count);

// Adds p as the polyline's new last vertex (va is created with dimension dim
// when missing). 0 for a closed polygon or when memory runs out (reported
// under `where`).
template <class P>
int addPolylinePoint(PolygonalMesh& mesh, GrVertexArray*& va, int openFlag, int dim, const P& p,
                     const char* where) {
    if (!openFlag) return 0;
    if (!va) va = new GrVertexArray(0, 0, dim);
    const int m = va->getNumVertices();
    if (!va->AddVert(p)) {
        KexError(7, where, "Out of memory");
        return 0;
    }
    // The new point is the polyline's new last vertex (its index is the old
    // element's vertex count as long as the polyline uses every vertex).
    std::vector<int> w = firstElementIndices(mesh);
    w.push_back(m);
    setPolygonPattern(mesh, w.data(), int(w.size()));
    return 1;
}

// Joins two open polylines with element 0 each when one's end is the other's
// start: same(i, j) tells whether vertex i of mesh and vertex j of other are
// at one place, take(j) appends other's vertex j to mesh's vertices and gives
// its new index. The shared point is kept once; when both ends meet the
// result is closed (openFlag 0). 0 when no ends meet.
template <class Same, class Take>
int joinOpenPolylines(PolygonalMesh& mesh, const PolygonalMesh& other, int& openFlag, Same same, Take take) {
    const std::vector<int> a = firstElementIndices(mesh);
    const std::vector<int> b = firstElementIndices(other);
    const int k = int(a.size()), m = int(b.size());
    if (k < 1 || m < 1) return 0;
    const bool endStart = same(a[size_t(k - 1)], b[0]), startEnd = same(a[0], b[size_t(m - 1)]);
    if (!endStart && !startEnd) return 0;
    auto takeRange = [&](int from, int to, std::vector<int>& w) {
        for (int j = from; j <= to; ++j) w.push_back(take(b[size_t(j)]));
    };
    std::vector<int> w;
    if (endStart && startEnd) {
        w = a;
        takeRange(1, m - 2, w);
        openFlag = 0;
    } else if (endStart) {
        w = a;
        takeRange(1, m - 1, w);
    } else {
        takeRange(0, m - 2, w);
        w.insert(w.end(), a.begin(), a.end());
    }
    setPolygonPattern(mesh, w.data(), int(w.size()));
    return 1;
}

// joinOpenPolylines for polylines of one class: positions compared with
// getVertex(), other's vertices copied whole from src into va.
template <class Poly>
int joinOpenPolylineCopies(Poly& mesh, const Poly& other, GrVertexArray& va, const GrVertexArray& src,
                           int& openFlag) {
    return joinOpenPolylines(
        mesh, other, openFlag, [&](int i, int j) { return mesh.getVertex(i) == other.getVertex(j); },
        [&](int j) {
            const int at = va.getNumVertices();
            va.addVertex(src, j);
            return at;
        });
}

// After a closed polygon appended another (append() gave r): one element,
// the reverse of border element 0, replaces all elements and only border
// element 0 stays. Gives r.
int rebuildJoinedPolygon(PolygonalMesh& mesh, int r);

// Writes text to path atomically; 1 on success, 0 (reported under `where`
// when the file cannot be created) otherwise.
int writeTextFile(const char* path, const std::string& text, const char* where);

// Writes poly's text form (its write(std::ostream&), which keeps the stream
// on the classic locale) to path atomically, as writeTextFile.
template <class Poly>
int writePolygonTextFile(const Poly& poly, const char* path, const char* where) {
    std::ostringstream text;
    poly.write(text);
    return writeTextFile(path, text.str(), where);
}

// Reads the header of a polygon's text form: skips to the word `name` (the
// class name), reads the vertex count, sets openFlag to 1 once the word is
// found, and checks the count against what the stream can hold where its
// size is known. Gives the count (> 1) or 0 after reporting the error under
// `where`.
long long readPolygonTextHeader(std::istream& is, const char* name, const char* where, int& openFlag);

// Reads the n entries of a polygon's text form, each with
// readEntry(is, index, point) -> bool, and collects them as they come: what
// is held grows with what the stream actually holds, never with the count
// alone. Gives false, after reporting "Read Error, Not able to read total
// polygon!" under `where`, when an entry does not read; `entries` is then
// empty.
// Whether every coordinate is a finite number within the float range.
inline bool fitsFloat(double v) { return std::isfinite(v) && std::fabs(v) <= double(FLT_MAX); }
inline bool fitsFloatStorage(const P2D& p) { return fitsFloat(p.x) && fitsFloat(p.y); }
inline bool fitsFloatStorage(const V3D& p) { return fitsFloat(p.x) && fitsFloat(p.y) && fitsFloat(p.z); }
inline bool fitsFloatStorage(const P4D& p) {
    return fitsFloat(p.x) && fitsFloat(p.y) && fitsFloat(p.z) && fitsFloat(p.w);
}

template <class Point, class ReadEntry>
bool readPolygonTextEntries(std::istream& is, long long n, const char* where, ReadEntry readEntry,
                            std::vector<std::pair<int, Point>>& entries) {
    entries.clear();
    for (long long k = 0; k < n; ++k) {
        int index = 0;
        Point p{};
        if (!readEntry(is, index, p)) {
            KexError(4, where, "Read Error, Not able to read total polygon!");
            entries.clear();
            entries.shrink_to_fit();
            return false;
        }
        // Vertex arrays hold floats: a coordinate beyond their range would be
        // stored as infinity and the polygon could not be written and read again.
        if (!fitsFloatStorage(p)) {
            KexError(4, where, "Coordinate of vertex %d beyond the vertex array's range", index);
            entries.clear();
            entries.shrink_to_fit();
            return false;
        }
        entries.emplace_back(index, p);
    }
    return true;
}
