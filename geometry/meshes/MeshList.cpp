/*
 * Keeps a list of reference-counted meshes, reads and writes it as a mesh file, draws it as EPS,
 * and merges or splits meshes. The list holds a mesh while it is an entry, so one mesh may sit in
 * several lists. Reading inspects a mesh header to choose the class, then lets the new mesh read
 * itself. The geometry steps come together in normalize: merge copies the meshes into one,
 * vertices and neighbours are matched up, and split follows the neighbour references to give one
 * mesh per connected part.
 */
#include "geometry/meshes/MeshList.h"

#include "geometry/core/AtomicFile.h"
#include "geometry/core/C_Str.h"
#include "geometry/core/KexError.h"
#include "geometry/core/KexUtils.h"
#include "geometry/core/RefCounter.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/Mesh4D.h"
#include "geometry/meshes/MeshSupport.h"
#include "geometry/meshes/ProjTexMesh.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

void hold(Mesh* mesh) {
    if (mesh) RefCounter_addRef(mesh);
}

void drop(Mesh* mesh) {
    if (mesh) RefCounter_releaseAndDelete(mesh);
}

std::string upperFirstWord(const C_Str& line) {
    C_Str copy = line;
    copy.rmLeadingBlank();
    std::string w = copy.getWord().c_str();
    // The cast matters for bytes above 127: where char is signed they would reach toupper as
    // negative values, which is undefined.
    for (char& c : w) c = char(std::toupper(static_cast<unsigned char>(c)));
    return w;
}

// An empty mesh of the class that a list file names.
Mesh* createByType(const C_Str& type, int dimension) {
    // Known type names win over the dimension, and any other name falls back to the plain mesh of
    // its dimension. An unknown type with dimension 3 gives a Mesh3D, with dimension 5 null.
    if (type == "Polygon2D") return new Polygon2D(0, 0);
    if (type == "PolyLine2D") return new Polygon2D(0, 1);
    if (type == "Polygon3D") return new Polygon3D(0, 0);
    if (type == "PolyLine3D") return new Polygon3D(0, 1);
    if (type == "PolyLine4D") return new Polygon4D();
    if (type == "Polygon4D") {
        Polygon4D* p = new Polygon4D();
        p->setOpen(false);
        return p;
    }
    if (type == "ProjTexMesh") return new ProjTexMesh();
    if (type == "RectangleMesh3D") return new RectangleMesh3D();
    if (dimension == 2) return new Mesh2D();
    if (dimension == 3) return new Mesh3D();
    if (dimension == 4) return new Mesh4D();
    return nullptr;
}

PolygonalMesh* asPolygonal(Mesh* m) { return dynamic_cast<PolygonalMesh*>(m); }

}  // namespace

// ---------------------------------------------------------------- list with references

MeshList::MeshList() { growStep = 20; }

MeshList::MeshList(Mesh* mesh) : MeshList() { append(mesh); }

MeshList::MeshList(const MeshList& other) : PointerArray(other) {
    // The copy shares the meshes instead of cloning them, so it needs a hold of its own on each.
    for (int i = 0; i < count; ++i) hold(get(i));
}

MeshList& MeshList::operator=(const MeshList& other) {
    if (this == &other) return *this;
    // Hold the other's meshes first: the two lists may share meshes.
    for (int i = 0; i < other.count; ++i) hold(other.get(i));
    releaseAll();
    // This copies bare pointers; the holds that belong to them were taken in the loop above.
    PointerArray::operator=(other);
    return *this;
}

MeshList::~MeshList() { releaseAll(); }

void MeshList::releaseAll() {
    for (int i = 0; i < count; ++i) drop(get(i));
    count = 0;
}

Mesh* MeshList::get(int i) const { return static_cast<Mesh*>(PointerArray::get(i)); }

int MeshList::append(Mesh* mesh) {
    const int r = PointerArray::append(mesh);
    // The hold depends on the base class having stored the pointer, so a failed append leaves the
    // mesh's count as it was.
    if (r) hold(mesh);
    return r;
}

int MeshList::insertAt(int i, Mesh* mesh) {
    const int r = PointerArray::insertAt(i, mesh);
    if (r) hold(mesh);
    return r;
}

void MeshList::set(int i, Mesh* mesh) {
    if (i < 0 || i >= count) return;
    // Hold before drop: if mesh is already the entry at i and this list is its last holder,
    // dropping first would delete it.
    hold(mesh);
    Mesh* old = get(i);
    items[i] = mesh;
    drop(old);
}

int MeshList::setAt(int i, Mesh* mesh) {
    if (i < 0) return 0;
    // An index at or past the end has no old entry to drop; whether it is accepted is up to the
    // base class. The new hold is taken in advance and given back on failure, and the old mesh is
    // dropped only once its slot has been overwritten.
    Mesh* old = i < count ? get(i) : nullptr;
    hold(mesh);
    const int r = PointerArray::setAt(i, mesh);
    if (!r) {
        drop(mesh);
        return 0;
    }
    drop(old);
    return r;
}

int MeshList::removeAt(int i) {
    // Fetched before the removal, since afterwards slot i no longer stands for this mesh.
    Mesh* old = get(i);
    const int r = PointerArray::removeAt(i);
    if (r) drop(old);
    return r;
}

int MeshList::remove(Mesh* mesh, int n) {
    const int i = indexOf(mesh, n);
    return i < 0 ? 0 : removeAt(i);
}

void MeshList::clear() { releaseAll(); }

// ---------------------------------------------------------------- files

int MeshList::read(const char* path) {
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) {
        KexError(4, "Mesh::read", "Can't open mesh file %s", path ? path : "(null)");
        return 16;
    }
    const int r = read(f);
    std::fclose(f);
    return r;
}

// Adds the meshes to what the list already holds and returns 0 or the first error. If the second
// of three meshes fails with a code other than 4, reading goes on, the first and third are kept
// and the second's code is returned. Code 4 ends the reading, as do a bad header and an unknown
// type; meshes read before that stay in the list.
int MeshList::read(FILE* file) {
    int firstError = 0;
    bool anyMesh = false;
    C_Str line;
    for (;;) {
        const long start = std::ftell(file);
        if (!readDataLine(file, line)) {
            if (!anyMesh) {
                KexError(4, "MeshList::read()", "Read error: end of file");
                return 4;
            }
            return firstError;
        }
        if (upperFirstWord(line) != "MESH") {
            KexError(4, "Mesh::readHeader()", "Cannot find header of mesh file");
            return firstError ? firstError : 64;
        }
        // Set on seeing a header, not on success, so reaching the end after a failed mesh returns
        // that mesh's error and not the 4 for a file without meshes.
        anyMesh = true;
        // The header is parsed here just to learn type and dimension. The stream goes back to
        // start before this and again afterwards, because mesh->read expects to find the header
        // itself. The file must therefore be seekable.
        if (start < 0 || std::fseek(file, start, SEEK_SET) != 0) return firstError ? firstError : 256;
        int dimension = 0, binary = 0;
        C_Str type;
        const int header = Mesh::readHeader(file, dimension, binary, type);
        if (header != 0) return firstError ? firstError : header;
        std::fseek(file, start, SEEK_SET);

        Mesh* mesh = createByType(type, dimension);
        if (!mesh) {
            KexError(4, "MeshList::read()", "Cannot read mesh of type %s and dimension %d", type.c_str(),
                     dimension);
            return firstError ? firstError : 1;
        }
        const int r = mesh->read(file);
        if (r == 0) {
            append(mesh);
            // The list has its own hold by now, so the one from creation is given back and the
            // list alone keeps the mesh. Doing this before append would leave the mesh without a
            // holder.
            RefCounter_release(mesh);
            continue;
        }
        // A mesh that failed is not kept. The mesh reader has passed over the
        // rest of its lines, so the next mesh is read from its own header.
        delete mesh;
        if (!firstError) firstError = r;
        if (r == 4) return firstError;
    }
}

int MeshList::write(const char* path, int binary, const char* comment) const {
    AtomicFile out(path);
    FILE* f = out.file();
    if (!f) {
        KexError(4, "MeshList::write()", "Can't open file %s", path ? path : "(null)");
        return 0;
    }
    bool ok = std::fputs("# Mesh file format - HVL/ZEPA\n", f) >= 0;
    if (ok && comment) ok = std::fprintf(f, "# %s\n", comment) >= 0;
    ok = ok && std::fputs("\n", f) >= 0;
    for (int i = 0; ok && i < count; ++i) {
        Mesh* mesh = get(i);
        if (!mesh) continue;
        if (i > 0) ok = std::fputs("\n\n", f) >= 0;
        ok = ok && mesh->write(f, binary) != 0;
    }
    // The commit is reached only if all writes succeeded; after the first failure, ok skips the
    // remaining ones.
    if (!ok || !out.commit()) {
        KexError(4, "MeshList::write()", "Error while writing file %s", path);
        return 0;
    }
    return 1;
}

int MeshList::writeEPS(const char* path, int lineWidth, const BBox2D* box) const {
    BBox2D b;
    if (box) {
        b = *box;
    } else {
        for (int i = 0; i < count; ++i)
            if (const Mesh2D* m = dynamic_cast<const Mesh2D*>(get(i)))
                if (m->dimension == 2) b.add(m->getBoundingBox());
    }
    AtomicFile out(path);
    FILE* f = out.file();
    if (!f) return 0;
    // The longer side is scaled to 500 units, with a margin of 20 all round. A box from (0, 0) to
    // (10, 5) gives s = 50, a bounding box of 540 by 290, and puts its far corner at (520, 270).
    // An extent that is zero, negative or infinite uses scale 1. A box given by the caller sets
    // only scale and origin; nothing is clipped to it.
    const double extent = std::max(b.max.x - b.min.x, b.max.y - b.min.y);
    const double s = extent > 0.0 && extent < HUGE_VAL ? 500.0 / extent : 1.0;
    const double w = b.max.x >= b.min.x ? b.max.x - b.min.x : 0.0;
    const double h = b.max.y >= b.min.y ? b.max.y - b.min.y : 0.0;
    std::fprintf(f, "%%!PS-Adobe-2.0 EPSF-2.0\n");
    std::fprintf(f, "%%%%BoundingBox: 0 0 %d %d\n", clampToInt(s * w + 40), clampToInt(s * h + 40));
    std::fprintf(f, "newpath\n");
    for (int i = 0; i < count; ++i) {
        const Mesh2D* m = dynamic_cast<const Mesh2D*>(get(i));
        if (!m || m->dimension != 2) continue;
        auto put = [&](const P2D& p, const char* op) {
            std::fprintf(f, "\t%d %d %s\n", clampToInt((p.x - b.min.x) * s) + 20,
                         clampToInt((p.y - b.min.y) * s) + 20, op);
        };
        for (int e = 0; e < m->elementCount(); ++e) {
            const MeshEl* el = m->element(e);
            if (!el || el->vertexCount() < 1) continue;
            put(m->getVertex(el->getVertex(0)), "moveto");
            for (int k = 1; k < el->vertexCount(); ++k) put(m->getVertex(el->getVertex(k)), "lineto");
            // Returns to the first vertex to close this outline, since the single closepath at the
            // end applies only to the last one.
            put(m->getVertex(el->getVertex(0)), "lineto");
        }
    }
    std::fprintf(f, "closepath\n\t%d setlinewidth\nstroke\nshowpage\n", lineWidth);
    return out.commit() ? 1 : 0;
}

// ---------------------------------------------------------------- whole-list operations

BBox3D MeshList::boundingBox3D() const {
    BBox3D box;
    for (int i = 0; i < count; ++i)
        if (const Mesh3D* m = dynamic_cast<const Mesh3D*>(get(i)))
            if (m->dimension == 3) box.add(m->getBoundingBox());
    return box;
}

// Turns the meshes themselves, so the change also shows in other lists that share them.
void MeshList::reverseAll() {
    for (int i = 0; i < count; ++i)
        if (PolygonalMesh* m = asPolygonal(get(i))) m->reverseOrientation();
}

// Returns a new mesh that the caller must delete, or null if the list is empty, its first entry is
// null or that entry is no 2D or 3D mesh. The first mesh decides the dimension, and entries of
// another dimension are left out. The result is a plain Mesh2D or Mesh3D even if the first mesh is
// of a derived class.
Mesh* MeshList::merge() const {
    if (count == 0 || !get(0)) return nullptr;
    Mesh* first = get(0);
    const int dim = first->dimension;
    PolygonalMesh* result = nullptr;
    if (dim == 2 && dynamic_cast<const Mesh2D*>(first))
        result = new Mesh2D(*static_cast<const Mesh2D*>(first));
    else if (dim == 3 && dynamic_cast<const Mesh3D*>(first))
        result = new Mesh3D(*static_cast<const Mesh3D*>(first));
    if (!result) {
        KexError(4, "MeshList::merge()", "Cannot handle dimension %d", dim);
        return nullptr;
    }
    GrVertexArray* va = result->getVertexArray();
    for (int i = 1; i < count; ++i) {
        const PolygonalMesh* m = asPolygonal(get(i));
        if (!m || m->dimension != dim) continue;
        const GrVertexArray* src = m->getVertexArray();
        if (src) {
            // The first mesh had no vertex array, so the result gets an empty one with the mode of
            // the first source that has vertices to offer.
            if (!va) {
                va = new GrVertexArray(0, src->getMode(), dim);
                if (dim == 2)
                    static_cast<Mesh2D*>(result)->setVertexArray(va);
                else
                    static_cast<Mesh3D*>(result)->setVertexArray(va);
            }
            // Growing by the size of the source avoids repeated small enlargements; the minimum of
            // 1 covers an empty source.
            va->setGrowStep(std::max(src->getNumVertices(), 1));
            for (int v = 0; v < src->getNumVertices(); ++v) va->addVertex(*src, v);
        }
        result->copyTopology(*m);
    }
    return result;
}

// Works on a copy, so the mesh passed in keeps its elements. An unsupported mesh gives an empty
// list, not null. The caller owns the list.
MeshList* MeshList::split(const Mesh* mesh) {
    MeshList* out = new MeshList();
    const int dim = mesh ? mesh->dimension : 0;
    PolygonalMesh* work = nullptr;
    if (dim == 2 && dynamic_cast<const Mesh2D*>(mesh))
        work = new Mesh2D(*static_cast<const Mesh2D*>(mesh));
    else if (dim == 3 && dynamic_cast<const Mesh3D*>(mesh))
        work = new Mesh3D(*static_cast<const Mesh3D*>(mesh));
    if (!work) {
        KexError(4, "split()", "Cannot handle dimension %d", dim);
        return out;
    }
    PointerArray& elements = work->elementList();
    PointerArray& borders = work->borderList();
    // The marks serve as visited flags for the walk below, so values left from earlier use must go
    // first.
    for (int i = 0; i < elements.count; ++i)
        if (MeshEl* el = static_cast<MeshEl*>(elements.get(i))) el->mark = 0;
    for (int i = 0; i < borders.count; ++i)
        if (MeshEl* el = static_cast<MeshEl*>(borders.get(i))) el->mark = 0;

    const GrVertexArray* va = work->getVertexArray();
    for (int i = 0; i < elements.count; ++i) {
        MeshEl* seed = static_cast<MeshEl*>(elements.get(i));
        if (!seed || seed->mark != 0) continue;
        PointerArray partElements, partBorders;
        std::vector<EdgeRef> refs;
        // Queues the references of el going backwards from the edge it was entered by. With n = 4
        // and from = 1 the order is 1, 0, 3, 2; the double modulo turns -1 into 3.
        auto queueEdges = [&](MeshEl* el, int from) {
            const int n = el->vertexCount();
            for (int s = 0; s < n; ++s) {
                const int k = ((from - s) % n + n) % n;
                refs.push_back(el->getNeighbour(k));
            }
        };
        seed->mark = 1;
        partElements.append(seed);
        queueEdges(seed, 0);
        // Breadth-first walk over a queue that grows while it is read, hence the index instead of
        // an iterator, which push_back could invalidate.
        for (size_t q = 0; q < refs.size(); ++q) {
            MeshEl* el = refs[q].element();
            if (!el || el->mark) continue;
            el->mark = 1;
            // A border element joins the part, but its own references are not queued, so the walk
            // does not pass through it.
            if (el->isBorder) {
                partBorders.append(el);
                continue;
            }
            partElements.append(el);
            queueEdges(el, refs[q].index());
        }
        Mesh* part = mesh->newMesh();
        PolygonalMesh* pm = asPolygonal(part);
        if (!pm) {
            delete part;
            continue;
        }
        // The elements still use indices into the full vertex array, so the part gets a copy of
        // all of it. The unused vertices can be removed only after the elements are set, as these
        // decide which ones are needed.
        GrVertexArray* copy = va ? new GrVertexArray(*va) : nullptr;
        if (Mesh2D* m2 = dynamic_cast<Mesh2D*>(pm))
            m2->setVertexArray(copy);
        else if (Mesh3D* m3 = dynamic_cast<Mesh3D*>(pm))
            m3->setVertexArray(copy);
        else
            delete copy;
        pm->setElements(partElements);
        pm->setBorderElements(partBorders);
        pm->removeUnusedVertices();
        out->append(part);
        RefCounter_release(part);
    }
    for (int i = 0; i < out->count; ++i) {
        PolygonalMesh* pm = asPolygonal(out->get(i));
        for (int k = 0; pm && k < pm->elementCount(); ++k)
            if (MeshEl* el = pm->element(k)) el->mark = 0;
        for (int k = 0; pm && k < pm->borderElementCount(); ++k)
            if (MeshEl* el = pm->borderElement(k)) el->mark = 0;
    }
    // The elements now belong to the parts. Border elements that no part
    // took stay with the working copy and go with it.
    for (int i = 0; i < borders.count; ++i) {
        MeshEl* el = static_cast<MeshEl*>(borders.get(i));
        bool taken = false;
        for (int p = 0; p < out->count && !taken; ++p) {
            PolygonalMesh* pm = asPolygonal(out->get(p));
            taken = pm && pm->borderList().indexOf(el) >= 0;
        }
        if (taken) borders.items[i] = nullptr;
    }
    // Keeps the deletion of work away from the elements, which the parts now use.
    elements.count = 0;
    delete work;
    return out;
}

MeshList* MeshList::normalize(int mask) const {
    Mesh* merged = merge();
    if (!merged) return new MeshList();
    PolygonalMesh* pm = asPolygonal(merged);
    // These steps must come before split, which finds connected parts only through the neighbour
    // references. The pointer needs no check, as merge returns either null or a polygonal mesh.
    pm->mergeIdenticalVertices(mask);
    pm->establishNeighbourInfos(mask);
    MeshList* parts = split(merged);
    // The parts were built from a copy of merged, so it can go.
    delete merged;
    return parts;
}
