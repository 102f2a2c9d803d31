#pragma once
// Search structure without acceleration: one cell, the whole box, and a
// plain list of the nodes the searches see. Windows never grow; collecting
// scans the list for the nodes inside the window's bounds.

#include "geometry/triangulation/TriangulateStructure2D.h"

class TriangulateNone2D : public TriangulateStructure2D {
public:
    TriangulateNone2D();
    explicit TriangulateNone2D(const GrVertexArray& vertices);
    TriangulateNone2D(const GrVertexArray& vertices, const PointerArray& elements);
    TriangulateNone2D(const Mesh2D& mesh, int type);
    ~TriangulateNone2D() override;

    int estimateSize(int axis) const override;
    int chooseSplit(short& axis, short& nextAxis, double& splitValue) const override;
    void windowOf(TriangulateCandidate& w, const TriangulateNode* a, const TriangulateNode* b) const override;
    void cellWindow(TriangulateCandidate& w, int c0, int c1, int r0, int r1) const override;
    int wallWindows(TriangulateCandidate& first, TriangulateCandidate& second, int axis) const override;
    void collectNodes(PtrQueue& queue, const TriangulateCandidate& w, TriangulateNode* except) override;
    void collectCandidates(PtrQueue& queue, const Line2D& line, const TriangulateCandidate& w,
                           TriangulateNode* a, TriangulateNode* b) override;
    void growWindow(PtrQueue& queue, TriangulateCandidate& w, int left, int right, int down, int up) override;
    void growCandidates(PtrQueue& queue, TriangulateCandidate& w, const Line2D& line, TriangulateNode* a,
                        TriangulateNode* b, int left, int right, int down, int up) override;
    void removeNode(TriangulateNode* n) override;
    TriangulateNode* duplicateNode(const TriangulateNode* n) override;
    void split(TriangulateStructure2D*& first, TriangulateStructure2D*& second, int axis) override;
    int splitThreshold() const override { return 10; }

    PointerArray active;  // TriangulateNode* seen by the searches

protected:
    // Sub-structure over the part of the parent's box inside `half`.
    TriangulateNone2D(const TriangulateNone2D& parent, const BBox2D& half);

private:
    void fillActive();
    template <class Take>
    void scan(const TriangulateCandidate& w, Take take);
};
