// Triangulation of polygonal domains: constrained Delaunay insertion, ear
// cutting over a search structure, the adaptive variant that first thins the
// loops, and the meshes built on a triangulation (quad-dominant mesh,
// clipped rectangle grid).

#include "geometry/triangulation/PolygonalDomain2D.h"

#include "geometry/core/KexError.h"
#include "geometry/core/PointerArray.h"
#include "geometry/core/Tr2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/DomainAlgorithms.h"
#include "geometry/triangulation/RectangleMesh2D.h"
#include "geometry/triangulation/TriangulateGrid2D.h"
#include "geometry/triangulation/TriangulateMatrix2D.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

const char* const kWhere = "PolygonalDomain2D::triangulate()";

// Marks a node taken out of its front (its `state` is free for the driving
// triangulation).
const short kRemoved = -1;

}  // namespace

// Nothing is built until checkLoops has passed: the methods below use loop elements and vertex
// indices without testing them again. An empty domain returns null without a report, while a bad
// loop has already been reported.
ConstrDelMesh2D* PolygonalDomain2D::triangulate(int orientationCode, int method)
{
    if (!checkLoops())
        return nullptr;
    switch (method) {
        case 0:
        case 1:
            return triangulateDelaunay(method);
        case 2:
        case 3:
            return triangulateEars(orientationCode, method);
        case 4:
            KexError(4, kWhere, "No planesweep algorithm for polygon triangulation available");
            return nullptr;
        case 5:
            KexError(4, kWhere, "No Delaunay wall algorithm for polygon triangulation available");
            return nullptr;
        default:
            KexError(4, kWhere, "Triangulation method undefined");
            return nullptr;
    }
}

// Inserts all vertices, forces every loop edge into the mesh and then drops what lies outside. The
// edges are given by the domain's vertex indices, so this relies on the insertion into the empty
// mesh keeping that numbering.
ConstrDelMesh2D* PolygonalDomain2D::triangulateDelaunay(int method)
{
    ConstrDelMesh2D* mesh = new ConstrDelMesh2D();
    if (method == 1)
        mesh->buildSearchGrid(getBoundingBox(), 1);
    if (mesh->insert(*vertexArray) == 0) {
        delete mesh;
        return nullptr;
    }
    for (int i = 0; i < elements.count; ++i) {
        const MeshEl* loop = loopElement(i);
        const int n = loop->vertexCount();
        for (int k = 0; k < n; ++k)
            mesh->insertEdge(loop->getVertex(k), loop->getVertex((k + 1) % n), nullptr, nullptr, nullptr);
    }
    // Must come last: a Delaunay triangulation fills the convex hull, holes and notches included,
    // and only the inserted loop edges separate those triangles from the domain.
    mesh->removeOutsideTriangles(*vertexArray, elements, 0);
    return mesh;
}

namespace {

// The ear cutting over one search structure. Fronts are rings of nodes walked
// through `left`; each node's `edge` names the element edge beyond the front
// edge from the node to its left node.
class EarCutter {
public:
    EarCutter(TriangulateStructure2D& s, ConstrDelMesh2D& m, int orientationCode, int loopCount, int nodeCount)
        : structure(s), mesh(m), orientation(orientationCode)
    {
        // Edge d of a new triangle joins N and T, and edge e joins L and T, for either vertex
        // order. With orientation 1 the triangle is (N, L, T), so L to T is edge 1 and T to N is
        // edge 2; otherwise it is (L, N, T), so N to T is edge 1 and T to L is edge 2.
        d = orientation == 1 ? 2 : 1;
        e = orientation == 1 ? 1 : 2;
        // A polygon of n vertices and h holes needs n + 2h - 2 triangles;
        // any run beyond that bound is a broken front.
        budget = 2L * nodeCount + 4L * loopCount + 16;
    }

    bool run(PtrQueue& inner, PtrQueue& outer);
    // Triangles in the order they were cut. The cutter does not free them: triangulateEars either
    // hands them to the result or deletes them.
    PointerArray triangles;

private:
    bool step(TriangulateNode* start, bool innerPhase, PtrQueue& inner, PtrQueue& outer);
    void link(MeshEl* t, int edge, const EdgeRef& ref) { t->linkNeighbour(edge, ref); }
    // The queues may still hold the node, so it is marked and run skips it when it comes up. This
    // needs removeNode to leave the node's memory valid.
    void remove(TriangulateNode* n)
    {
        structure.removeNode(n);
        n->state = kRemoved;
    }

    TriangulateStructure2D& structure;
    ConstrDelMesh2D& mesh;
    int orientation;
    int d;
    int e;
    // Steps still allowed, one per triangle attempted. A single loop of 4 vertices starts with 2 *
    // 4 + 4 * 1 + 16 = 28, far more than the 2 triangles it needs.
    long budget;
};

// Each step cuts one triangle and queues a node of whatever front remains. The fronts around holes
// go first, until each has merged with another front or split off a region of its own; then the
// outer fronts are cut down until a closing step queues nothing more.
bool EarCutter::run(PtrQueue& inner, PtrQueue& outer)
{
    while (inner.count > 0) {
        TriangulateNode* n = static_cast<TriangulateNode*>(inner.takeFirst());
        if (!n || n->state == kRemoved)
            continue;
        if (!step(n, true, inner, outer))
            return false;
    }
    // Every hole has joined an outer front by now: each front left bounds a
    // region of its own, so the searches look at the front itself only (a
    // node of another front may sit at the position of a pinch vertex and
    // would otherwise seem visible through it).
    structure.mode = 1;
    while (outer.count > 0) {
        TriangulateNode* n = static_cast<TriangulateNode*>(outer.takeFirst());
        if (!n || n->state == kRemoved)
            continue;
        if (!step(n, false, inner, outer))
            return false;
    }
    return true;
}

// Takes the front edge from N to L, finds a third node T and makes the triangle, then repairs the
// front according to where T lies: closing the ring, next to L, next to N, or elsewhere. False
// means a broken front, already reported.
bool EarCutter::step(TriangulateNode* start, bool innerPhase, PtrQueue& inner, PtrQueue& outer)
{
    if (--budget < 0 || !start->left || !start->right) {
        KexError(4, kWhere, "Possibly intersection found");
        return false;
    }
    PtrQueue& own = innerPhase ? inner : outer;
    // The edge to cut may start at another node than the queued one; start merely names the front.
    TriangulateNode* N = structure.chooseEar(start);
    if (!N || !N->left) {
        KexError(4, kWhere, "Possibly intersection found");
        return false;
    }
    TriangulateNode* L = N->left;
    if (!structure.isVisible(N, L)) {
        KexError(4, kWhere, "Possibly intersection found");
        return false;
    }
    // A ring of three nodes is itself the last triangle of its region. In the inner phase such a
    // ring surrounds a hole, so it must not be filled.
    const bool closing = !innerPhase && L->left && L->left->left == N;
    TriangulateNode* T = nullptr;
    if (closing) {
        T = L->left;
    } else {
        int f1 = 0, f2 = 0;
        T = structure.getThird(N, L, f1, f2);
        if (!T) {
            // Try the other front edges in turn.
            TriangulateNode* m = N->left;
            // Bounds the walk, so that it ends even if the left links no longer lead back to N.
            int guard = structure.nodes.count + 1;
            while (!T && m && m != N && guard-- > 0) {
                T = structure.getThird(m, m->left, f1, f2);
                if (T) {
                    N = m;
                    L = m->left;
                } else {
                    m = m->left;
                }
            }
            if (!T) {
                KexError(4, kWhere, "Possibly intersection found");
                return false;
            }
        }
    }

    // A pinch vertex of two fronts has a node on each; the third node at the
    // position of a front neighbour is that neighbour, whichever copy the
    // search returned.
    if (T != L->left && L->left && T->p == L->left->p)
        T = L->left;
    else if (T != N->right && N->right && T->p == N->right->p)
        T = N->right;

    // The rings run against the loop direction, so L comes before N in a counter-clockwise
    // triangle. In both orders edge 0 joins N and L, which is why N's edge is linked there.
    MeshEl* t = orientation != 1 ? mesh.newMeshEl3(L->index, N->index, T->index)
                                 : mesh.newMeshEl3(N->index, L->index, T->index);
    // Holds only during the cutting; triangulateEars writes the requested orientation to every
    // triangle once the run has succeeded.
    t->orientation = 2;
    link(t, 0, N->edge);
    triangles.append(t);

    if (closing) {
        link(t, e, L->edge);
        link(t, d, T->edge);
        remove(N);
        remove(L);
        remove(T);
        return true;
    }

    const bool earAtL = T == L->left && T->left != N;  // more than three nodes
    const bool beforeN = T == N->right;
    // T follows L, so the corner at L is cut off and N now leads straight to T. N's front edge
    // becomes edge d of the new triangle, and the edge L had beyond it is linked to edge e.
    if (earAtL) {
        remove(L);
        N->left = T;
        T->right = N;
        N->edge = EdgeRef(d, t, 0);
        link(t, e, L->edge);
        own.append(N);
        structure.updateAngle(T);
        structure.updateAngle(N);
    } else if (!beforeN && T != L->left) {
        // Must be asked before relinking, because T leads directly to L afterwards and the answer
        // would no longer tell the two cases apart.
        const bool sameFront = innerPhase && structure.inSameLoop(T, L);
        // T is needed in two places, so a copy takes over its old left side; it is made before T's
        // link and edge are overwritten. On one front N, L, A, T, B this leaves the rings N, T2, B
        // and T, L, A. If T belongs to another front T, B, C and the ring is N, L, A, the two
        // merge into N, T2, B, C, T, L, A.
        TriangulateNode* T2 = structure.duplicateNode(T);
        N->left = T2;
        T2->right = N;
        // The copy continues T's old front: its left node now follows it.
        if (T2->left)
            T2->left->right = T2;
        T->left = L;
        L->right = T;
        N->edge = EdgeRef(d, t, 0);
        T->edge = EdgeRef(e, t, 0);
        if (innerPhase) {
            // Only a split leaves new fronts to queue. After a merge nothing is queued, since the
            // front that T belonged to is still represented by its own queue entry.
            if (sameFront) {
                for (TriangulateNode* part : {L, N}) {
                    // A part with orientation 2 bounds a region to be filled and moves to the
                    // outer queue with its angles flipped. The other kind still surrounds a hole
                    // and stays in the inner phase.
                    if (structure.loopOrientation(part) == 2) {
                        structure.flipAngles(part);
                        outer.append(part);
                    } else {
                        inner.append(part);
                    }
                }
            }
        } else {
            // In the outer phase T is taken to lie on the same front, so the cut leaves two rings,
            // one through T and L, the other through N and the copy. Each needs its own entry.
            outer.append(T);
            outer.append(N);
        }
        // All four nodes have a new neighbour, so their angles are renewed once the links are
        // final.
        structure.updateAngle(T);
        structure.updateAngle(T2);
        structure.updateAngle(N);
        structure.updateAngle(L);
    } else {
        // T comes just before N, so the corner at N is cut off and T leads to L. T's old edge must
        // be linked to the triangle before it is replaced by edge e.
        remove(N);
        T->left = L;
        L->right = T;
        link(t, d, T->edge);
        T->edge = EdgeRef(e, t, 0);
        own.append(T);
        structure.updateAngle(T);
        structure.updateAngle(L);
    }
    return true;
}

}  // namespace

// Sets up one front per loop, runs the cutter and moves its triangles into a new mesh. It relies
// on the checks made by triangulate.
ConstrDelMesh2D* PolygonalDomain2D::triangulateEars(int orientationCode, int method)
{
    // The structure in polygon mode over the loop vertices, the loops linked
    // and their edges constrained.
    std::unique_ptr<TriangulateStructure2D> structure;
    if (method == 2)
        structure.reset(new TriangulateGrid2D(*this, 2));
    else
        structure.reset(new TriangulateMatrix2D(*this, 2));
    const int nv = vertexCount();
    const int k = borderElements.count;

    ConstrDelMesh2D* result = new ConstrDelMesh2D();
    // The result gets its own copy of the vertices, in the same order, so the domain's indices
    // hold in it and it can outlive the domain.
    result->setVertexArray(new GrVertexArray(*vertexArray));
    result->isConvex = 0;  // the loops need not be convex; point location must not assume it
    for (int i = 0; i < k; ++i) {
        const MeshEl* b = loopBorder(i);
        const int n = b->vertexCount();
        MeshEl* copy = result->newMeshElN(n);
        copy->isBorder = 1;
        copy->orientation = orientationCode == 1 ? 2 : 1;
        for (int j = 0; j < n; ++j)
            copy->setVertex(j, b->getVertex(j));
        result->borderElements.append(copy);
        // Border edge j runs from border vertex j to the next one, so storing it at that vertex
        // makes it the edge towards the node's left neighbour. Triangles cut along the loop are
        // thereby linked to the copied border.
        for (int j = 0; j < n; ++j)
            structure->nodeAt(b->getVertex(j))->edge = EdgeRef(j, copy, 0);
    }

    PtrQueue inner, outer;
    // One node is enough to name a front. Loop 0 starts in the outer queue and each hole in the
    // inner one.
    outer.append(structure->nodeAt(loopVertex(0, 0)));
    for (int i = 1; i < k; ++i)
        inner.append(structure->nodeAt(loopVertex(i, 0)));

    EarCutter cutter(*structure, *result, orientationCode, k, nv);
    if (!cutter.run(inner, outer)) {
        // The triangles are not in the element list yet, so they are deleted one by one, while the
        // mesh that made them still exists.
        for (int i = 0; i < cutter.triangles.count; ++i)
            result->deleteMeshEl(static_cast<MeshEl*>(cutter.triangles.items[i]));
        delete result;
        return nullptr;
    }
    for (int i = 0; i < cutter.triangles.count; ++i)
        static_cast<MeshEl*>(cutter.triangles.items[i])->orientation = orientationCode;
    result->setElements(cutter.triangles);
    result->setOrientation(orientationCode);
    return result;
}

// Reads the loops as index lists, lets thinLoops drop corners by weight and triangulates a
// temporary domain made of what is left.
ConstrDelMesh2D* PolygonalDomain2D::triangulateAdaptive()
{
    const int nv = vertexCount();
    std::vector<P2D> points(static_cast<size_t>(nv));
    std::vector<double> weights(static_cast<size_t>(nv), 1.0);
    for (int v = 0; v < nv; ++v) {
        points[v] = vertexArray->getP2D(v);
        weights[v] = vertexArray->getAlpha(v);
    }
    std::vector<domainalg::IndexLoop> loops;
    for (int i = 0; i < elements.count; ++i) {
        const MeshEl* loop = loopElement(i);
        domainalg::IndexLoop l;
        for (int j = 0; loop && j < loop->vertexCount(); ++j)
            l.push_back(loop->getVertex(j));
        loops.push_back(l);
    }
    const std::vector<domainalg::IndexLoop> thinned = domainalg::thinLoops(loops, points, weights);

    PolygonalDomain2D reduced;
    // The whole array is copied, including vertices that the thinned loops no longer use, so the
    // original indices stay valid and results can be matched to this domain.
    if (vertexArray)
        reduced.setVertexArray(new GrVertexArray(*vertexArray));
    for (const domainalg::IndexLoop& l : thinned) {
        const int loop = reduced.addLoop(static_cast<int>(l.size()));
        // setLoopVertex refuses a negative index; such an entry is left at -1 so that the check in
        // triangulate reports it.
        for (size_t j = 0; j < l.size(); ++j)
            if (!reduced.setLoopVertex(loop, static_cast<int>(j), l[j]))
                reduced.element(loop)->setVertex(static_cast<int>(j), -1);
    }
    return reduced.triangulate(2, 2);
}

// ---------------------------------------------------------------- meshes on a triangulation

namespace {

double angleAt(const std::vector<P2D>& pos, const MeshEl* t, int corner)
{
    const Tr2D tri(pos[t->getVertex(0)], pos[t->getVertex(1)], pos[t->getVertex(2)]);
    // The corner is wrapped into 0 to 2, so callers can pass a + 1 or a + 2 directly: 4 becomes 1,
    // and -1 becomes 2.
    return tri.angle(((corner % 3) + 3) % 3);
}

double edgeLength(const std::vector<P2D>& pos, const MeshEl* t, int edge)
{
    return distance(pos[t->getVertex(edge % 3)], pos[t->getVertex((edge + 1) % 3)]);
}

bool inOpenRange(double v, double lo, double hi)
{
    return v > lo && v < hi;
}

}  // namespace

// Triangulates, adds border and grid points, then pairs triangles across their longest edges in
// two passes: first those without a border vertex, then the rest. Null only if the triangulation
// fails; the caller owns the mesh.
Mesh2D* PolygonalDomain2D::getQuadMesh(double spacing, double maxAngle, double minAngle)
{
    ConstrDelMesh2D* tri = triangulate(2, 2);
    if (!tri)
        return nullptr;
    std::unique_ptr<GrVertexArray> border(getBorderPoints(spacing));
    std::unique_ptr<GrVertexArray> grid(getGridPoints(spacing, 0));
    if (border && border->getNumVertices() > 0)
        tri->insert(*border);
    // Border points go in before grid points, so this count divides the vertices: lower indices
    // are corners or border points, the others interior points. Swapping the two insertions would
    // break the onBorder marks.
    const int withBorder = tri->vertexCount();
    if (grid && grid->getNumVertices() > 0)
        tri->insert(*grid);

    Mesh2D* mesh = new Mesh2D(*tri);
    delete tri;

    // Corner angles in degrees must lie strictly between the bounds, so a limit of 90 on either
    // side already rejects an exact right angle in the tests below.
    minAngle = std::clamp(minAngle, 10.0, 90.0);
    maxAngle = std::clamp(maxAngle, 90.0, 170.0);

    const int nv = mesh->vertexCount();
    std::vector<P2D> pos(static_cast<size_t>(nv));
    std::vector<char> onBorder(static_cast<size_t>(nv), 0);
    for (int v = 0; v < nv; ++v) {
        pos[v] = mesh->getVertex(v);
        onBorder[v] = v < withBorder ? 1 : 0;  // the domain's and the border points
    }

    auto isTriangle = [](const MeshEl* t) { return t && !t->deleted && !t->isBorder && t->vertexCount() == 3; };
    auto allInner = [&](const MeshEl* t) {
        for (int k = 0; k < 3; ++k) {
            const int v = t->getVertex(k);
            if (v < 0 || v >= nv || onBorder[v])
                return false;
        }
        return true;
    };

    PointerArray innerQueue, otherQueue, kept, merged;
    for (int i = 0; i < mesh->elementCount(); ++i) {
        MeshEl* t = mesh->element(i);
        if (!isTriangle(t))
            continue;
        bool valid = true;
        for (int k = 0; k < 3; ++k)
            valid = valid && t->getVertex(k) >= 0 && t->getVertex(k) < nv;
        // Triangles left out of both queues never reach the kept list and are deleted at the end.
        if (!valid)
            continue;
        t->deleted = 0;
        (allInner(t) ? innerQueue : otherQueue).append(t);
    }

    // Marks q and u merged and makes the quadrangle.
    auto makeQuad = [&](MeshEl* q, int f, MeshEl* u, int a) {
        // The shared edge runs in opposite directions in the two triangles. For q = (0, 1, 2) with
        // f = 0 and u = (1, 0, 3) with a = 0 the quadrangle is (1, 2, 0, 3); the shared edge 0-1
        // becomes its diagonal, and the four outer edges keep their neighbours.
        MeshEl* quad = mesh->newMeshEl4(q->getVertex((f + 1) % 3), q->getVertex((f + 2) % 3), q->getVertex(f),
                                        u->getVertex((a + 2) % 3));
        quad->orientation = q->orientation;
        quad->setNeighbour(0, q->getNeighbour((f + 1) % 3));
        quad->setNeighbour(1, q->getNeighbour((f + 2) % 3));
        quad->setNeighbour(2, u->getNeighbour((a + 1) % 3));
        quad->setNeighbour(3, u->getNeighbour((a + 2) % 3));
        // The flag makes isTriangle fail, so neither triangle can be paired a second time.
        q->deleted = 1;
        u->deleted = 1;
        merged.append(q);
        merged.append(u);
        kept.append(quad);
    };

    for (int i = 0; i < innerQueue.count; ++i) {
        MeshEl* q = static_cast<MeshEl*>(innerQueue.items[i]);
        if (q->deleted)
            continue;
        // Picks the longest edge, the lower index on a tie. In a square cell cut in two with sides
        // 1, 1 and 1.414 this is the diagonal, so merging restores the cell.
        int f = edgeLength(pos, q, 1) > edgeLength(pos, q, 0) ? 1 : 0;
        if (edgeLength(pos, q, 2) > std::max(edgeLength(pos, q, 0), edgeLength(pos, q, 1)))
            f = 2;
        const EdgeRef ref = q->getNeighbour(f);
        MeshEl* u = ref.element();
        const int a = ref.index();
        bool accept = isTriangle(u) && a >= 0 && a < 3;
        // Two interior triangles are merged without an angle test. If u touches the border, only
        // its own angles are measured and q is assumed to add 45 degrees at each end of the shared
        // edge: corners of 45, 90 and 45 in u count as 90, 90 and 90.
        if (accept && !allInner(u)) {
            const double at1 = angleAt(pos, u, a + 1) + 45.0;
            const double apex = angleAt(pos, u, a + 2);
            const double at0 = angleAt(pos, u, a) + 45.0;
            accept = inOpenRange(at1, minAngle, maxAngle) && inOpenRange(apex, minAngle, maxAngle) &&
                     inOpenRange(at0, minAngle, maxAngle);
        }
        if (accept)
            makeQuad(q, f, u, a);
        else
            kept.append(q);
    }

    for (int i = 0; i < otherQueue.count; ++i) {
        MeshEl* u = static_cast<MeshEl*>(otherQueue.items[i]);
        if (u->deleted)
            continue;
        int best = -1;
        double bestLength = -1.0;
        for (int k = 0; k < 3; ++k) {
            // Only edges with a triangle still free on the other side compete, so a border edge or
            // a merged neighbour is passed over even if it is the longest.
            const MeshEl* v = u->getNeighbour(k).element();
            if (!isTriangle(v))
                continue;
            const double len = edgeLength(pos, u, k);
            if (best < 0 || len > bestLength) {  // a tie keeps the lower edge
                best = k;
                bestLength = len;
            }
        }
        if (best < 0) {
            kept.append(u);
            continue;
        }
        const int e = best;
        const EdgeRef ref = u->getNeighbour(e);
        MeshEl* v = ref.element();
        const int b = ref.index();
        // The true corners of the quadrangle. At the ends of the shared edge both triangles
        // contribute, and since it runs the other way in v, corner e + 1 of u meets corner b of v,
        // and corner e of u meets corner b + 1.
        const double c0 = angleAt(pos, u, e + 1) + angleAt(pos, v, b);
        const double c1 = angleAt(pos, u, e + 2);
        const double c2 = angleAt(pos, u, e) + angleAt(pos, v, b + 1);
        const double c3 = angleAt(pos, v, b + 2);
        if (inOpenRange(c0, minAngle, maxAngle) && inOpenRange(c1, minAngle, maxAngle) &&
            inOpenRange(c2, minAngle, maxAngle) && inOpenRange(c3, minAngle, maxAngle))
            makeQuad(u, e, v, b);
        else
            kept.append(u);
    }

    // The triangles that stayed and the quadrangles replace the element list.
    // A triangle kept by its own turn may have been merged later as the
    // neighbour of another; it goes with the merged ones and with whatever
    // else the list held (deleted leftovers of the insertion). The neighbour
    // infos are then rebuilt so that no reference is left to a merged
    // triangle.
    PointerArray result;
    std::unordered_set<const MeshEl*> keep;
    for (int i = 0; i < kept.count; ++i) {
        MeshEl* el = static_cast<MeshEl*>(kept.items[i]);
        if (!el->deleted && keep.insert(el).second)
            result.append(el);
    }
    // Runs while the mesh still has its old element list, because setElements below replaces it
    // and the unkept elements could no longer be reached.
    for (int i = 0; i < mesh->elementCount(); ++i) {
        MeshEl* el = mesh->element(i);
        if (el && !keep.count(el))
            mesh->deleteMeshEl(el);
    }
    mesh->setElements(result);
    for (int i = 0; i < mesh->borderElements.count; ++i)
        mesh->deleteMeshEl(static_cast<MeshEl*>(mesh->borderElements.items[i]));
    mesh->borderElements.count = 0;
    mesh->establishNeighbourInfos(0);
    return mesh;
}

// Lays the grid over the shifted box while the loops stay where they are, then removes the cells
// whose corners are all outside. The caller owns the mesh.
RectangleMesh2D* PolygonalDomain2D::getRectangleMesh(int nx, int ny, double dx, double dy)
{
    if (nx < 2 || ny < 2)
        return nullptr;
    std::vector<domainalg::PointLoop> loops;
    if (!loopPoints(loops, false))
        return nullptr;
    const BBox2D box = getBoundingBox();
    const P2D lo(box.min.x + dx, box.min.y + dy);
    const P2D hi(box.max.x + dx, box.max.y + dy);
    domainalg::GridScan grid;
    grid.nx = nx;
    grid.ny = ny;
    grid.x0 = lo.x;
    grid.y0 = lo.y;
    // nx points span nx - 1 cells: a width of 10 with 11 points gives a step of 1.
    grid.sx = (hi.x - lo.x) / (nx - 1);
    grid.sy = (hi.y - lo.y) / (ny - 1);
    if (!domainalg::scanGrid(grid, loops, 0.0))
        return nullptr;
    RectangleMesh2D* mesh = new RectangleMesh2D(lo, hi, nx, ny, 2);
    PointerArray outside;
    for (int i = 0; i < mesh->elementCount(); ++i) {
        MeshEl* el = mesh->element(i);
        if (!el || el->vertexCount() != 4)
            continue;
        // A single corner that is not outside keeps the cell, so the mesh may reach beyond the
        // loops.
        bool allOut = true;
        for (int c = 0; c < 4 && allOut; ++c) {
            // The mesh vertex number is used directly as an index into the scan, so
            // RectangleMesh2D and GridScan must number their points in the same order.
            const int v = el->getVertex(c);
            allOut = v >= 0 && static_cast<size_t>(v) < grid.parity.size() && grid.parity[v] == 0;
        }
        if (allOut)
            outside.append(el);
    }
    // The cells are removed after the loop has finished, so element indices do not shift while it
    // runs.
    if (outside.count > 0)
        mesh->removeElements(outside);
    return mesh;
}
