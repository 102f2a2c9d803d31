/*
 * Matches the edges of mesh elements by position and derives neighbour links, border loops or a
 * consistent orientation from the matches. The constructors make the nodes and sort them into
 * buckets; after that, edges are compared by bucket index alone, so coincident vertices with
 * different numbers count as one. Linking and orienting both take nodes out of the buckets as they
 * finish with them and use firstNode to find what is left, so a table serves one such pass.
 * Removed nodes stay allocated in the node list until the destructor runs.
 */
#include "geometry/meshes/SparseNeighbours.h"

#include "geometry/core/KexError.h"
#include "geometry/meshes/PolygonalMesh.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

SparseVector::SparseVector()
{
    buckets.growStep = 20;
    nodes.growStep = 20;
}

// A null mesh counts as dimension 0 and is refused too. The constructors then return before making
// nodes, which leaves an empty table that can still be iterated and destroyed.
bool SparseVector::acceptDimension(PolygonalMesh* mesh)
{
    dimension = mesh ? mesh->dimension : 0;
    if (dimension < 2 || dimension > 4) {
        KexError(4, "SparseVector::SparseVector", "dimension not implemented");
        return false;
    }
    return true;
}

SparseVector::SparseVector(PolygonalMesh* mesh, const PointerArray& elements, void* extra) : SparseVector()
{
    if (!acceptDimension(mesh))
        return;
    for (int i = 0; i < elements.count; ++i) {
        MeshEl* e = static_cast<MeshEl*>(elements.items[i]);
        if (!e || e->deleted)
            continue;
        const int c = e->vertexCount();
        const bool border = e->isBorder != 0;
        const int first = nodes.count;
        const int n = std::max(c, 1);
        for (int j = 0; j < n; ++j) {
            EdgeNode* node = new (std::nothrow) EdgeNode(e->getVertex(j));
            if (node) {
                if (border) {
                    // The ring of a border element runs backwards, so node j stands for the edge
                    // from vertex j to vertex j - 1. With three vertices, node 0 leads to node 2
                    // and takes the reference across edge 2.
                    const EdgeRef r = e->getNeighbour((j + c - 1) % std::max(c, 1));
                    node->ref = new (std::nothrow) EdgeRef(r);
                } else {
                    node->ref = new (std::nothrow) EdgeRef(j, e, e->getNeighbour(j).flag);
                }
            }
            // A node that was not appended is still owned here, and deleting it frees its
            // reference as well.
            if (!node || !node->ref || !nodes.append(node)) {
                delete node;
                KexError(7, "SparseVector::SparseVector", "Out of memory");
                // keep the rings whole: drop this element's nodes again
                while (nodes.count > first)
                    delete static_cast<EdgeNode*>(nodes.items[--nodes.count]);
                break;
            }
        }
        // An element whose nodes were dropped is skipped, and the loop goes on with the next one.
        if (nodes.count - first != n)
            continue;
        for (int j = 0; j < n; ++j) {
            EdgeNode* node = static_cast<EdgeNode*>(nodes.items[first + j]);
            EdgeNode* after = static_cast<EdgeNode*>(nodes.items[first + (j + 1) % n]);
            EdgeNode* before = static_cast<EdgeNode*>(nodes.items[first + (j + n - 1) % n]);
            node->next = border ? before : after;
            node->prev = border ? after : before;
        }
    }
    nodes.shrink();
    sortIntoBuckets(mesh, extra);
}

// These nodes have no next or prev, so the neighbour searches return null for them; the table just
// groups coincident vertices.
SparseVector::SparseVector(PolygonalMesh* mesh, void* extra) : SparseVector()
{
    if (!acceptDimension(mesh))
        return;
    const int n = mesh->vertexCount();
    for (int i = 0; i < n; ++i) {
        EdgeNode* node = new (std::nothrow) EdgeNode(i);
        if (!node || !nodes.append(node)) {
            delete node;
            KexError(7, "SparseVector::SparseVector", "Out of memory");
            break;
        }
    }
    sortIntoBuckets(mesh, extra);
}

SparseVector::~SparseVector()
{
    for (int i = 0; i < nodes.count; ++i)
        delete static_cast<EdgeNode*>(nodes.items[i]);
    for (int i = 0; i < buckets.count; ++i)
        delete static_cast<PointerArray*>(buckets.items[i]);
}

void SparseVector::sortIntoBuckets(PolygonalMesh* mesh, void* extra)
{
    count = nodes.count;
    std::vector<std::pair<double, EdgeNode*>> work;
    work.reserve(static_cast<size_t>(nodes.count));
    for (int i = 0; i < nodes.count; ++i) {
        EdgeNode* node = static_cast<EdgeNode*>(nodes.items[i]);
        work.emplace_back(mesh->curveValue(node->vertex), node);
    }
    // Sorting by key puts candidates for coincidence next to each other, and the stable sort keeps
    // nodes with equal keys in the order they were made.
    std::stable_sort(work.begin(), work.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::uint8_t> taken(work.size(), 0);
    size_t head = 0;
    while (head < work.size()) {
        if (taken[head]) {
            ++head;
            continue;
        }
        PointerArray* bucket = new (std::nothrow) PointerArray();
        if (!bucket || !buckets.append(bucket)) {
            delete bucket;
            KexError(7, "SparseVector::SparseVector", "Out of memory");
            count = 0;
            return;
        }
        bucket->growStep = 100;
        const int index = buckets.count - 1;
        EdgeNode* s = work[head].second;
        const double key = work[head].first;
        taken[head] = 1;
        s->bucket = index;
        bucket->append(s);
        // Candidates are compared with the bucket's first node, not with the last one added, so
        // small differences cannot add up: keys 0, 0.8e-6 and 1.6e-6 never share one bucket. A
        // node within the key range that curvesEqual rejects stays untaken and later opens or
        // joins another bucket.
        for (size_t p = head + 1; p < work.size(); ++p) {
            if (taken[p])
                continue;
            // The keys ascend, so no later node can be close enough either. Written as a negation,
            // the test also stops at a NaN difference.
            if (!(std::fabs(key - work[p].first) < 1e-6))
                break;
            if (mesh->curvesEqual(s->vertex, work[p].second->vertex, extra)) {
                taken[p] = 1;
                work[p].second->bucket = index;
                bucket->append(work[p].second);
            }
        }
        ++head;
    }
}

// ---------------------------------------------------------------- iteration

EdgeNode* SparseVector::firstNode()
{
    cursorBucket = 0;
    cursorPos = -1;
    return nextNode();
}

EdgeNode* SparseVector::nextNode()
{
    cursorPos = std::max(cursorPos + 1, 0);
    while (cursorBucket < buckets.count) {
        PointerArray* b = bucketAt(cursorBucket);
        if (b && cursorPos < b->count)
            return static_cast<EdgeNode*>(b->items[cursorPos]);
        ++cursorBucket;
        cursorPos = 0;
    }
    // Rewinds at the end, so a further nextNode call starts again from the first bucket.
    cursorBucket = 0;
    cursorPos = -1;
    return nullptr;
}

// Emptied buckets stay in the array, because the nodes store bucket indices that must remain
// valid. A node that was already removed is not found and changes nothing.
void SparseVector::removeNode(EdgeNode* node)
{
    if (!node)
        return;
    PointerArray* b = bucketAt(node->bucket);
    if (!b)
        return;
    const int pos = b->indexOf(node);
    if (pos < 0)
        return;
    b->removeAt(pos);
    --count;
    // Lets a loop remove the node it stands on: taking out position 0 moves the cursor to -1, and
    // nextNode looks at position 0 again.
    if (node->bucket == cursorBucket && cursorPos >= pos)
        --cursorPos;
}

// ---------------------------------------------------------------- neighbours

EdgeNode* SparseVector::getNeighbour(EdgeNode* p)
{
    if (!p || !p->next)
        return nullptr;
    PointerArray* end = bucketAt(p->next->bucket);
    if (!end)
        return nullptr;
    EdgeNode* found = nullptr;
    for (int i = 0; i < end->count; ++i) {
        EdgeNode* s = static_cast<EdgeNode*>(end->items[i]);
        if (s == p || !s->next || s->next->bucket != p->bucket)
            continue;
        if (!found)
            found = s;
        else
            KexError(4, "SparseVector::getNeighbour()", "more than 2 edges fitting together");
    }
    return found;
}

EdgeNode* SparseVector::getNeighbour2(EdgeNode* p)
{
    if (!p || !p->next)
        return nullptr;
    PointerArray* end = bucketAt(p->next->bucket);
    if (!end)
        return nullptr;
    EdgeNode* found = nullptr;
    for (int i = 0; i < end->count; ++i) {
        // An edge running the same way as p is found from its end: s starts where p ends, so the
        // node before s is the candidate. p's own successor is in this bucket too, hence the test
        // against p.
        EdgeNode* s = static_cast<EdgeNode*>(end->items[i]);
        EdgeNode* before = s->prev;
        if (!before || before == p || before->bucket != p->bucket)
            continue;
        if (!found)
            found = before;
        else
            KexError(4, "SparseVector::getNeighbour2()", "more than 2 edges fitting together");
    }
    return found;
}

void SparseVector::join(EdgeNode* p, EdgeNode* q)
{
    // Must come before the references are deleted below, as both are read here.
    if (p->ref && q->ref && q->ref->elem)
        q->ref->elem->linkNeighbour(q->ref->edge, *p->ref);
    // All four ring neighbours are read before any pointer changes. Joining edge 1-2 of triangle
    // 0,1,2 with edge 2-1 of triangle 2,1,3 leaves the ring 0,1,3,2. If q directly precedes p, the
    // first splice touches just these two and the second closes the ring around them.
    EdgeNode* pp = p->prev;
    EdgeNode* pn = p->next;
    EdgeNode* qp = q->prev;
    EdgeNode* qn = q->next;
    if (pp && qn) {
        pp->next = qn;
        qn->prev = pp;
    }
    if (qp && pn) {
        qp->next = pn;
        pn->prev = qp;
    }
    p->next = p->prev = q->next = q->prev = nullptr;
    delete p->ref;
    delete q->ref;
    p->ref = q->ref = nullptr;
    removeNode(p);
    removeNode(q);
}

int SparseVector::linkNeighbours(PolygonalMesh* mesh, PtrQueue& queue)
{
    queue.clear();
    for (EdgeNode* p = firstNode(); p; p = nextNode()) {
        EdgeNode* q = getNeighbour(p);
        if (q && (!mesh || mesh->curveIndicesValid(p->vertex, q->vertex) > 0))
            join(p, q);
    }
    // Each successful call empties the whole ring of its start node, so this ends when the buckets
    // are empty. On a broken ring the loops found earlier remain in the queue.
    for (EdgeNode* node = firstNode(); node; node = firstNode())
        if (!establishNeighbourInfos(queue, node))
            return 0;
    return 1;
}

// Walks the ring with a stack and cuts off a loop whenever a position is met again. For nodes a to
// e in buckets 5, 6, 7, 6, 8, reaching d finds b at level 1 and queues b, c; returning to a queues
// a, d, e.
int SparseVector::establishNeighbourInfos(PtrQueue& queue, EdgeNode* start)
{
    std::vector<EdgeNode*> walk;
    bool broken = start == nullptr;
    for (EdgeNode* x = start; !broken;) {
        walk.push_back(x);
        x->level = -1;
        EdgeNode* next = x->next;
        // A ring cannot have more nodes than the buckets still hold, so the size test ends a walk
        // that never comes back to start.
        if (!next || next->prev != x || static_cast<int>(walk.size()) > count) {
            broken = true;
            break;
        }
        x = next;
        if (x == start)
            break;
    }
    if (broken) {
        KexError(4, "SparseVector::establishNeighbourInfos", "Can't determine border correctly");
        return 0;
    }
    // Visiting start a second time closes the outermost loop, which would otherwise stay on the
    // stack.
    walk.push_back(start);

    std::vector<EdgeNode*> stack, second;
    for (EdgeNode* x : walk) {
        PointerArray* b = bucketAt(x->bucket);
        int level = -1;
        for (int i = 0; b && i < b->count && level < 0; ++i)
            level = static_cast<EdgeNode*>(b->items[i])->level;
        if (level >= 0 && level <= static_cast<int>(stack.size())) {
            queue.append(nullptr);
            while (static_cast<int>(stack.size()) > level) {
                // Popping reverses the nodes; the second stack turns them round again, so the
                // references are queued in ring order.
                second.push_back(stack.back());
                stack.pop_back();
            }
            while (!second.empty()) {
                EdgeNode* node = second.back();
                second.pop_back();
                queue.append(node->ref);
                node->ref = nullptr;  // the queue's user owns it now
                node->level = -1;
                removeNode(node);
            }
        }
        x->level = static_cast<int>(stack.size());
        stack.push_back(x);
    }
    // The repeated start node is still on the stack with a level, which is reset here.
    for (EdgeNode* x : stack)
        x->level = -1;
    return 1;
}

// Spreads orientation breadth first from a seed element that gets 2. A neighbour across an
// opposite edge copies the value; one whose edge runs the same way gets the other, so 2 becomes 1
// and 1 becomes 2.
int SparseVector::propagateOrientation()
{
    int groups = 0;
    std::vector<EdgeNode*> queue, group;
    const size_t limit = static_cast<size_t>(nodes.count) + 1;
    // Marks the ring of y visited (through next or prev) and queues its other nodes.
    auto takeRing = [&](EdgeNode* y, bool forward) {
        y->visited = 1;
        group.push_back(y);
        size_t steps = 0;
        // y itself is not queued, since the edge through which its element was reached is already
        // matched. The step limit ends the walk if a chain never returns to y.
        for (EdgeNode* z = forward ? y->next : y->prev; z && z != y && steps < limit;
             z = forward ? z->next : z->prev, ++steps) {
            if (z->visited)
                continue;
            z->visited = 1;
            group.push_back(z);
            queue.push_back(z);
        }
    };
    auto elementOf = [](EdgeNode* n) { return n && n->ref ? n->ref->elem : nullptr; };
    for (EdgeNode* x0 = firstNode(); x0; x0 = firstNode()) {
        ++groups;
        queue.clear();
        group.clear();
        queue.push_back(x0);
        takeRing(x0, true);
        if (MeshEl* e = elementOf(x0))
            e->orientation = 2;
        for (size_t i = 0; i < queue.size(); ++i) {
            EdgeNode* x = queue[i];
            MeshEl* ex = elementOf(x);
            const int o = ex ? ex->orientation : 0;
            if (EdgeNode* y = getNeighbour(x)) {
                if (!y->visited) {
                    takeRing(y, true);
                    if (MeshEl* e = elementOf(y))
                        e->orientation = o;
                }
            } else if (EdgeNode* y2 = getNeighbour2(x)) {
                if (!y2->visited) {
                    takeRing(y2, false);
                    if (MeshEl* e = elementOf(y2))
                        e->orientation = o == 2 ? 1 : 2;
                }
            }
        }
        // Nodes leave the buckets only after the group is complete, because the neighbour searches
        // need them there. The next firstNode call then yields the seed of another group.
        for (EdgeNode* n : group)
            removeNode(n);
    }
    return groups;
}
