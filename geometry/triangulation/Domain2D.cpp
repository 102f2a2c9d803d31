/*
 * Models a planar region bounded by loops of parametric curves, where a loop element's vertex
 * numbers are indices into a shared, reference-counted curve list. Each loop made by addLoop() has
 * a border element at the same index that holds the same curves in reverse order. Inside tests do
 * not work on the curves themselves: they use a polygonal approximation with a search grid, or a
 * triangulation, built at the first query and kept. Reading, assigning, merging and normalising
 * drop such derived data, which is then built again on demand. Text input and output handle the
 * curve list only, and merging pairs the edges that loops share and rebuilds the loops from the
 * rest.
 */
#include "geometry/triangulation/Domain2D.h"

#include "geometry/core/InPolygonGrid2D.h"
#include "geometry/core/KexError.h"
#include "geometry/core/KexUtils.h"
#include "geometry/core/Line2D.h"
#include "geometry/core/NumberText.h"
#include "geometry/core/Tr2D.h"
#include "geometry/curves/Domain1D.h"
#include "geometry/curves/ParamCurve2D.h"
#include "geometry/curves/PolygonalLine2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/Mesh1D.h"
#include "geometry/meshes/Mesh2D.h"
#include "geometry/meshes/SparseNeighbours.h"
#include "geometry/triangulation/ConstrDelMesh2D.h"
#include "geometry/triangulation/PolygonalDomain2D.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

// Shared by all domains: 1 tests against the grid, 0 against the triangulation, and with any other
// value contains() returns 0.
int Domain2D::insideTestMode = 1;

namespace {

// Creates an element whose positions all hold -1, meaning no curve set yet. It is not entered in a
// list; the caller does that or deletes it. Null is returned if no element with exactly n vertices
// can be had.
MeshEl* newLoopElement(PolygonalMesh& mesh, int n, int isBorder)
{
    MeshEl* el = mesh.newMeshElN(n);
    if (!el)
        return nullptr;
    if (el->vertexCount() != n) {
        mesh.deleteMeshEl(el);
        return nullptr;
    }
    el->isBorder = isBorder;
    for (int j = 0; j < n; ++j)
        el->setVertex(j, -1);
    return el;
}

void releaseCurve(ParamCurve2D* c)
{
    if (c)
        RefCounter_releaseAndDelete(c);
}

}  // namespace

// ---------------------------------------------------------------- construction

Domain2D::Domain2D()
{
    dimension = 2;
}

// The curves are shared, not duplicated. The cached approximation, grid and triangulation are not
// taken over.
Domain2D::Domain2D(const Domain2D& other) : PolygonalMesh(other)
{
    dimension = 2;
    shareCurves(other.curves);
}

// Turns each live mesh element into a loop of one closed polyline. The mesh itself supplies the
// polygonal approximation, so none has to be computed later.
Domain2D::Domain2D(const Mesh2D& mesh)
{
    dimension = 2;
    for (int i = 0; i < mesh.elementCount(); ++i) {
        const MeshEl* el = mesh.element(i);
        if (!el || el->deleted)
            continue;
        const int n = el->vertexCount();
        PolygonalLine2D* line = new PolygonalLine2D(n + 1);
        // The first point is repeated at the end to close the line: a triangle gives the points 0,
        // 1, 2, 0.
        for (int j = 0; j <= n; ++j)
            line->setVertex(j, mesh.getVertex(el->getVertex(j % n)));
        line->updateParameters();
        const int loop = addLoop(1);
        if (loop < 0) {
            // No list holds the line yet, so it is deleted directly instead of released.
            delete line;
            break;
        }
        curves.append(line);  // the list is the line's first holder
        element(loop)->setVertex(0, curves.count - 1);
        borderElement(loop)->setVertex(0, curves.count - 1);
    }
    polygonDomain = new PolygonalDomain2D(mesh);
}

Domain2D& Domain2D::operator=(const Domain2D& other)
{
    // Without this test, releasing our curves would empty the very list that is to be shared next.
    if (this == &other)
        return *this;
    releaseCurves();
    shareCurves(other.curves);
    dimension = other.dimension;
    dropCaches();
    if (other.polygonDomain) {
        // The approximation is shared by reference; grid and triangulation are left to be built
        // again on demand.
        polygonDomain = other.polygonDomain;
        RefCounter_addRef(polygonDomain);
    }
    clear();
    copyTopology(other);
    return *this;
}

Domain2D::~Domain2D()
{
    releaseCurves();
    dropCaches();
}

Domain2D Domain2D::operator+(const Domain2D& other) const
{
    Domain2D sum(*this);
    // A failed merge leaves the other's loops appended but unpaired, so the result is then a fresh
    // copy of the left operand.
    if (!(sum += other))
        return Domain2D(*this);
    return sum;
}

void Domain2D::releaseCurves()
{
    for (int i = 0; i < curves.count; ++i)
        releaseCurve(static_cast<ParamCurve2D*>(curves.items[i]));
    curves.count = 0;
}

// Appends the other's curves and takes one reference on each. Null entries are appended too, so
// curve i of the other list lands at the old count + i, which operator+= relies on.
void Domain2D::shareCurves(const PointerArray& other)
{
    for (int i = 0; i < other.count; ++i) {
        ParamCurve2D* c = static_cast<ParamCurve2D*>(other.items[i]);
        if (c)
            RefCounter_addRef(c);
        curves.append(c);
    }
}

// Triangulation and approximation may have other holders and are released; the grid belongs to
// this domain alone and is deleted.
void Domain2D::dropCaches()
{
    if (triangulation)
        RefCounter_releaseAndDelete(triangulation);
    triangulation = nullptr;
    delete grid;
    grid = nullptr;
    if (polygonDomain)
        RefCounter_releaseAndDelete(polygonDomain);
    polygonDomain = nullptr;
}

Mesh* Domain2D::newMesh() const
{
    return new Domain2D();
}

// Leaves an empty domain, so no loop can refer to a curve that was not read.
void Domain2D::discardAfterFailedRead()
{
    clear();
    releaseCurves();
    dropCaches();
}

// ---------------------------------------------------------------- curves as vertices

int Domain2D::compactVertices(const IndexTable& table)
{
    // Renumbers the curve list: old index i moves to table.at(i), and a negative or too large
    // target drops the curve. The targets 0, -1, 1 turn three curves into two and drop the middle
    // one.
    PointerArray fresh;
    fresh.growStep = 20;
    const int n = table.newCount > 0 ? table.newCount : 0;
    for (int i = 0; i < n; ++i)
        fresh.append(nullptr);
    for (int i = 0; i < curves.count && i < table.size; ++i) {
        const int to = table.at(i);
        ParamCurve2D* c = curve(i);
        if (to < 0 || to >= n || !c)
            continue;
        // This reference balances the one releaseCurves() gives back below; without it a curve
        // held only by this list would be destroyed before it is moved.
        RefCounter_addRef(c);
        fresh.items[to] = c;
    }
    releaseCurves();
    curves = fresh;
    return 1;
}

// Reduces a curve to the x coordinate of its start point; an unset curve counts as 0.0.
double Domain2D::curveValue(int i)
{
    const ParamCurve2D* c = curve(i);
    return c ? c->getStartPoint().x : 0.0;
}

// Curves count as equal when their start points are equal; end points and shape are not compared.
// An index equals itself even if no curve is set there.
int Domain2D::curvesEqual(int i, int j, void*)
{
    if (!curveIndicesValid(i, j))
        return 0;
    if (i == j)
        return 1;
    const ParamCurve2D* a = curve(i);
    const ParamCurve2D* b = curve(j);
    if (!a || !b)
        return 0;
    return a->getStartPoint() == b->getStartPoint() ? 1 : 0;
}

int Domain2D::curveIndicesValid(int i, int j)
{
    return i >= 0 && i < curves.count && j >= 0 && j < curves.count ? 1 : 0;
}

// ---------------------------------------------------------------- geometry block

int Domain2D::writeGeometry(FILE* file, int binary)
{
    // The whole block is built in memory first, so an unset curve ends the call before anything
    // reaches the file.
    const char* where = "Domain2D::writeGeometry()";
    if (binary) {
        KexError(4, where, "Binary mode not implemented");
        return 0;
    }
    if (!file)
        return 0;
    std::ostringstream os;
    kex::num::ClassicStream classic(os);
    // 17 significant digits are enough to read a double back unchanged.
    os.precision(17);
    os << "CURVES " << curves.count << "\n";
    for (int i = 0; i < curves.count; ++i) {
        const ParamCurve2D* c = curve(i);
        if (!c) {
            KexError(4, where, "Curve %d of domain not set", i);
            return 0;
        }
        c->write(os);
        double a = 0.0, b = 0.0;
        // The parameter range follows its curve because readGeometry() expects a Domain1D right
        // after each curve.
        c->getParams(a, b);
        os << "Domain1D " << a << " " << b << "\n";
    }
    os << "ENDCURVES\n";
    const std::string text = os.str();
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() ? 1 : 0;
}

int Domain2D::readGeometry(FILE* file, int binary)
{
    // Reads the block that writeGeometry() writes and returns a MESH_READ code. Errors up to the
    // count check leave the domain as it was; later ones leave it without curves.
    const char* where = "Domain2D::readGeometry()";
    if (binary) {
        KexError(4, where, "Binary mode not implemented");
        return MESH_READ_STRUCTURE;
    }
    C_Str line;
    if (!file || !readDataLine(file, line)) {
        KexError(4, where, "Read error: end of file");
        return MESH_READ_EOF;
    }
    // Keyword (any case) and count.
    std::string text = line.c_str();
    // Splits the keyword from the count: "CURVES 3" gives pos = 6 and leaves " 3" to be parsed.
    size_t pos = 0;
    while (pos < text.size() && (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '_'))
        ++pos;
    std::string keyword = text.substr(0, pos);
    for (char& ch : keyword)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (keyword != "VERTICES" && keyword != "CURVES") {
        KexError(4, where, "Curve list of domain not found");
        return MESH_READ_STRUCTURE;
    }

    // The rest of the file, read as text in the classic locale.
    const long start = std::ftell(file);
    std::string rest;
    if (start >= 0) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            rest.append(buffer, got);
    }

    // The count is checked before anything is sized by it: every curve needs
    // at least one character of the file.
    std::istringstream head(text.substr(pos));
    kex::num::ClassicStream classicHead(head);
    long long n = -1;
    if (start < 0 || !(head >> n) || n < 0 || static_cast<unsigned long long>(n) > rest.size()) {
        KexError(4, where, "Bad curve count in curve list of domain: %s", text.substr(pos).c_str());
        // Back to the line after the header, undoing the read to the end of the file.
        if (start >= 0)
            std::fseek(file, start, SEEK_SET);
        return MESH_READ_STRUCTURE;
    }

    // The header is accepted, so the old curves can go. Null entries fill the list first, which
    // lets releaseCurves() run after any failed curve.
    releaseCurves();
    dropCaches();
    for (long long i = 0; i < n; ++i)
        curves.append(nullptr);

    std::istringstream is(rest);
    kex::num::ClassicStream classic(is);
    for (long long i = 0; i < n; ++i) {
        ParamCurve2D* c = ParamCurve2D::readCurve(is);
        if (!c) {
            // No curve kind takes the text, and none consumed it: the block
            // cannot be read on from here. Nothing of it is kept.
            releaseCurves();
            // The failed attempt may have left error bits that would make the whitespace test
            // meaningless. Nothing but whitespace left means the file ended early; other text is a
            // structure error.
            is.clear();
            if ((is >> std::ws).eof()) {
                KexError(4, where, "Read error: end of file");
                std::fseek(file, 0, SEEK_END);
                return MESH_READ_EOF;
            }
            KexError(4, where, "No valid curve in file");
            std::fseek(file, start, SEEK_SET);
            return MESH_READ_STRUCTURE;
        }
        curves.items[i] = c;  // the list is the curve's first holder
        Domain1D* d = new Domain1D();
        d->read(is);
        c->setParams(d);
        RefCounter_release(d);  // the curve is the domain's only holder
        // Catches a parameter range that is cut short or not numeric; the curves read so far are
        // released with the rest.
        if (is.fail()) {
            KexError(4, where, "Read error: end of file");
            releaseCurves();
            is.clear();
            std::fseek(file, 0, SEEK_END);
            return MESH_READ_EOF;
        }
    }
    // After reading up to the last character the end-of-file bit is set, and tellg() would then
    // return -1.
    is.clear();
    const std::streamoff used = is.tellg();
    // Puts the file just behind the last parameter range: a start of 120 and 340 characters used
    // give position 460. The closing line is then read from the file itself.
    std::fseek(file, start + (used >= 0 ? static_cast<long>(used) : static_cast<long>(rest.size())), SEEK_SET);

    if (!readDataLine(file, line)) {
        KexError(4, where, "Read error: end of file");
        releaseCurves();
        return MESH_READ_EOF;
    }
    // Only the first word of the line counts. Either closing keyword is accepted whichever one
    // opened the block, but here upper case is required.
    std::string end = line.c_str();
    const size_t endWord = end.find_first_of(" \t\r\n");
    if (endWord != std::string::npos)
        end.resize(endWord);
    if (end != "ENDVERTICES" && end != "ENDCURVES") {
        KexError(4, where, "Read error: no end of curve list found");
        releaseCurves();
        return MESH_READ_NO_HEADER;
    }
    return MESH_READ_OK;
}

// ---------------------------------------------------------------- loops

int Domain2D::addLoop(int n)
{
    // Creates a loop of n unset curves with its border element and returns their common index, or
    // -1. A negative n counts as 0.
    if (n < 0)
        n = 0;
    MeshEl* loop = newLoopElement(*this, n, 0);
    MeshEl* border = newLoopElement(*this, n, 1);
    if (!loop || !border) {
        KexError(7, "Domain2D::addLoop()", "Out of memory");
        deleteMeshEl(loop);
        deleteMeshEl(border);
        return -1;
    }
    // The border element runs the other way round, so edge j meets edge n - 1 - j: with n = 4,
    // edge 0 meets edge 3.
    for (int j = 0; j < n; ++j)
        loop->linkNeighbour(j, EdgeRef(n - 1 - j, border, 0));
    // Both lists grow together, because element(i) and borderElement(i) must stay a pair.
    elements.append(loop);
    borderElements.append(border);
    return elements.count - 1;
}

int Domain2D::loopSize(int i) const
{
    const MeshEl* loop = element(i);
    return loop ? loop->vertexCount() : 0;
}

ParamCurve2D* Domain2D::borderVertex(int i, int j) const
{
    const MeshEl* loop = element(i);
    if (!loop || j < 0 || j >= loop->vertexCount())
        return nullptr;
    return curve(loop->getVertex(j));
}

// A loop without positions counts as set.
bool Domain2D::loopIsSet(const MeshEl* loop) const
{
    if (!loop)
        return false;
    for (int j = 0; j < loop->vertexCount(); ++j)
        if (!curve(loop->getVertex(j)))
            return false;
    return true;
}

// Puts a curve at a position if it joins the neighbours already set, and returns 0 without any
// change if it does not. On success the list holds its own reference and the caller keeps his.
int Domain2D::setLoopCurve(int loop, int position, ParamCurve2D* c)
{
    MeshEl* el = element(loop);
    if (!el || !c || position < 0 || position >= el->vertexCount())
        return 0;
    const int n = el->vertexCount();
    // A single curve is its own neighbour, so it has to be closed.
    if (n == 1) {
        if (c->getStartPoint() != c->getEndPoint())
            return 0;
    } else {
        const ParamCurve2D* prev = curve(el->getVertex((position + n - 1) % n));
        const ParamCurve2D* next = curve(el->getVertex((position + 1) % n));
        if (prev && prev->getEndPoint() != c->getStartPoint())
            return 0;
        if (next && c->getEndPoint() != next->getStartPoint())
            return 0;
    }
    // Taken before the old curve is released, so that setting the same curve again does not
    // destroy it.
    RefCounter_addRef(c);
    const int old = el->getVertex(position);
    if (old < 0 || old >= curves.count) {
        // An unset position gets a new list entry, and the border element gets the same index at
        // the mirrored position.
        curves.append(c);
        const int index = curves.count - 1;
        el->setVertex(position, index);
        if (MeshEl* border = borderElement(loop))
            border->setVertex(n - 1 - position, index);
    } else {
        // The index stays the same, so loop and border element see the new curve without being
        // touched.
        releaseCurve(curve(old));
        curves.items[old] = c;
    }
    return 1;
}

// Tries the line from a to b first and then from b to a, so the caller need not know the direction
// of the loop.
int Domain2D::setLoopLine(int loop, int position, const P2D& a, const P2D& b)
{
    int result = 0;
    for (int attempt = 0; attempt < 2 && !result; ++attempt) {
        ParamLine2D* line = attempt == 0 ? new ParamLine2D(a, b) : new ParamLine2D(b, a);
        // setLoopCurve() takes a reference only on success. After that the one from new is given
        // back; after a failure the line has no other holder and is deleted.
        result = setLoopCurve(loop, position, line);
        if (result)
            RefCounter_release(line);  // the list keeps the only reference
        else
            delete line;
    }
    return result;
}

// Returns 2 for counterclockwise and 1 for clockwise, judged from the polygon of the curves' start
// points. A non-zero orientation already stored is returned as it is. A missing loop or one of
// fewer than three curves gives 2, and nothing is stored.
int Domain2D::checkCCW(int i)
{
    MeshEl* loop = element(i);
    if (!loop)
        return 2;
    if (loop->orientation != 0)
        return loop->orientation;
    const int n = loop->vertexCount();
    if (n < 3) {
        KexError(4, "checkCCW()", "Mesh element has less than 3 vertices");
        return 2;
    }
    std::vector<P2D> p(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const ParamCurve2D* c = curve(loop->getVertex(k));
        p[k] = c ? c->getStartPoint() : P2D(0.0, 0.0);
    }
    double value = 0.0;
    if (n == 3) {
        // For three points the cross product of two sides has the sign of the area.
        value = cross(p[1] - p[0], p[2] - p[0]);
    } else {
        for (int k = 0; k < n; ++k) {
            const P2D& a = p[k];
            const P2D& b = p[(k + 1) % n];
            // Sums up twice the signed area: the unit square (0,0), (1,0), (1,1), (0,1) gives 0 +
            // 1 + 1 + 0 = 2, which is counterclockwise. A sum of zero counts as clockwise.
            value += a.x * b.y - b.x * a.y;
        }
    }
    loop->orientation = value > 0.0 ? 2 : 1;
    return loop->orientation;
}

// ---------------------------------------------------------------- merging

int Domain2D::operator+=(const Domain2D& other)
{
    // 1. The other's curves and loops, their indices moved behind ours.
    const int offset = curves.count;
    // With five curves of our own, the other's curve 2 becomes curve 7.
    shareCurves(other.curves);
    auto appendShifted = [&](const PointerArray& from, PointerArray& to) {
        for (int i = 0; i < from.count; ++i) {
            const MeshEl* src = static_cast<const MeshEl*>(from.items[i]);
            if (!src || src->deleted)
                continue;
            const int n = src->vertexCount();
            MeshEl* copy = newLoopElement(*this, n, src->isBorder);
            if (!copy)
                continue;
            for (int j = 0; j < n; ++j) {
                const int v = src->getVertex(j);
                // The marker -1 for an unset curve must not be shifted, or it would name a real
                // curve.
                copy->setVertex(j, v >= 0 ? v + offset : v);
            }
            to.append(copy);
        }
    };
    appendShifted(other.elements, elements);
    appendShifted(other.borderElements, borderElements);

    // 2. Pair the loop edges that two loops share; the unpaired chains become
    // the new border elements.
    PtrQueue chains;
    int result = 0;
    {
        // The table lives only in this block, so it is gone before the loop elements it was built
        // from are deleted.
        SparseVector table(this, elements, nullptr);
        result = table.linkNeighbours(this, chains);
    }
    // The curve of each chain edge, read while the loop elements still live.
    std::vector<std::vector<int>> loops;
    while (chains.count > 0) {
        EdgeRef* ref = static_cast<EdgeRef*>(chains.takeFirst());
        // A null entry in the queue starts a new chain; the references that follow are its edges.
        if (!ref) {
            loops.emplace_back();
            continue;
        }
        // Edge j of a loop is the curve at position j, so the edge index leads straight to the
        // curve number.
        if (!loops.empty())
            loops.back().push_back(ref->element() ? ref->element()->getVertex(ref->index()) : -1);
        delete ref;
    }
    // Only successful pairing replaces the loops; otherwise the appended ones stay and 0 is
    // returned.
    if (result) {
        for (int i = 0; i < borderElements.count; ++i)
            deleteMeshEl(static_cast<MeshEl*>(borderElements.items[i]));
        borderElements.count = 0;
        for (int i = 0; i < elements.count; ++i)
            deleteMeshEl(static_cast<MeshEl*>(elements.items[i]));
        elements.count = 0;
        // 3. Each chain, in loop order, is a loop again; its border element
        // holds the same curves reversed.
        for (const std::vector<int>& curvesOfChain : loops) {
            const int n = static_cast<int>(curvesOfChain.size());
            if (n == 0)
                continue;
            const int loop = addLoop(n);
            if (loop < 0)
                break;
            for (int j = 0; j < n; ++j) {
                element(loop)->setVertex(j, curvesOfChain[j]);
                // The chain 4, 7, 9 is stored in the border element as 9, 7, 4.
                borderElement(loop)->setVertex(n - 1 - j, curvesOfChain[j]);
            }
        }
        // Curves of paired edges are no longer used by a loop and leave the list here.
        removeUnusedVertices();
    }
    // 4. The triangulation and the grid no longer fit.
    if (triangulation)
        RefCounter_releaseAndDelete(triangulation);
    triangulation = nullptr;
    delete grid;
    grid = nullptr;
    return result;
}

// ---------------------------------------------------------------- bounding box, normalisation

void Domain2D::getBoundingBox(BBox2D& box) const
{
    // Without curves the box stays in its initial state, which is why users of the diagonal test
    // min.x <= max.x first.
    box = BBox2D();
    for (int i = 0; i < curves.count; ++i)
        if (const ParamCurve2D* c = curve(i))
            box.add(c->getBoundingBox2D());
}

// Maps each point q to ((q.x - ox) / scale, (q.y - oy) / scale), so scale must not be 0: with ox =
// 10 and scale = 2, x = 14 becomes 2. Curves are changed in place, which other holders of the same
// curves see too.
void Domain2D::normalize(double ox, double oy, double scale)
{
    x0 = ox;
    y0 = oy;
    s = scale;
    for (int i = 0; i < curves.count; ++i)
        if (ParamCurve2D* c = curve(i))
            c->normalize(ox, oy, scale);
    if (triangulation) {
        // The triangulation is kept and only its vertices are moved, which is cheaper than
        // building it again.
        for (int v = 0; v < triangulation->vertexCount(); ++v) {
            const P2D q = triangulation->getVertex(v);
            triangulation->setVertex(v, P2D((q.x - ox) / scale, (q.y - oy) / scale));
        }
    }
    // The approximation and the grid are in the old coordinates: drop them,
    // they are rebuilt on the next inside test.
    delete grid;
    grid = nullptr;
    if (polygonDomain)
        RefCounter_releaseAndDelete(polygonDomain);
    polygonDomain = nullptr;
}

// ---------------------------------------------------------------- approximation

bool Domain2D::curvePoints(const ParamCurve2D* c, double tolerance, std::vector<P2D>& out)
{
    // Samples a curve in two steps: the curve chooses parameter values for the tolerance, then
    // evaluates itself there. The result is false if no point comes out.
    out.clear();
    if (!c)
        return false;
    std::unique_ptr<Polygon1D> params(c->getApproxPolygon(tolerance));
    if (!params)
        return false;
    std::unique_ptr<Polygon2D> poly(c->getNet(*params));
    if (!poly)
        return false;
    for (int k = 0; k < poly->vertexCount(); ++k)
        out.push_back(poly->getVertex(k));
    return !out.empty();
}

PolygonalDomain2D* Domain2D::getPolygon(double tolerance) const
{
    // Joins the sampled curves of each loop to one polygon. Unset loops are reported and skipped,
    // so loop numbers in the result can differ from those here. Without any points the result is
    // null; otherwise the caller owns it.
    PolygonalDomain2D* result = nullptr;
    for (int i = 0; i < elements.count; ++i) {
        const MeshEl* loop = element(i);
        if (!loop)
            continue;
        if (!loopIsSet(loop)) {
            KexError(4, "Domain2D::getPolygon", "Loop not correctly set");
            continue;
        }
        std::vector<P2D> points, part;
        for (int j = 0; j < loop->vertexCount(); ++j) {
            curvePoints(curve(loop->getVertex(j)), tolerance, part);
            // The last point is dropped because the next curve starts there: four straight sides
            // with two points each give four points, not eight.
            if (part.size() > 1)
                points.insert(points.end(), part.begin(), part.end() - 1);
        }
        if (points.empty())
            continue;
        if (!result)
            result = new PolygonalDomain2D();
        const int l = result->addLoop(static_cast<int>(points.size()));
        for (size_t k = 0; k < points.size(); ++k)
            result->setLoopPoint(l, static_cast<int>(k), points[k]);
    }
    return result;
}

Polygon2D* Domain2D::getPolygon(int i, double tolerance) const
{
    // Does the same for one loop. An unset loop gives null, but a loop whose curves yield no
    // points gives a polygon without vertices.
    const MeshEl* loop = element(i);
    if (!loop)
        return nullptr;
    if (!loopIsSet(loop)) {
        KexError(4, "Domain2D::getPolygon", "Loop not correctly set");
        return nullptr;
    }
    std::vector<P2D> points, part;
    for (int j = 0; j < loop->vertexCount(); ++j) {
        curvePoints(curve(loop->getVertex(j)), tolerance, part);
        if (part.size() > 1)
            points.insert(points.end(), part.begin(), part.end() - 1);
    }
    Polygon2D* polygon = new Polygon2D(static_cast<int>(points.size()), 0);
    for (size_t k = 0; k < points.size(); ++k)
        polygon->setVertex(static_cast<int>(k), points[k]);
    return polygon;
}

// Takes over the caller's reference without adding one. Passing null makes getPolygonDomain()
// compute a new approximation.
void Domain2D::setPolygonDomain(Mesh2D* mesh)
{
    // The same mesh handed in again must not be released, since it is stored once more below.
    if (polygonDomain && polygonDomain != mesh)
        RefCounter_releaseAndDelete(polygonDomain);
    // The grid was filled with the edges of the former approximation.
    delete grid;
    grid = nullptr;
    polygonDomain = mesh;
}

Mesh2D* Domain2D::getPolygonDomain()
{
    if (!polygonDomain) {
        const BBox2D box = getBoundingBox();
        // The tolerance is a hundredth of the box diagonal: a box of 3 by 4 has diagonal 5 and
        // gives 0.05. An empty box gives 0.
        const double d = box.min.x <= box.max.x ? distance(box.min, box.max) : 0.0;
        polygonDomain = getPolygon(d / 100.0);
    }
    return polygonDomain;
}

// ---------------------------------------------------------------- inside tests

int Domain2D::contains(const P2D& p)
{
    // The first query builds the search structure for the chosen mode and later ones reuse it.
    // Without an approximation or triangulation the answer is 0.
    if (insideTestMode == 1) {
        if (!grid) {
            // The loops of the approximation are its elements (whatever mesh
            // class a caller handed over as the border net).
            const Mesh2D* pd = getPolygonDomain();
            if (!pd)
                return 0;
            grid = new InPolygonGrid2D(pd->getBoundingBox(), 50, 50);
            for (int l = 0; l < pd->elementCount(); ++l) {
                const MeshEl* loop = pd->element(l);
                const int n = loop && !loop->deleted ? loop->vertexCount() : 0;
                // The modulo adds the closing edge from the last vertex to the first; a deleted
                // loop has n = 0 and adds none.
                for (int k = 0; k < n; ++k)
                    grid->addEdge(pd->getVertex(loop->getVertex(k)), pd->getVertex(loop->getVertex((k + 1) % n)));
            }
        }
        return grid->isInside(p);
    }
    if (insideTestMode == 0) {
        if (!triangulation) {
            const BBox2D box = getBoundingBox();
            const double d = box.min.x <= box.max.x ? distance(box.min, box.max) : 0.0;
            triangulation = getNet(d / 100.0);
            if (!triangulation)
                return 0;
            triangulation->buildSearchGrid(1);
        }
        const MeshLocation where = triangulation->getSurroundingEl(p, nullptr);
        // Hits of kind 1 to 3 count as inside, and that includes a point exactly on a vertex.
        return where.kind >= 1 && where.kind <= 3 ? 1 : 0;
    }
    return 0;
}

int Domain2D::classifyTriangle(const P2D& a, const P2D& b, const P2D& c)
{
    // Returns the number of corners inside, 1 to 3, if there are any. Otherwise the triangle is
    // sampled: 0 means a sample was inside, -1 that none was, which does not prove that the two
    // are disjoint.
    const int inside = (contains(a) ? 1 : 0) + (contains(b) ? 1 : 0) + (contains(c) ? 1 : 0);
    if (inside > 0)
        return inside;
    const Tr2D tri(a, b, c);
    // The step is a tenth of the circumradius divided by the longest edge. Sides 3, 4, 5 have
    // circumradius 2.5, so the step is 0.25 / 5 = 0.05.
    const double h = tri.circumradius() / 10.0;
    double w = HUGE_VAL;
    const double edges[3] = {distance(a, b), distance(b, c), distance(c, a)};
    for (double e : edges)
        if (e > 0.0)
            w = std::min(w, h / e);
    // A degenerate triangle has no circumradius: a step of 0 would never end
    // the sampling, so it is sampled with the coarsest step a proper triangle
    // can have (h / |edge| is at least 1 / 20).
    if (!(w > 0.0) || !std::isfinite(w))
        w = 0.05;
    // u and v are the weights of a and b, and c gets the rest. Keeping u + v at 1 or below keeps
    // the samples within the triangle.
    for (double u = 0.0; u <= 1.0; u += w)
        for (double v = 0.0; u + v <= 1.0; v += w) {
            const P2D q = AffinComb(u, a, v, b, 1.0 - u - v, c);
            if (contains(q))
                return 0;
        }
    return -1;
}
