// The parts of the leaf quads that evaluate a surface or ask a domain.

#include "geometry/core/KexError.h"
#include "geometry/surfaces/AdapLeafQuad.h"
#include "geometry/surfaces/ParamSurface.h"
#include "geometry/triangulation/Domain2D.h"

#include <new>

// Links depth first, so a later leaf finds the records of earlier ones through the root and the
// surface is not evaluated again there. Each cell that takes a record adds one reference, which
// its destructor gives back.
void AdapLeafQuad::linkCorners(ParamSurface* surface, AdapLeafQuad* root) {
    if (!surface || !root) return;
    if (children) {
        for (int i = 0; i < 4; ++i)
            if (children[i]) children[i]->linkCorners(surface, root);
        // The outer corners of the children are this cell's corners.
        static const int boxChild[4] = {0, 1, 3, 2};
        // Corner 2 of a box lies in child 3 and corner 3 in child 2, hence the swapped table;
        // corner i of a triangle lies in child i.
        for (int i = 0; i < cornerCount(); ++i) {
            if (corners[i]) continue;  // linked by an earlier call
            AdapLeafQuad* child = children[kind == 4 ? boxChild[i] : i];
            AdapLeafCorner* c = child ? child->corners[i] : nullptr;
            if (c) {
                ++c->refCount;
                corners[i] = c;
            }
        }
        return;
    }
    Domain2D* domain = surface->getDomain();
    for (int i = 0; i < cornerCount(); ++i) {
        if (corners[i]) continue;
        const P2D p = cornerPosition(i);
        if (AdapLeafCorner* shared = root->findCorner(p)) {
            ++shared->refCount;
            corners[i] = shared;
            continue;
        }
        AdapLeafCorner* c = new (std::nothrow) AdapLeafCorner();
        if (!c) {
            KexError(7, "AdapLeafQuad::linkCorners", "Out of memory");
            return;
        }
        c->value = GrVertex(surface->getPoint(p));
        c->position = p;
        c->inside = domain && domain->contains(p) ? 1 : 0;
        corners[i] = c;
    }
}

void AdapLeafQuad::prepare(ParamSurface* surface) {
    // Without a surface the cells still get their codes, which is enough for neighbour().
    if (surface) linkCorners(surface, this);
    assignCodes("");
}

// Repeats the inside test on linked corners without evaluating the surface again; a null domain
// marks them all as outside.
void AdapLeafQuad::markInside(Domain2D* domain) {
    if (children) {
        for (int i = 0; i < 4; ++i)
            if (children[i]) children[i]->markInside(domain);
        return;
    }
    for (int i = 0; i < cornerCount(); ++i)
        if (corners[i]) corners[i]->inside = domain && domain->contains(corners[i]->position) ? 1 : 0;
}
