#pragma once
// Helpers shared by the mesh classes: the one-element polygon layout of the
// polygon and polyline classes, the size of what is left of an input stream, and a file
// that is written beside its target and renamed over it only when complete.

#include <cstdio>
#include <iosfwd>
#include <string>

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

// A file written under a temporary name (unpredictable, in the target's
// folder) and renamed over the target by commit(). Destroying it without a
// successful commit removes the temporary file, so the target is either the
// old file or the complete new one.
class AtomicFile {
public:
    explicit AtomicFile(const char* path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The open stream, null when the temporary file could not be created.
    FILE* file() const { return file_; }
    // Flushes, syncs, closes and renames; false (temporary removed) when any
    // step or an earlier write failed.
    bool commit();

private:
    void discard();
    std::string target_;
    std::string temp_;
    FILE* file_ = nullptr;
};
