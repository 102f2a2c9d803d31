/*
 * Forwards the curves' polygon operations to the mesh classes, so that curve code can work with
 * polygons through forward declarations alone. The functions named new and readPolygon3D hand the
 * caller a fresh object to own. A polygon that is to be shared is first held with holdPolygon,
 * after which its creator gives up its own claim with dropCreation; later releasePolygon calls end
 * the holds.
 */
#include "geometry/curves/CurvePolygons.h"

#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh1D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/Mesh3D.h"
#include "geometry/meshes/Mesh4D.h"

#include <istream>
#include <ostream>

namespace curve_detail {

void holdPolygon(Polygon2D* polygon) { RefCounter_addRef(polygon); }
void holdPolygon(Polygon3D* polygon) { RefCounter_addRef(polygon); }
void holdPolygon(Polygon4D* polygon) { RefCounter_addRef(polygon); }
void releasePolygon(Polygon3D* polygon) { RefCounter_releaseAndDelete(polygon); }
void releasePolygon(Polygon4D* polygon) { RefCounter_releaseAndDelete(polygon); }
void dropCreation(Polygon3D* polygon) { RefCounter_release(polygon); }
void dropCreation(Polygon4D* polygon) { RefCounter_release(polygon); }

int netCount(const Polygon1D& net) { return net.vertexCount(); }

double netValue(const Polygon1D& net, int i) { return net.getVertex(i); }

Polygon1D* newEvenNet(double a, double b, int n) { return new Polygon1D(a, b, n); }

Polygon1D* newNet(const std::vector<double>& values, int attributeMode,
                  const std::vector<double>& attribute) {
    const int n = int(values.size());
    Polygon1D* net = new Polygon1D(n, 1);
    for (int i = 0; i < n; ++i) net->setVertex(i, values[size_t(i)]);
    GrVertexArray* array = net->getVertexArray();
    if (attributeMode && array) {
        // The bit is added to the modes already set, so other vertex attributes stay enabled.
        array->changeMode(array->getMode() | attributeMode);
        // Stops at the shorter of the two lists; surplus vertices get no value from here.
        for (int i = 0; i < n && size_t(i) < attribute.size(); ++i) {
            // Alpha wins if both bits are set. Values are narrowed to float in either case.
            if (attributeMode & 0x10)
                array->setAlpha(i, float(attribute[size_t(i)]));
            else
                array->setIntensity(i, float(attribute[size_t(i)]));
        }
    }
    return net;
}

Polygon2D* newPolygon2DLike(const Polygon1D& net) {
    // The cast selects the constructor taking a PolygonalMesh; the open flag is then copied
    // separately.
    Polygon2D* polygon = new Polygon2D(static_cast<const PolygonalMesh&>(net));
    polygon->setOpen(net.isOpen());
    return polygon;
}

Polygon3D* newPolygon3DLike(const Polygon1D& net) { return new Polygon3D(net); }

void setPoint(Polygon2D* polygon, int i, const P2D& p) { polygon->setVertex(i, p); }

void setPoint(Polygon3D* polygon, int i, const P3D& p) {
    polygon->setVertex(i, p);
    // The normal is reset along with the position, and skipped when the polygon has no vertex
    // array.
    if (GrVertexArray* array = polygon->getVertexArray()) array->setNormal(i, V3D(0.0, 0.0, 0.0));
}

// Null counts as empty, so a loop bounded by this count does not reach polygonGet, which
// dereferences its pointer unchecked.
int polygonCount(const Polygon3D* polygon) { return polygon ? polygon->vertexCount() : 0; }

P3D polygonGet(const Polygon3D* polygon, int i) { return polygon->getVertex(i); }

void polygonSet(Polygon3D* polygon, int i, const P3D& p) { polygon->setVertex(i, p); }

// Zero and negative counts go to the default constructor, so the sized one sees only positive
// values.
Polygon3D* newPolygon3D(int n) { return n > 0 ? new Polygon3D(n, 1) : new Polygon3D(); }

Polygon2D* newPolygon2D(int n) { return n > 0 ? new Polygon2D(n, 1) : new Polygon2D(); }

void polygon2DSet(Polygon2D* polygon, int i, const P2D& p) { polygon->setVertex(i, p); }

void writePolygon3D(std::ostream& os, const Polygon3D& polygon) { polygon.write(os); }

Polygon3D* readPolygon3D(std::istream& is) {
    Polygon3D* polygon = new Polygon3D(is);
    // A polygon without vertices is taken as a failed read and freed here, so the caller has only
    // null to test for.
    if (polygon->vertexCount() <= 0) {
        delete polygon;
        return nullptr;
    }
    return polygon;
}

void deletePolygon3D(Polygon3D* polygon) { delete polygon; }

int polygonCount(const Polygon4D* polygon) { return polygon ? polygon->vertexCount() : 0; }

P4D polygonGet(const Polygon4D* polygon, int i) { return polygon->getVertex(i); }

void polygonSet(Polygon4D* polygon, int i, const P4D& p) { polygon->setVertex(i, p); }

Polygon4D* newPolygon4D(int n) { return n > 0 ? new Polygon4D(n, 1) : new Polygon4D(); }

void appendPolygon4D(Polygon4D* target, const Polygon4D& other) { target->join(other); }

// Deletes at once without consulting the reference count, so it suits only polygons nobody else
// holds; shared ones go through releasePolygon.
void deletePolygon4D(Polygon4D* polygon) { delete polygon; }

}  // namespace curve_detail
