/*
 * Keeps two growing lists of class names and turns a name into a small index that type values
 * store and compare. The first request for a list creates it and files the kit's names in table
 * order; constructing a type value then looks its name up or appends it. Asking a type value for
 * its name goes back to the same list with the stored index.
 */
#include "geometry/core/ClassRegistry.h"

#include "geometry/core/KexError.h"

#include <algorithm>
#include <new>

// Position decides the index, because the names are distinct and filed in this order: ParamCurve
// gets 0 and GeoObjectWithBorder 3. Reordering or inserting entries shifts the indices behind
// them.
const char* const kGeoClassNames[26] = {
    "ParamCurve",         "ParamLine",         "CurveWithBorder",   "GeoObjectWithBorder",
    "GeoObject",          "SurfaceWithBorder", "ParamSurface",      "SphereSurface",
    "RotSurface",         "ApproxStruct",      "RegularApproxGrid", "AdapLeafQuad",
    "ParamLine2D",        "ParamCurve2D",      "PolygonalLine2D",   "CurveWithBorder2D",
    "Circle2D",           "VertexCurve2D",     "VertexCurveWithKnots2D", "BSplineCurve2D",
    "CurveOnSurface",     "VertexCurve",       "VertexCurveWithKnots", "BezierCurve",
    "CompositeCurve",     "BezierSpline",
};

const char* const kMeshClassNames[26] = {
    "RectangleDomain2D", "Domain2D",        "PolygonalDomain2D", "Mesh2D",
    "Polygon2D",         "PolyLine2D",      "Mesh3D",            "ProjTexMesh",
    "MeshEl3",           "DelaunayMesh2D",  "Mesh",              "Mesh1D",
    "Polygon1D",         "Polygon3D",       "PolyLine3D",        "MeshEl4",
    "PolygonalMesh",     "TriangleMesh2D",  "ConstrDelMesh2D",   "RectangleMesh2D",
    "MeshEl",            "MeshElN",         "Mesh4D",            "Polygon4D",
    "PolyLine4D",        "RectangleMesh3D",
};

// --------------------------------------------------------------- ClassNameList

ClassNameList::ClassNameList() : ClassNameList(100) {}

// With a capacity of 0 or less, or after a failed allocation, the list starts without an array and
// indexOf makes one of 100 slots on the first new name.
ClassNameList::ClassNameList(int initialCapacity)
{
    if (initialCapacity > 0) {
        names = new (std::nothrow) C_Str*[initialCapacity]();
        if (names)
            capacity = initialCapacity;
    }
}

ClassNameList::~ClassNameList()
{
    clear();
    delete[] names;
}

int ClassNameList::indexOf(const C_Str& name)
{
    // Slots emptied by clear are null and are skipped, so a cleared name is never matched again.
    for (int i = count - 1; i >= 0; --i)
        if (names[i] && *names[i] == name)
            return i;
    if (count >= capacity) {
        int grown = capacity > 0 ? capacity * 2 : 100;
        C_Str** fresh = new (std::nothrow) C_Str*[grown]();
        if (!fresh) {
            KexError(7, "ClassNameList::indexOf(const C_Str& name)", "Out of memory");
            return -1;
        }
        // Only the pointers move, so the name objects survive growth and each keeps its index; a
        // full list of 100 goes to 200 slots.
        std::copy(names, names + count, fresh);
        delete[] names;
        names = fresh;
        capacity = grown;
    }
    names[count] = new (std::nothrow) C_Str(name);
    if (!names[count]) {
        KexError(7, "ClassNameList::indexOf(const C_Str& name)", "Out of memory");
        return -1;
    }
    // The count rises only after the name is stored, so a failed allocation uses up no index.
    return count++;
}

C_Str ClassNameList::at(int index) const
{
    if (index < 0 || index >= count || !names[index])
        return C_Str();
    return *names[index];
}

// Keeping the count stops an index already held by a type value from passing to another class. If
// the 26 kit names are cleared and ParamCurve is registered again, it gets 26, not 0.
void ClassNameList::clear()
{
    for (int i = 0; i < count; ++i) {
        delete names[i];
        names[i] = nullptr;
    }
}

// ------------------------------------------------------------------ registries

namespace {

// Made on first use and never destroyed: type values may be asked for their
// names up to the end of the process.
ClassNameList* makeRegistry(const char* const (&kitNames)[26])
{
    ClassNameList* list = new ClassNameList(100);
    for (const char* name : kitNames)
        list->indexOf(C_Str(name));
    return list;
}

}  // namespace

ClassNameList& GeoTypeInfo::registry()
{
    // The language runs this initialiser once, even when several threads arrive together, and
    // later calls reuse the pointer.
    static ClassNameList* const list = makeRegistry(kGeoClassNames);
    return *list;
}

ClassNameList& MeshTypeInfo::registry()
{
    static ClassNameList* const list = makeRegistry(kMeshClassNames);
    return *list;
}

GeoTypeInfo::GeoTypeInfo(const char* className) : index_(registry().indexOf(C_Str(className))) {}

GeoTypeInfo::GeoTypeInfo(const C_Str& className) : index_(registry().indexOf(className)) {}

// An index of -1, left when registration ran out of memory, gives the empty string through at.
C_Str GeoTypeInfo::name() const
{
    return registry().at(index_);
}

MeshTypeInfo::MeshTypeInfo(const char* className) : index_(registry().indexOf(C_Str(className))) {}

MeshTypeInfo::MeshTypeInfo(const C_Str& className) : index_(registry().indexOf(className)) {}

C_Str MeshTypeInfo::name() const
{
    return registry().at(index_);
}

// ------------------------------------------------------------------ the roots

GeoObject::~GeoObject() = default;

GeoObjectWithBorder::~GeoObjectWithBorder() = default;

// A derived class that does not override this reports itself as GeoObjectWithBorder.
GeoTypeInfo GeoObjectWithBorder::typeInfo() const
{
    return classTypeInfo();
}
