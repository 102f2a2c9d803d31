/*
 * Builds the one-element topology of polygons and polylines, moves vertex data in and out of a
 * GrVertexArray, and does the shared steps of text and mesh file input and output. setPolygonRange
 * and the polyline helpers of the header go through setPolygonPattern, while rebuildJoinedPolygon
 * repeats its edge pairing for an element taken from an existing border. Text readers call
 * readPolygonTextHeader first, which asks streamBytesLeft whether the announced count can be true.
 * Functions that take the array pointer by reference delete the old array and leave the new one
 * with the owner.
 */
#include "geometry/meshes/MeshSupport.h"

#include "geometry/core/AtomicFile.h"
#include "geometry/core/KexError.h"
#include "geometry/core/PointerArray.h"
#include "geometry/meshes/PolygonalMesh.h"

#include <algorithm>
#include <cmath>
#include <istream>

namespace {

// Puts `el` into slot 0 of the list, deleting what was there.
void replaceFirst(PolygonalMesh& mesh, PointerArray& list, MeshEl* el) {
    if (list.count > 0) {
        MeshEl* old = static_cast<MeshEl*>(list.get(0));
        // The slot gets its new element before the old one is deleted, so the list holds no
        // dangling pointer in between.
        list.items[0] = el;
        mesh.deleteMeshEl(old);
    } else {
        list.append(el);
    }
}

}  // namespace

void setPolygonPattern(PolygonalMesh& mesh, const int* w, int n) {
    if (n < 1) return;
    MeshEl* e = mesh.newMeshElN(n);
    MeshEl* b = mesh.newMeshElN(n);
    // Both elements must exist before a list is touched: running out of memory then leaves the
    // polygon as it was.
    if (!e || !b) {
        mesh.deleteMeshEl(e);
        mesh.deleteMeshEl(b);
        KexError(7, "setPolygonPattern()", "Out of memory");
        return;
    }
    b->isBorder = 1;
    for (int k = 0; k < n; ++k) {
        e->setVertex(k, w[k]);
        b->setVertex(k, w[n - 1 - k]);
    }
    // Linked edges run in opposite directions. For n = 4 the edges 0, 1, 2, 3 of e meet the edges
    // 2, 1, 0, 3 of b: edge 0 of e runs w[0] to w[1], and edge 2 of b runs w[1] to w[0].
    for (int k = 0; k < n; ++k) e->linkNeighbour(k, EdgeRef((2 * n - 2 - k) % n, b, 0));
    replaceFirst(mesh, mesh.elementList(), e);
    replaceFirst(mesh, mesh.borderList(), b);
}

int clampToInt(double v) {
    // NaN is the one value unequal to itself. It would fail both limit tests below and reach the
    // int conversion, which is undefined for it.
    if (!(v == v)) return 0;
    // The limits lie inside the 32-bit int range, so the cast below is defined. It cuts towards
    // zero: 2.7 gives 2, -2.7 gives -2, and 1e12 gives 2000000000.
    if (v >= 2.0e9) return 2000000000;
    if (v <= -2.0e9) return -2000000000;
    return int(v);
}

long long streamBytesLeft(std::istream& is) {
    // A stream that met its end while reading the last token is no longer good() and counts as
    // unable to tell.
    if (!is.good()) return -1;
    const std::streampos here = is.tellg();
    if (here == std::streampos(-1)) return -1;
    is.seekg(0, std::ios::end);
    const std::streampos end = is.tellg();
    is.seekg(here);
    if (end == std::streampos(-1) || !is.good()) {
        // seekg() does nothing on a failed stream, so the error state has to go before the
        // position can be restored.
        is.clear();
        is.seekg(here);
        return -1;
    }
    return static_cast<long long>(end - here);
}

// Needs a non-null array with at least n vertices. Three floats belong to a vertex, so vertex 2
// fills entries 6 to 8.
float* vertexNormalArray(const GrVertexArray* va, int n) {
    float* out = new float[size_t(n) * 3];
    for (int i = 0; i < n; ++i) {
        const V3D v = va->getNormal(i);
        out[3 * i] = float(v.x);
        out[3 * i + 1] = float(v.y);
        out[3 * i + 2] = float(v.z);
    }
    return out;
}

float* vertexColorArray(const GrVertexArray* va, int n) {
    float* out = new float[size_t(n) * 3];
    for (int i = 0; i < n; ++i) {
        const RGBAColor c = va->getColor(i);
        out[3 * i] = c.r;
        out[3 * i + 1] = c.g;
        out[3 * i + 2] = c.b;
    }
    return out;
}

float* vertexTexCoordArray(const GrVertexArray* va, int n) {
    float* out = new float[size_t(n) * 2];
    for (int i = 0; i < n; ++i) {
        const P2D t = va->getTexCoord(i);
        out[2 * i] = float(t.x);
        out[2 * i + 1] = float(t.y);
    }
    return out;
}

void compactVertexArray(GrVertexArray*& va, const IndexTable& table) {
    if (!va) return;
    const int n = table.newCount;
    GrVertexArray* fresh = new GrVertexArray(n, va->getMode(), va->getDimension());
    const int old = va->getNumVertices();
    for (int i = 0; i < old; ++i) {
        // Dropped vertices have -1 in the table and are skipped. Where several old vertices share
        // a new number, the one with the highest old index is copied last: with entries 0, 1, 0
        // slot 0 is filled from vertex 0 and then from vertex 2.
        const int to = table.at(i);
        if (to >= 0 && to < n) fresh->copyVertex(*va, i, to);
    }
    delete va;
    va = fresh;
}

int writeVertexGeometry(GrVertexArray* va, FILE* file, int binary) {
    if (!va) return 0;
    if (binary == 1) return va->writeBinary(file);
    return va->writeAscii(file) ? 1 : 0;
}

int planeCopyMode(const GrVertexArray& src) {
    const int n = src.getNumVertices();
    int mode = src.getMode();
    if (mode & GRV_NORMAL) {
        bool allEqual = true;
        const V3D first = src.getNormal(0);
        for (int i = 1; i < n && allEqual; ++i) {
            const V3D d = src.getNormal(i) - first;
            // The components are compared one by one with the first normal: (0.01, 0, 0.99) passes
            // against (0, 0, 1), (0.03, 0, 1) does not and ends the loop.
            allEqual = std::fabs(d.x) <= 0.02 && std::fabs(d.y) <= 0.02 && std::fabs(d.z) <= 0.02;
        }
        if (allEqual) mode &= ~GRV_NORMAL;
    }
    return mode;
}

int readVertexGeometry(GrVertexArray*& va, FILE* file, int binary, int dim, const char* where) {
    delete va;
    // The old vertices are gone even when the read fails; va itself is non-null on return.
    va = new GrVertexArray(0, 0, dim);
    const int r = binary == 1 ? va->readBinary(file) : va->readAscii(file);
    // The dimension given above is only a start value, since reading can change it; hence the test
    // after the read.
    if (r == 0 && va->getDimension() != dim) {
        KexError(4, where, "Vertex dimension %d does not fit a %dD mesh", va->getDimension(), dim);
        delete va;
        va = new GrVertexArray(0, 0, dim);
        return 256;
    }
    return r;
}

std::vector<int> indexRange(int n) {
    std::vector<int> w(size_t(n > 0 ? n : 0));
    for (int k = 0; k < n; ++k) w[size_t(k)] = k;
    return w;
}

std::vector<int> firstElementIndices(const PolygonalMesh& mesh) {
    std::vector<int> w;
    if (const MeshEl* el = mesh.element(0))
        for (int k = 0; k < el->vertexCount(); ++k) w.push_back(el->getVertex(k));
    return w;
}

void setPolygonRange(PolygonalMesh& mesh, int n) {
    const std::vector<int> w = indexRange(n);
    setPolygonPattern(mesh, w.data(), n);
}

int* polygonElementIndexArray(const PolygonalMesh& mesh, int openFlag, int& total, int* count) {
    std::vector<int> out;
    const int n = mesh.elementCount();
    for (int i = 0; i < n; ++i) {
        const MeshEl* el = mesh.element(i);
        if (!el) continue;
        const int m = el->vertexCount();
        // For the vertices 5, 6, 7 an open polyline gives 5 6 -1 6 7 -1, a closed polygon 5 6 7
        // -1. An open element of one vertex has no segment and adds nothing.
        if (openFlag) {
            for (int k = 0; k + 1 < m; ++k)
                out.insert(out.end(), {el->getVertex(k), el->getVertex(k + 1), -1});
        } else {
            for (int k = 0; k < m; ++k) out.push_back(el->getVertex(k));
            out.push_back(-1);
        }
    }
    // At least one int is allocated, so an empty mesh also gives an array to delete, with total 0.
    int* arr = new int[out.empty() ? 1 : out.size()];
    std::copy(out.begin(), out.end(), arr);
    total = int(out.size());
    if (count) *count = n;
    return arr;
}

int rebuildJoinedPolygon(PolygonalMesh& mesh, int r) {
    if (!r) return 0;
    MeshEl* border = mesh.borderElement(0);
    if (!border) return r;
    const int c = border->vertexCount();
    MeshEl* e = mesh.newMeshElN(c);
    // The border runs against its element, so reading it backwards gives the element's own order:
    // border (a, b, c) gives (c, b, a).
    for (int k = 0; k < c; ++k) e->setVertex(k, border->getVertex(c - 1 - k));
    for (int k = 0; k < c; ++k) e->linkNeighbour(k, EdgeRef((2 * c - 2 - k) % c, border, 0));
    PointerArray& list = mesh.elementList();
    for (int i = list.count - 1; i >= 0; --i) mesh.deleteMeshEl(static_cast<MeshEl*>(list.get(i)));
    list.count = 0;
    list.append(e);
    // A polygon keeps one border element; further loops referred to the
    // elements just deleted.
    PointerArray& borders = mesh.borderList();
    for (int i = borders.count - 1; i >= 1; --i) mesh.deleteMeshEl(static_cast<MeshEl*>(borders.get(i)));
    if (borders.count > 1) borders.count = 1;
    return r;
}

int writeTextFile(const char* path, const std::string& text, const char* where) {
    AtomicFile out(path);
    if (!out.file()) {
        KexError(4, where, "Can't open file %s", path ? path : "(null)");
        return 0;
    }
    std::fwrite(text.data(), 1, text.size(), out.file());
    return out.commit() ? 1 : 0;
}

long long readPolygonTextHeader(std::istream& is, const char* name, const char* where, int& openFlag) {
    std::string word;
    // Ends on the name or when the stream gives no more words. In the second case word still
    // differs from name, which the next test relies on.
    while (is >> word && word != name) {
    }
    if (word != name) {
        KexError(4, where, "Data not found");
        return 0;
    }
    long long n = 0;
    is >> n;
    // Set before the count is judged, so a refused count also leaves the polygon marked open.
    openFlag = 1;
    if (!is || n <= 1) {
        KexError(4, where, "Construction of %s not possible", name);
        return 0;
    }
    // Each entry takes at least an index, a blank and a bracketed point: a
    // count that the rest of the stream cannot hold is refused at once. Where
    // the size is unknown (a stream that cannot seek, or one whose count was
    // its last token) the entries themselves show it: the readers keep only
    // what they have read.
    const long long left = streamBytesLeft(is);
    // With 40 bytes left at most 40 / 4 + 1 = 11 entries are accepted. When left is -1 only the
    // upper bound applies; it also guarantees that callers can convert the count to int.
    if ((left >= 0 && n > left / 4 + 1) || n > (1LL << 30)) {
        KexError(4, where, "Read Error, Not able to read total polygon!");
        return 0;
    }
    return n;
}
