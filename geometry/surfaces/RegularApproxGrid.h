#pragma once
// The approximation structure whose function is given by samples on a
// regular grid over a rectangle of the parameter plane: nx x ny sample
// vertices at origin + (column du, row dv), sample (c, r) being record
// c + r nx. A sample takes part when its extra value is not 0.
//
// It answers the refinement's questions from the samples: the value anywhere
// by bilinear interpolation (getVertex), and the worst point of a triangle by
// scanning the samples the triangle covers on the grid plus the crossings of
// its edges with the grid lines (getMax). A dense sample grid, such as the
// evaluated points of a surface, thus becomes an adaptive triangulation that
// keeps only the samples the tolerance needs.
//
// A grid built from unusable input (fewer than 2 samples per axis, a cell
// size that is not positive and finite, too few sample records) is reported
// and left without samples; refining it stops with a report.

#include "geometry/surfaces/ApproxStruct.h"
#include "geometry/surfaces/ApproxTriangle.h"

class RegularApproxGrid : public ApproxStruct {
public:
    KEX_GEO_TYPE(RegularApproxGrid)

    // Uses the samples and the domain without owning them.
    RegularApproxGrid(int nx, int ny, double du, double dv, const P2D& origin, GrVertexArray* samples,
                      Domain2D* domain);
    // Owns a copy of the samples (every one active) and a rectangle domain
    // over the grid.
    RegularApproxGrid(int nx, int ny, double du, double dv, const P2D& origin, const GrVertexArray* samples);
    // The vertices carry their grid cell in their texture coordinates (s, t)
    // and are stored at record nx t + s; du = dv = 1, origin (0, 0). Owns the
    // new sample array and the domain.
    RegularApproxGrid(int nx, int ny, const GrVertexArray* vertices, Domain2D* domain);
    ~RegularApproxGrid() override;

    PointerArray* getTriangles() override;
    double getMax(MeshEl* triangle, P2D& position, GrVertex& value, int vertices[3]) override;
    double getError(const P2D& point, const GrVertex& value) override;
    void initialize() override;
    void initializeAdapMesh() override;
    GrVertex getVertex(double u, double v) override;
    using ApproxStruct::getVertex;

    GrVertexArray* getSamples() const { return samples; }
    const BBox2D& getGridBox() const { return gridBox; }
    int columns() const { return lastColumn + 1; }
    int rows() const { return lastRow + 1; }

    int edgeScan = 1;
    int switchCount = -1;
    int switchMode = 0;
    int lastColumn = 0;
    int lastRow = 0;
    int initialColumns = 2;
    int initialRows = 2;
    P2D origin;
    double du = 1.0;
    double dv = 1.0;
    GrVertexArray* samples = nullptr;
    P2D cellOrigin;
    BBox2D gridBox;
    int ownsSamplesAndDomain = 0;
    double bestError = 0.0;
    double bestCount = 1000.0;
    double secondError = 0.0;
    double secondCount = 1000.0;
    P2D bestPosition;
    GrVertex bestValue;
    P2D secondPosition;
    GrVertex secondValue;
    MeshEl* currentElement = nullptr;
    int found = 0;
    int cornerCells[6] = {0, 0, 0, 0, 0, 0};
    int scanBox[4] = {0, 0, 0, 0};  // first and last column, first and last row

private:
    // Checks the grid's size and cell size; false (reported) when unusable.
    bool checkGrid(int nx, int ny, double du, double dv, int records, const char* where);
    void applyErrorSwitch();
    GrVertex sample(int c, int r) const;
    bool sampleActive(int c, int r) const;
    P2D samplePosition(int c, int r) const { return P2D(origin.x + c * du, origin.y + r * dv); }
    // Error of the value at p against the current triangles; counts it as a
    // candidate.
    void evaluate(const P2D& p, const GrVertex& w);
    void scanEdges(MeshEl* triangle);
    void scanEdge(const P2D& from, const P2D& to);
};
