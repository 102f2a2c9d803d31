#pragma once
// Search structure whose cells are the distinct x values (columns) and the
// distinct y values (rows) of the vertices (1e-6 apart). A window's bounds are
// the extent of its first and last column and row; growing a window
// steps to the next column or row that still holds nodes.

#include <vector>

#include "geometry/triangulation/TriangulateStructure2D.h"

class TriangulateMatrix2D : public TriangulateStructure2D {
public:
    TriangulateMatrix2D();
    explicit TriangulateMatrix2D(const GrVertexArray& vertices);
    TriangulateMatrix2D(const GrVertexArray& vertices, const PointerArray& elements);
    TriangulateMatrix2D(const Mesh2D& mesh, int type);
    ~TriangulateMatrix2D() override;

    int minColumn() const override { return 0; }
    int minRow() const override { return 0; }
    int columnEnd() const override { return columns.count; }
    int rowEnd() const override { return rows.count; }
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
    bool checkConstrained(const TriangulateNode* a, const TriangulateNode* b, int& onConstraint) override;
    bool isVisible(const TriangulateNode* a, const TriangulateNode* b) override;
    TriangulateNode* duplicateNode(const TriangulateNode* n) override;
    void split(TriangulateStructure2D*& first, TriangulateStructure2D*& second, int axis) override;
    int splitThreshold() const override { return 10; }

    PointerArray columns;  // PointerArray* of nodes per distinct x, increasing; null once emptied
    PointerArray rows;     // the same per distinct y
    std::vector<double> columnX;  // first (smallest) value of each column
    std::vector<double> rowY;
    std::vector<double> columnXTop;  // largest value of each column
    std::vector<double> rowYTop;

protected:
    // Sub-structure over columns [c0, c1) and rows [r0, r1) of the parent;
    // renumber() completes it once every sub-structure has been cut out.
    TriangulateMatrix2D(const TriangulateMatrix2D& parent, int c0, int c1, int r0, int r1);
    void renumber();

private:
    void build();
    void setBounds(TriangulateCandidate& w) const;
    PointerArray* columnList(int c) const { return static_cast<PointerArray*>(columns.get(c)); }
    PointerArray* rowList(int r) const { return static_cast<PointerArray*>(rows.get(r)); }
    // Passes the nodes of column c with a row in [r0, r1] (or of row r with a
    // column in [c0, c1]) to take, which may remove the node it is given.
    template <class Take>
    void forColumn(int c, int r0, int r1, Take take);
    template <class Take>
    void forRow(int r, int c0, int c1, Take take);
    template <class Take>
    void growBy(TriangulateCandidate& w, int left, int right, int down, int up, Take take);
};
