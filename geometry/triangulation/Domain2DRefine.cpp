// The refined net of a 2D domain.

#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/Domain2D.h"

ConstrDelMesh2D* Domain2D::getRefinedNet(double tolerance, double bound)
{
    ConstrDelMesh2D* net = getNet(tolerance);
    if (!net)
        return nullptr;
    net->refine(bound);
    net->buildSearchGrid(net->getBoundingBox(), 1);
    return net;
}
