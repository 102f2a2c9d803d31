#include "geometry/curves/ParamCurve2D.h"
#include "geometry/curves/PolygonalLine2D.h"
#include "geometry/curves/VertexCurve2D.h"

#include <istream>

namespace {

// Reads a curve of kind T from is; on failure deletes it and puts the stream
// back to where it was.
template <typename T>
ParamCurve2D* tryRead(std::istream& is, std::istream::pos_type start) {
    T* curve = new T();
    if (curve->read(is)) return curve;
    delete curve;
    is.clear();
    is.seekg(start);
    return nullptr;
}

}  // namespace

ParamCurve2D* ParamCurve2D::readCurve(std::istream& is) {
    const std::istream::pos_type start = is.tellg();
    if (start == std::istream::pos_type(-1)) return nullptr;
    if (ParamCurve2D* c = tryRead<Circle2D>(is, start)) return c;
    if (ParamCurve2D* c = tryRead<BSplineCurve2D>(is, start)) return c;
    if (ParamCurve2D* c = tryRead<ParamLine2D>(is, start)) return c;
    if (ParamCurve2D* c = tryRead<PolygonalLine2D>(is, start)) return c;
    return nullptr;
}
