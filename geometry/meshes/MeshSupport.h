#pragma once
// Helpers shared by the mesh classes: the one-element polygon layout of the
// polygon and polyline classes and the size of what is left of an input stream.

#include <iosfwd>

class PolygonalMesh;

// Builds the polygon layout over the vertex indices w[0..n-1]: one n-gon
// element E with vertex k = w[k], one n-gon border element B (isBorder 1)
// with vertex k = w[n-1-k], and E's edge k linked to B's edge
// (2n - 2 - k) mod n with flag 0. E replaces (and deletes) the first entry of
// the element list or becomes it, B likewise in the border list. n >= 1.
void setPolygonPattern(PolygonalMesh& mesh, const int* w, int n);

// The integer part of v, limited to +-2e9 (NaN gives 0), so that EPS
// coordinates of points far outside the picture's box stay numbers.
int clampToInt(double v);

// Bytes between the read position and the end of the stream; -1 when the
// stream cannot tell (not seekable). The position is left unchanged.
long long streamBytesLeft(std::istream& is);
