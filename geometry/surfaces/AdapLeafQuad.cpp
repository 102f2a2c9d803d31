/*
 * Grows a tree of box or triangle cells by splitting a cell into four, and answers questions about
 * its leaves by recursion or an explicit stack. The corner queries and the collectors need linked
 * corners, while neighbour() and commonAncestor() need path codes, so linkCorners and assignCodes
 * (or prepare) must run after the splitting, and again after further splits. A cell owns its
 * children, shape and code; a corner record is counted and belongs jointly to the cells that refer
 * to it. Child slots can be null after a failed allocation, so the walks test them.
 */
#include "geometry/surfaces/AdapLeafQuad.h"

#include "geometry/core/KexError.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/PointerArray.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/MeshElement.h"
#include "geometry/surfaces/ApproxTriangle.h"
#include "geometry/triangulation/DelaunayMesh2D.h"

#include <cstring>
#include <new>

namespace {

// Sibling in the same parent for (digit, direction), -1 when the neighbour
// lies outside the parent.
const int sameParent[4][8] = {
    {-1, -1, 1, 3, 2, -1, -1, -1},
    {-1, -1, -1, -1, 3, 2, 0, -1},
    {0, 1, 3, -1, -1, -1, -1, -1},
    {1, -1, -1, -1, -1, -1, 2, 0},
};
// Child of the neighbouring cell on the way down for (digit, direction).
const int reflected[4][8] = {
    {2, 0, -1, -1, -1, 0, 1, 3},
    {3, 2, 0, 1, -1, -1, -1, 1},
    {-1, -1, -1, 2, 0, 1, 3, 2},
    {-1, 3, 2, 1, 1, 3, -1, -1},
};

// Drops one reference and nulls the caller's pointer. A record starts at 1 for the cell that
// created it, so with three holders the count goes 3, 2, 1 and the last release deletes it.
void releaseCorner(AdapLeafCorner*& c) {
    if (!c) return;
    if (c->refCount <= 1)
        delete c;
    else
        --c->refCount;
    c = nullptr;
}

// Strict test: a point on the edge between two triangles is in neither of them, and findLeaf sends
// it to the middle child instead.
bool baryAllPositive(const Tr2D& t, const P2D& p) {
    const V3D b = t.Bary(p);
    return b.x > 0.0 && b.y > 0.0 && b.z > 0.0;
}

// Inclusive test for findCorner, because cell corners lie exactly on the edges that the strict
// test refuses.
bool baryAllNonNegative(const Tr2D& t, const P2D& p) {
    const V3D b = t.Bary(p);
    return b.x >= 0.0 && b.y >= 0.0 && b.z >= 0.0;
}

}  // namespace

AdapLeafQuad::AdapLeafQuad() = default;

AdapLeafQuad::AdapLeafQuad(const P2D& min, const P2D& max, int d, AdapLeafQuad* p)
    : parent(p), box(new (std::nothrow) BBox2D(min, max)), depth(static_cast<std::int16_t>(d)), kind(4) {
    if (!box) {
        KexError(7, "AdapLeafQuad::AdapLeafQuad", "Out of memory");
        // Kind 0 gives the cell no corners, so the leaf loops pass over it instead of using the
        // missing shape.
        kind = 0;
    }
}

AdapLeafQuad::AdapLeafQuad(const P2D& a, const P2D& b, const P2D& c, int d, AdapLeafQuad* p)
    : parent(p), triangle(new (std::nothrow) Tr2D(a, b, c)), depth(static_cast<std::int16_t>(d)), kind(3) {
    if (!triangle) {
        KexError(7, "AdapLeafQuad::AdapLeafQuad", "Out of memory");
        kind = 0;
    }
}

// Deletes the whole subtree. The parent's child array is not updated, so a cell is meant to go
// through its parent.
AdapLeafQuad::~AdapLeafQuad() {
    if (children) {
        for (int i = 0; i < 4; ++i) delete children[i];
        delete[] children;
    }
    delete[] code;
    delete box;
    delete triangle;
    for (auto& c : corners) releaseCorner(c);
}

P2D AdapLeafQuad::cornerPosition(int i) const {
    if (kind == 4 && box) return box->corner(i);
    if (kind == 3 && triangle && i < 3) return triangle->vertex(i);
    return P2D(0.0, 0.0);
}

// Null means that there is nothing to fill: either the cell is already split or memory ran out.
// The callers then return the current children pointer, which makes a second split of the same
// cell a no-op.
AdapLeafQuad** AdapLeafQuad::allocateChildren(const char* where) {
    if (children) return nullptr;
    AdapLeafQuad** array = new (std::nothrow) AdapLeafQuad*[4];
    if (!array) {
        KexError(4, where, "Out of memory");
        return nullptr;
    }
    // The slots must be null before the children are made, because a child that cannot be
    // allocated leaves its slot as it is.
    for (int i = 0; i < 4; ++i) array[i] = nullptr;
    return array;
}

AdapLeafQuad** AdapLeafQuad::subdivideQuadrangle() {
    if (kind != 4 || !box) return children;
    AdapLeafQuad** array = allocateChildren("AdapLeafQuad::subdivideQuadrangle");
    if (!array) return children;
    const P2D lo = box->min, hi = box->max;
    const P2D c((lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0);
    // Bit 0 of the child number selects the right half and bit 1 the upper half. For the box (0,
    // 0) to (4, 2) the centre is (2, 1), so child 1 covers (2, 0) to (4, 1) and child 2 covers (0,
    // 1) to (2, 2).
    const P2D mins[4] = {lo, P2D(c.x, lo.y), P2D(lo.x, c.y), c};
    const P2D maxs[4] = {c, P2D(hi.x, c.y), P2D(c.x, hi.y), hi};
    for (int i = 0; i < 4; ++i) {
        array[i] = new (std::nothrow) AdapLeafQuad(mins[i], maxs[i], depth + 1, this);
        if (!array[i]) KexError(4, "AdapLeafQuad::subdivideQuadrangle", "Out of memory");
    }
    children = array;
    return children;
}

AdapLeafQuad** AdapLeafQuad::subdivideTriangle() {
    if (kind != 3 || !triangle) return children;
    AdapLeafQuad** array = allocateChildren("AdapLeafQuad::subdivideTriangle");
    if (!array) return children;
    const P2D a = triangle->v0, b = triangle->v1, c = triangle->v2;
    const P2D ab((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
    const P2D bc((b.x + c.x) / 2.0, (b.y + c.y) / 2.0);
    const P2D ca((c.x + a.x) / 2.0, (c.y + a.y) / 2.0);
    // Each child keeps the orientation of (a, b, c), and corner i of the parent is corner i of
    // child i for the first three. linkCorners relies on this when it takes over the corners of
    // the children.
    const P2D tri[4][3] = {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}};
    for (int i = 0; i < 4; ++i) {
        array[i] = new (std::nothrow) AdapLeafQuad(tri[i][0], tri[i][1], tri[i][2], depth + 1, this);
        if (!array[i]) KexError(4, "AdapLeafQuad::subdivideTriangle", "Out of memory");
    }
    children = array;
    return children;
}

// Writes the code of this cell and recurses with the prefix extended by the child's digit. Leaf 3
// below child 2 of the root gets "23L", its parent "2" and the root "". The codes are stored, so
// they describe the tree as it was at this call.
void AdapLeafQuad::assignCodes(const char* prefix) {
    if (!prefix) prefix = "";
    const size_t len = std::strlen(prefix);
    // Room for the prefix, a digit or the leaf mark, and the terminator; at
    // least depth + 2 characters.
    size_t size = len + 2;
    if (depth >= 0 && size < size_t(depth) + 2) size = size_t(depth) + 2;
    char* buffer = new (std::nothrow) char[size];
    if (!buffer) {
        KexError(7, "AdapLeafQuad::assignCodes", "Out of memory");
        return;
    }
    std::memcpy(buffer, prefix, len);
    buffer[len] = '\0';
    if (!children) {
        buffer[len] = 'L';
        buffer[len + 1] = '\0';
    }
    // The previous code is replaced only once the new one is complete, so a failed allocation
    // above leaves it in place.
    delete[] code;
    code = buffer;
    if (!children) return;
    // One buffer serves all four children, with only the digit at position len changing; each
    // child copies the text into a code of its own.
    char* childPrefix = new (std::nothrow) char[len + 2];
    if (!childPrefix) {
        KexError(7, "AdapLeafQuad::assignCodes", "Out of memory");
        return;
    }
    std::memcpy(childPrefix, prefix, len);
    childPrefix[len + 1] = '\0';
    for (int i = 0; i < 4; ++i) {
        if (!children[i]) continue;
        childPrefix[len] = char('0' + i);
        children[i]->assignCodes(childPrefix);
    }
    delete[] childPrefix;
}

// Takes back the marks that collectInsideEdges sets. A corner shared by several leaves is simply
// written several times.
void AdapLeafQuad::resetEdgeMarks() {
    if (children) {
        for (int i = 0; i < 4; ++i)
            if (children[i]) children[i]->resetEdgeMarks();
        return;
    }
    for (int i = 0; i < cornerCount(); ++i)
        if (corners[i]) corners[i]->edgeMark = -1;
}

// Every leaf walks its own edges, so an edge between two leaves of equal size is appended twice,
// once from each side. The marks let a caller see which corners lie on a collected edge.
void AdapLeafQuad::collectInsideEdges(PointerArray& list) {
    if (children) {
        for (int i = 0; i < 4; ++i)
            if (children[i]) children[i]->collectInsideEdges(list);
        return;
    }
    const int n = cornerCount();
    for (int i = 0; i < n; ++i) {
        AdapLeafCorner* a = corners[i];
        // The modulo closes the ring: in a box cell edge 3 runs from corner 3 back to corner 0. An
        // empty cell has n = 0 and does not enter the loop.
        AdapLeafCorner* b = corners[(i + 1) % n];
        if (!a || !b || !a->inside || !b->inside) continue;
        LineSegment2D* s = new (std::nothrow) LineSegment2D(a->position, b->position);
        if (!s) {
            KexError(7, "AdapLeafQuad::collectInsideEdges", "Out of memory");
            return;
        }
        list.append(s);
        a->edgeMark = 1;
        b->edgeMark = 1;
    }
}

void AdapLeafQuad::collectTriangles(PointerArray& list) {
    if (children) {
        for (int i = 0; i < 4; ++i)
            if (children[i]) children[i]->collectTriangles(list);
        return;
    }
    const int n = cornerCount();
    for (int i = 0; i < n; ++i)
        if (!corners[i]) return;  // not linked yet: no samples to build from
    // A box is cut along the diagonal from corner 0 to corner 2, and both halves keep the corner
    // order of the cell. A triangle cell uses the first row alone, which is its own three corners.
    const int faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < (n == 4 ? 2 : n == 3 ? 1 : 0); ++f) {
        const AdapLeafCorner* c[3] = {corners[faces[f][0]], corners[faces[f][1]], corners[faces[f][2]]};
        ApproxTriangle* t = new (std::nothrow)
            ApproxTriangle(c[0]->position, c[1]->position, c[2]->position, GrVertex(c[0]->value.getP3D()),
                           GrVertex(c[1]->value.getP3D()), GrVertex(c[2]->value.getP3D()));
        if (!t) {
            KexError(7, "AdapLeafQuad::collectTriangles", "Out of memory");
            return;
        }
        list.append(t);
    }
}

// Descends by comparing with the cell centres and does not test whether the point lies in this
// cell, so a point outside a box tree still ends in some cell. The result is not null.
AdapLeafQuad* AdapLeafQuad::findLeaf(const P2D& p) {
    AdapLeafQuad* cell = this;
    while (cell->children) {
        AdapLeafQuad* next = nullptr;
        if (cell->kind == 4 && cell->box) {
            const double cx = (cell->box->min.x + cell->box->max.x) / 2.0;
            const double cy = (cell->box->min.y + cell->box->max.y) / 2.0;
            // Points on a centre line go to the right or upper child: in the box (0, 0) to (4, 4)
            // the point (2, 1) goes to child 1.
            if (p.y < cy)
                next = cell->children[p.x < cx ? 0 : 1];
            else
                next = cell->children[p.x < cx ? 2 : 3];
        } else if (cell->kind == 3) {
            // The middle child is the fallback when no corner child holds the point strictly
            // inside, which covers points on the edges between children.
            next = cell->children[3];
            for (int i = 0; i < 3; ++i) {
                AdapLeafQuad* ch = cell->children[i];
                if (ch && ch->triangle && baryAllPositive(*ch->triangle, p)) {
                    next = ch;
                    break;
                }
            }
        }
        // A missing child ends the descent, so the result may then be a cell that has children.
        if (!next) break;
        cell = next;
    }
    return cell;
}

// Searches all children that touch the point, not just one, because a record may exist in one leaf
// while the leaf beside it is not linked yet, or is larger and has no corner there.
AdapLeafCorner* AdapLeafQuad::findCorner(const P2D& p) {
    if (!children) {
        for (int i = 0; i < cornerCount(); ++i)
            if (corners[i] && corners[i]->position == p) return corners[i];
        return nullptr;
    }
    if (kind == 4 && box) {
        const double cx = (box->min.x + box->max.x) / 2.0;
        const double cy = (box->min.y + box->max.y) / 2.0;
        for (int i = 0; i < 4; ++i) {
            // Both comparisons include the centre lines. In the box (0, 0) to (4, 4) the point (2,
            // 2) is looked for in all four children, and (4, 2) in children 1 and 3.
            const bool yOk = i < 2 ? p.y <= cy : p.y >= cy;
            const bool xOk = i % 2 == 0 ? p.x <= cx : p.x >= cx;
            if (!yOk || !xOk || !children[i]) continue;
            if (AdapLeafCorner* c = children[i]->findCorner(p)) return c;
        }
        return nullptr;
    }
    if (kind == 3) {
        for (int i = 0; i < 4; ++i) {
            AdapLeafQuad* ch = children[i];
            if (ch && ch->triangle && baryAllNonNegative(*ch->triangle, p))
                if (AdapLeafCorner* c = ch->findCorner(p)) return c;
        }
    }
    return nullptr;
}

// A cell with children counts as active without a look at its leaves; a leaf needs at least one
// linked corner inside the domain.
int AdapLeafQuad::isActive() const {
    if (children) return 1;
    for (int i = 0; i < cornerCount(); ++i)
        if (corners[i] && corners[i]->inside) return 1;
    return 0;
}

// A result of 5, for example, stands for children 0 and 2, the left half of the box.
int AdapLeafQuad::childrenMeeting(const Tr2D& t) const {
    if (kind != 4 || !children) return 0;
    int mask = 0;
    for (int i = 0; i < 4; ++i)
        if (children[i] && children[i]->box && !children[i]->box->isDisjointTriangle(t.v0, t.v1, t.v2))
            mask |= 1 << i;
    return mask;
}

// Compares the path codes instead of following parent pointers from all three cells: the length of
// the common prefix is the depth of the ancestor, and the climb starts at the cell with the
// shortest code.
AdapLeafQuad* AdapLeafQuad::commonAncestor(AdapLeafQuad* a, AdapLeafQuad* b, AdapLeafQuad* c) {
    if (!a || !b || !c || !a->code || !b->code || !c->code) return nullptr;
    int p = 0;
    while (p < 49 && a->code[p] && a->code[p] == b->code[p] && a->code[p] == c->code[p]) ++p;
    AdapLeafQuad* cell = a;
    size_t n = std::strlen(a->code);
    for (AdapLeafQuad* x : {b, c}) {
        const size_t len = std::strlen(x->code);
        if (len < n) {
            n = len;
            cell = x;
        }
    }
    // The - 1 accounts for the leaf mark at the end of the code. For "01L", "02L" and "031L" the
    // prefix length p is 1 and the shortest n is 3, so one step up from "01L" reaches "0". Three
    // times the same leaf gives a negative count and returns the leaf itself.
    for (long steps = long(n) - p - 1; steps > 0 && cell->parent; --steps) cell = cell->parent;
    return cell;
}

// Reads the last digit in front of the leaf mark: "21L" gives 1 and "2" gives 2. The root has no
// digit, whether its code is "" or "L".
int AdapLeafQuad::codeDigit() const {
    if (!code) return -1;
    size_t len = std::strlen(code);
    if (len > 0 && code[len - 1] == 'L') --len;
    if (len == 0) return -1;
    const int d = digitValue(code[len - 1]);
    return d >= 0 && d < 4 ? d : -1;
}

// Climbs until the cell has a sibling in the direction, noting the digits passed, then descends on
// the other side with the digits mirrored. Going east from "01", digit 1 has no sibling there, "0"
// has sibling "1", and the mirrored digit 0 leads to "10".
AdapLeafQuad* AdapLeafQuad::straightNeighbour(int direction) {
    int passed[64];
    int count = 0;
    AdapLeafQuad* cell = this;
    AdapLeafQuad* found = nullptr;
    while (cell->parent) {
        const int d = cell->codeDigit();
        if (d < 0 || !cell->parent->children) return nullptr;
        const int s = sameParent[d][direction];
        if (s >= 0) {
            found = cell->parent->children[s];
            break;
        }
        // Keeps the climb within the passed array; a deeper path gives no neighbour.
        if (count == 64) return nullptr;
        passed[count++] = d;
        cell = cell->parent;
    }
    if (!found) return nullptr;
    // Goes down at most as many levels as were climbed, so the result is never deeper than this
    // cell. If the other side is a leaf earlier, that larger leaf is the answer; an equally deep
    // result may itself have children.
    while (count > 0 && found->children) {
        const int r = reflected[passed[--count]][direction];
        if (r < 0 || !found->children[r]) break;
        found = found->children[r];
    }
    return found;
}

AdapLeafQuad* AdapLeafQuad::neighbour(int direction) {
    if (kind != 4 || direction < 0 || direction > 7) return nullptr;
    if (direction % 2 == 0) return straightNeighbour(direction);
    // Diagonals as two steps: vertical first, then horizontal.
    const int first = direction == SouthEast || direction == SouthWest ? South : North;
    const int second = direction == SouthEast || direction == NorthEast ? East : West;
    AdapLeafQuad* n = straightNeighbour(first);
    // The horizontal step starts from a vertical neighbour of this cell's own depth. If the first
    // step left the tree or met a larger cell, its result is final.
    if (!n || n->depth < depth) return n;
    return n->straightNeighbour(second);
}

// Gives every leaf vertices of its own rather than sharing them between neighbours, so each corner
// can be coloured per cell: green for a corner inside the domain, magenta otherwise.
DelaunayMesh2D* AdapLeafQuad::toMesh2D() {
    DelaunayMesh2D* mesh = new (std::nothrow) DelaunayMesh2D();
    GrVertexArray* va = new (std::nothrow) GrVertexArray(0, GRV_COLOR, 2);
    if (!mesh || !va) {
        KexError(7, "AdapLeafQuad::toMesh2D", "Out of memory");
        delete mesh;
        delete va;
        return nullptr;
    }
    mesh->setVertexArray(va);
    PointerArray elements;
    // Depth-first over the leaves, children in order.
    PointerArray stack;
    stack.append(this);
    while (stack.count > 0) {
        AdapLeafQuad* cell = static_cast<AdapLeafQuad*>(stack.items[--stack.count]);
        if (cell->children) {
            // Pushed in reverse, so that child 0 is popped first and the leaves come out in child
            // order.
            for (int i = 3; i >= 0; --i)
                if (cell->children[i]) stack.append(cell->children[i]);
            continue;
        }
        const int n = cell->cornerCount();
        if (n == 0) continue;
        const int base = va->getNumVertices();
        for (int i = 0; i < n; ++i) {
            const AdapLeafCorner* c = cell->corners[i];
            // A corner that is not linked takes its position from the shape and is coloured as
            // outside.
            const P2D p = c ? c->position : cell->cornerPosition(i);
            const bool inside = c && c->inside;
            const RGBAColor colour = inside ? RGBAColor(0.0f, 1.0f, 0.0f) : RGBAColor(1.0f, 0.0f, 1.0f);
            va->addVertex(P3D(p.x, p.y, 0.0), V3D(0.0, 0.0, 0.0), P2D(0.0, 0.0), colour, 0.0f, 0.0f, 0);
        }
        MeshEl* e = n == 4 ? mesh->newMeshEl4(base, base + 1, base + 2, base + 3)
                           : mesh->newMeshEl3(base, base + 1, base + 2);
        if (e) elements.append(e);
    }
    mesh->appendElements(elements);
    return mesh;
}

// Takes its points from values, not from the shared corner records, so values must be filled
// before the call.
Mesh3D* AdapLeafQuad::toMesh3D() {
    Mesh3D* mesh = new (std::nothrow) Mesh3D();
    GrVertexArray* va = new (std::nothrow) GrVertexArray(0, 0, 3);
    if (!mesh || !va) {
        KexError(7, "AdapLeafQuad::toMesh3D", "Out of memory");
        delete mesh;
        delete va;
        return nullptr;
    }
    mesh->setVertexArray(va);
    PointerArray elements;
    PointerArray stack;
    stack.append(this);
    while (stack.count > 0) {
        AdapLeafQuad* cell = static_cast<AdapLeafQuad*>(stack.items[--stack.count]);
        if (cell->children) {
            for (int i = 3; i >= 0; --i)
                if (cell->children[i]) stack.append(cell->children[i]);
            continue;
        }
        const int base = va->getNumVertices();
        MeshEl* e = nullptr;
        if (cell->kind == 4) {
            // Swapping the last two turns points stored row by row into a ring around the cell;
            // taken in plain order such points would give a quadrangle that crosses itself.
            for (int i : {0, 1, 3, 2}) va->AddVert(cell->values[i].getP3D());
            e = mesh->newMeshEl4(base, base + 1, base + 2, base + 3);
        } else if (cell->kind == 3) {
            for (int i = 0; i < 3; ++i) va->AddVert(cell->values[i].getP3D());
            e = mesh->newMeshEl3(base, base + 1, base + 2);
        }
        if (e) elements.append(e);
    }
    mesh->appendElements(elements);
    return mesh;
}
