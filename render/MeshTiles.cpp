// The tiled paths of the mesh drawable: a texture pyramid or ECW raster is a
// grid of tile textures, so the mesh's triangles are sorted into the tiles
// they touch and drawn tile by tile with tile-local texture coordinates;
// triangles crossing a tile border are cut to the tile square with the GLU
// tessellator. Also the projective-texture path of ProjTexMesh meshes.

#include <GL/gl.h>
#include <GL/glu.h>

#include <QOpenGLContext>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>

#include "geometry/core/KexError.h"
#include "geometry/core/PointerArray.h"
#include "geometry/core/Tr2D.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/PolygonalMesh.h"
#include "geometry/meshes/ProjTexMesh.h"
#include "render/DispOpenGL.h"
#include "render/DisplayTexture.h"
#include "render/Material.h"
#include "render/MeshDraw.h"
#include "render/ProjectiveCamera.h"
#include "render/TextureAccess.h"

// What the tessellator callbacks read; filled by each tiled draw.
struct TileDrawContext {
    RenderMode mode;
    bool rawFloat = false;
    // Borrowed from the drawable for the length of a draw; the context holds no reference of its
    // own.
    GrVertexArray* vertices = nullptr;
    bool hasNormals = false;
    int values = 0;  // floats per vertex record
    int texOffset = 0;
    int normalOffset = 0;
    // Zero or a negative value switches the clamping of tile coordinates off.
    double border = -1.0;
    PolygonalMesh* mesh = nullptr;
    // Index in mesh of the triangle being cut. It is set before the tessellator runs, because the
    // flat normal is looked up through it.
    int element = -1;
    bool hasFlatNormal = false;  // flatNormal is the current element's flat normal
    double flatNormal[3] = {0, 0, 1};
    int tileX = 0;
    int tileY = 0;
    int columns = 1;
    int rows = 1;
    // Handle that receives the grid points of emitted pieces. It is 0 when the handle names no
    // material, and tessVertex then records nothing.
    std::uint32_t material = 0;
    TexAreaMapping area;
    int errors = 0;
};

namespace {

constexpr std::size_t kCombineLimit = 100000;

// One context for the process, handed to the tessellator as polygon data. Its mesh and array
// fields are those of the last draw that filled it, so a path that reads them must set them first.
TileDrawContext tileContext;
GLUtesselator* tessellator = nullptr;

// The combine vertices of the process: records carved from large blocks, so
// that a vertex costs no allocation of its own; freed together.
class CombineStore {
public:
    // Hands out uninitialised room for one vertex, which the caller must fill completely. Blocks
    // hold 65536 floats, so records of 8 values fit 8192 to a block, and a larger record gets a
    // block of its own. Growing blocks_ moves the owning pointers but not the floats, so a record
    // keeps its address until clear.
    float* make(int values) {
        const auto n = static_cast<std::size_t>(values);
        if (blocks_.empty() || used_ + n > kBlockFloats) {
            blocks_.push_back(std::make_unique_for_overwrite<float[]>(std::max(kBlockFloats, n)));
            used_ = 0;
        }
        float* record = blocks_.back().get() + used_;
        used_ += n;
        ++count_;
        return record;
    }
    std::size_t size() const { return count_; }
    // Invalidates every record handed out so far, so it must not run between the begin and the end
    // of a tessellated polygon.
    void clear() {
        blocks_.clear();
        used_ = 0;
        count_ = 0;
    }

private:
    static constexpr std::size_t kBlockFloats = std::size_t(1) << 16;
    std::vector<std::unique_ptr<float[]>> blocks_;
    std::size_t used_ = 0;
    std::size_t count_ = 0;
};
CombineStore combineVertices;
// Holds the corners of the tile square as full vertex records while one triangle is cut. It is
// sized in beginTiled, since the record length depends on the vertex array.
std::vector<float> scratch;  // 16 records
// Counts the draws of all tiled paths together; the shared-tile path takes its direction of travel
// from whether the number is even.
int frameCounter = 0;

// The tile display lists of one share group of GL contexts.
struct ListBlock {
    GLuint first = 0;
    int count = 0;
};
// Keyed by share group because display list names are valid in every context of a group and mean
// nothing outside it. The key is compared by address and not dereferenced.
std::map<const void*, ListBlock> listBlocks;

const void* currentShareGroup() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? static_cast<const void*>(context->shareGroup()) : nullptr;
}

// Keeps a tile coordinate away from the tile's edge, so that filtering there does not reach past
// the border. A border of 0.01 limits both coordinates to 0.01 to 0.99. The values are changed in
// place, so callers that pass a mesh record must put the original back afterwards. The border may
// not exceed 0.5, or the limits would cross.
void clampCoordinate(float* t, double border) {
    if (border <= 0) return;
    for (int k = 0; k < 2; ++k)
        t[k] = static_cast<float>(std::clamp(static_cast<double>(t[k]), border, 1.0 - border));
}

// The normalised mean of the current element's vertex normals; false
// without an element.
bool flatNormalOf(const TileDrawContext& c, double out[3]) {
    const MeshEl* e = c.mesh ? c.mesh->element(c.element) : nullptr;
    if (!e) return false;
    V3D n = c.vertices->getNormal(e->getVertex(0)) + c.vertices->getNormal(e->getVertex(1)) +
            c.vertices->getNormal(e->getVertex(2));
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Opposite normals can add up to zero; the sum is then left as it is instead of being divided
    // by 0.
    if (length > 0) n = n * (1.0 / length);
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
    return true;
}

void emitFlatNormal(const TileDrawContext& c) {
    double n[3];
    if (flatNormalOf(c, n)) glNormal3dv(n);
}

// Flat shading of the pieces of the current element: its normal is found
// once per element and sent with every vertex the tessellator emits.
void emitPieceNormal(const TileDrawContext& c) {
    if (c.hasFlatNormal) glNormal3dv(c.flatNormal);
}

void emitTessPosition(const TileDrawContext& c, const float* r) {
    if (c.rawFloat)
        glVertex3fv(r);
    else
        glVertex3f(r[0], r[1], r[2]);
}

void GLAPIENTRY tessBegin(GLenum type) { glBegin(type); }
void GLAPIENTRY tessEnd() { glEnd(); }

// Receives each output vertex as the record given to gluTessVertex or made by tessCombine. The
// texture coordinate in it is already local to the tile, because drawTileTriangle rewrites the
// mesh records before cutting. Normal and texture coordinate go out before the position, since
// glVertex takes whatever is current at that moment.
void GLAPIENTRY tessVertex(void* data, void* context) {
    auto* c = static_cast<TileDrawContext*>(context);
    auto* r = static_cast<float*>(data);
    // Comes ahead of the colour mode test and the clamp, so the material gets the point in every
    // colour mode and with its unclamped coordinate.
    if (c->material) MaterialManager::instance().addGridPoint(c->material, r, c->texOffset);
    if (c->mode.colourMode != 1) return;
    if (!c->mode.smooth && c->hasNormals) emitPieceNormal(*c);
    clampCoordinate(r + c->texOffset, c->border);
    glTexCoord2fv(r + c->texOffset);
    if (c->mode.smooth && c->hasNormals) glNormal3fv(r + c->normalOffset);
    emitTessPosition(*c, r);
}

// Works from the stored, unmapped coordinate, since projective draws leave the mesh records alone.
// Each vertex is mapped here and sent with its own q, so that GL divides per fragment and the
// perspective stays right inside a piece.
void GLAPIENTRY tessVertexProjective(void* data, void* context) {
    auto* c = static_cast<TileDrawContext*>(context);
    auto* r = static_cast<float*>(data);
    if (c->mode.colourMode != 1) return;
    if (!c->mode.smooth && c->hasNormals) emitPieceNormal(*c);
    double h[4];
    c->area.mapHomogeneous(r[c->texOffset], r[c->texOffset + 1], h);
    // Moves to tile coordinates before the division by q: columns * s / q - x equals (columns * s
    // - x * q) / q. With 4 columns, s 1.25 and q 2, the point lies at 0.625, or 2.5 tiles. For
    // tile 2 the line sends 5 - 4 = 1, which divided by 2 gives 0.5.
    glTexCoord4d(c->columns * h[0] - c->tileX * h[3], c->rows * h[1] - c->tileY * h[3], h[2], h[3]);
    if (c->mode.smooth && c->hasNormals) glNormal3fv(r + c->normalOffset);
    emitTessPosition(*c, r);
}

// Builds the vertex where contours cross, or where vertices merge, as a full record with the
// layout of the mesh's own. The tessellator keeps the pointer until the polygon ends, so the
// record comes from the store and not from the stack.
void GLAPIENTRY tessCombine(GLdouble coords[3], void* data[4], GLfloat weight[4], void** out, void* context) {
    auto* c = static_cast<TileDrawContext*>(context);
    const int n = c->values;
    float* record = combineVertices.make(n);
    const float* in[4];
    float w[4];
    int inputs = 0;
    // GLU passes null for inputs it does not use, so the used ones are packed to the front with
    // their weights.
    for (int j = 0; j < 4; ++j)
        if (data[j]) {
            in[inputs] = static_cast<const float*>(data[j]);
            w[inputs++] = weight[j];
        }
    for (int k = 3; k < n; ++k) {
        double sum = 0.0;
        for (int j = 0; j < inputs; ++j) {
            const float v = in[j][k];
            // Values no larger than 1e-6 in size count as 0 in the mix.
            if (std::fabs(v) > 1e-6) sum += w[j] * v;
        }
        record[k] = static_cast<float>(sum);
    }
    // The position is the tessellator's own and not a weighted sum, so the new vertex sits exactly
    // where the cut was computed.
    for (int k = 0; k < 3; ++k) record[k] = static_cast<float>(coords[k]);
    // A mix of unit normals is shorter than 1, which would darken the lighting along the cut, so
    // it is brought back to unit length unless it is zero.
    if (c->hasNormals) {
        float* nr = record + c->normalOffset;
        const double length = std::sqrt(nr[0] * nr[0] + nr[1] * nr[1] + nr[2] * nr[2]);
        if (length > 0)
            for (int k = 0; k < 3; ++k) nr[k] = static_cast<float>(nr[k] / length);
    }
    *out = record;
}

void GLAPIENTRY tessError(GLenum code, void* context) {
    auto* c = static_cast<TileDrawContext*>(context);
    ++c->errors;
    const GLubyte* text = gluErrorString(code);
    KexError(4, "MeshDraw::tessError", "Tessellation Error: %s",
             text ? reinterpret_cast<const char*>(text) : "?");
}

// One tessellator serves the process and is made on first use; null means GLU could not create it.
// The callbacks are set on every call, because the vertex callback differs between the two tiled
// paths and the previous draw may have been of the other kind. The _DATA variants are the ones
// that receive the context given to gluTessBeginPolygon.
GLUtesselator* readyTessellator(bool projective) {
    if (!tessellator) tessellator = gluNewTess();
    if (!tessellator) return nullptr;
    using Callback = void(GLAPIENTRY*)();
    gluTessCallback(tessellator, GLU_TESS_BEGIN, reinterpret_cast<Callback>(tessBegin));
    gluTessCallback(tessellator, GLU_TESS_END, reinterpret_cast<Callback>(tessEnd));
    gluTessCallback(tessellator, GLU_TESS_VERTEX_DATA,
                    reinterpret_cast<Callback>(projective ? tessVertexProjective : tessVertex));
    gluTessCallback(tessellator, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(tessCombine));
    gluTessCallback(tessellator, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(tessError));
    // With the triangle and the tile square as two contours turning the same way, the winding
    // number is 2 only where they overlap, so this rule keeps their intersection.
    gluTessProperty(tessellator, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ABS_GEQ_TWO);
    return tessellator;
}

// Tile index of a coordinate, limited while still a double so that huge values do not overflow the
// cast. With count 4, 0.6 gives 2, while 1.0 and 1.7 both give 3 and -0.1 gives -1. The far edge
// thus belongs to the last tile, and anything below 0 shares the index -1.
int floorIndex(double c, int count) {
    const double f = std::floor(count * c);
    if (f >= count - 1) return count - 1;
    if (f <= -1) return -1;
    return static_cast<int>(f);
}

float* recordOf(GrVertexArray* va, int v) {
    return va->getValues() + static_cast<std::size_t>(v) * va->getNumValues();
}

}  // namespace

int MeshDraw::combineVertexCount() { return static_cast<int>(combineVertices.size()); }

// ---------------------------------------------------------------- binning

void MeshDraw::binTriangle(const P2D points[3], int columns, int rows, int element,
                           std::vector<std::vector<int>>& lists) {
    // The lists must hold columns * rows entries. For a 4 x 4 grid and the corners (0.1, 0.1),
    // (0.6, 0.1) and (0.1, 0.6), row 0 gets columns 0 to 2, row 1 gets 0 to 1 and row 2 gets 0, so
    // the element goes into lists 0, 1, 2, 4, 5 and 8.
    if (columns < 1 || rows < 1) return;
    auto outcode = [](const P2D& p) {
        return (p.x < 0 ? 1 : 0) | (p.x > 1 ? 2 : 0) | (p.y < 0 ? 4 : 0) | (p.y > 1 ? 8 : 0);
    };
    // A bit left after the AND means that all three corners lie beyond the same side of the unit
    // square, so the triangle cannot touch a tile.
    if (outcode(points[0]) & outcode(points[1]) & outcode(points[2])) return;
    const double vMin = std::min({points[0].y, points[1].y, points[2].y});
    const double vMax = std::max({points[0].y, points[1].y, points[2].y});
    const int rowFirst = std::max(0, floorIndex(vMin, rows));
    const int rowLast = std::min(rows - 1, floorIndex(vMax, rows));
    if (rowLast < rowFirst) return;
    // Column intervals per row, sized by the row range.
    // (Kept between calls: binning runs once per triangle of large meshes.)
    static std::vector<int> low, high;
    // An untouched row keeps low above high, which the output loop recognises as empty.
    low.assign(static_cast<std::size_t>(rowLast - rowFirst + 1), INT_MAX);
    high.assign(low.size(), INT_MIN);
    auto widen = [&](int row, int column) {
        if (row < rowFirst || row > rowLast) return;
        const std::size_t r = static_cast<std::size_t>(row - rowFirst);
        low[r] = std::min(low[r], column);
        high[r] = std::max(high[r], column);
    };
    // A triangle is convex, so within a row its leftmost and rightmost points are either corners
    // in that row or crossings of an edge with a row boundary. Corners are entered here and
    // crossings in the loop below.
    for (int k = 0; k < 3; ++k) widen(floorIndex(points[k].y, rows), floorIndex(points[k].x, columns));
    for (int k = 0; k < 3; ++k) {
        const P2D& a = points[k];
        const P2D& b = points[(k + 1) % 3];
        const double dv = b.y - a.y;
        // A nearly level edge gets slope 0 so that nothing is divided by a tiny height; its two
        // corners already cover its columns.
        const double slope = std::fabs(dv) <= 1e-6 ? 0.0 : (b.x - a.x) / dv;
        const double v0 = std::min(a.y, b.y), v1 = std::max(a.y, b.y);
        // Row boundaries j / rows strictly inside the edge's v extent.
        const int jFirst = static_cast<int>(std::floor(v0 * rows)) + 1;
        const int jLast = static_cast<int>(std::ceil(v1 * rows)) - 1;
        for (int j = std::max(jFirst, rowFirst); j <= std::min(jLast, rowLast + 1); ++j) {
            const double v = static_cast<double>(j) / rows;
            const int column = floorIndex(a.x + (v - a.y) * slope, columns);
            // A crossing on boundary j belongs to the row below it and to the row above it, so
            // both intervals are widened.
            widen(j - 1, column);
            widen(j, column);
        }
    }
    for (int row = rowFirst; row <= rowLast; ++row) {
        const std::size_t r = static_cast<std::size_t>(row - rowFirst);
        if (low[r] > high[r]) continue;
        // Column -1 stands for points left of the grid: an interval of -1 to 2 is cut to 0 to 2,
        // and one of -1 to -1 yields no tile. Points right of the grid were folded into the last
        // column, so a list can name a triangle that misses its tile; the cut at drawing time then
        // leaves nothing of it.
        const int c0 = std::max(0, low[r]), c1 = std::min(columns - 1, high[r]);
        for (int c = c0; c <= c1; ++c) lists[static_cast<std::size_t>(row) * columns + c].push_back(element);
    }
}

// ---------------------------------------------------------------- shared set-up

bool MeshDraw::beginTiled(TiledState& s) {
    // Sets the GL state of a tiled draw and fills the context for the callbacks. The mode is
    // copied so that endTiled undoes what was set up here even if renderMode changes in between.
    // On false the caller must still call endTiled, because fog, lighting and front face have been
    // touched by then; the flags in the state start false, so that is valid from any point of the
    // set-up.
    s.mode = renderMode;
    suspendFogAndLighting(s.mode.colourMode, s.fogWasOn, s.lightingWasOn);
    glFrontFace(frontFace);
    if (!ensureVertexArray() || vertices_->getDimension() != 3) return false;
    texOffset = vertices_->getTexCoordOffset();
    normalOffset = vertices_->getNormalOffset();
    colourOffset = vertices_->getColorOffset();
    glShadeModel(s.mode.smooth ? GL_SMOOTH : GL_FLAT);
    // Two-sided lighting is switched on only when both faces are filled, and the flag records it
    // so that endTiled switches off just what was set.
    if (applyFaceMode(s.mode.faceMode, false) && twoSided) {
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        s.twoSidedOn = true;
    }
    if (s.mode.textured)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    // The display manager keeps its own note of the texturing state, which has to follow the GL
    // switch.
    dispManager->texturing = s.mode.textured;
    if (s.mode.colourMode == 4 || s.mode.colourMode == 5) {
        glColorMaterial(GL_FRONT, GL_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    }
    float c[4];
    // A fourth specular component other than 1 marks the material as transparent.
    if (MaterialManager::instance().getSpecular(materialHandle(material), c) && c[3] != 1.0f)
        s.depthOff = blendTransparent();
    TileDrawContext& t = tileContext;
    t.mode = s.mode;
    t.rawFloat = rawFloat != 0;
    t.vertices = vertices_;
    t.hasNormals = (vertices_->getMode() & 4) != 0;
    t.values = vertices_->getNumValues();
    t.texOffset = texOffset;
    t.normalOffset = normalOffset;
    t.border = textureBorder;
    t.mesh = mesh_;
    t.material = MaterialManager::instance().get(materialHandle(material)) ? materialHandle(material) : 0;
    t.errors = 0;
    scratch.assign(static_cast<std::size_t>(16 * vertices_->getNumValues()), 0.0f);
    return true;
}

// Also runs after a failed beginTiled, so it must cope with a half-finished set-up. Depth writes
// and two-sided lighting are restored by their flags, while blending, front face and texture
// matrix go back to fixed values.
void MeshDraw::endTiled(TiledState& s) {
    if (s.mode.colourMode == 4 || s.mode.colourMode == 5) glDisable(GL_COLOR_MATERIAL);
    restoreFogAndLighting(s.fogWasOn, s.lightingWasOn);
    if (s.depthOff) glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (s.twoSidedOn) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glFrontFace(GL_CCW);
    loadIdentityTextureMatrix();
    if (TextureAccess* access = textureAccess()) access->unloadUnused(1);
}

bool MeshDraw::startTiledDraw(unsigned int texture, bool projective, TiledState& state,
                              TexAreaMapping& area) {
    if (!beginTiled(state)) {
        endTiled(state);
        return false;
    }
    // The area is copied into the context as well, because the projective vertex callback has no
    // other way to reach it.
    area = textureAccess()->getActiveArea(texture);
    tileContext.area = area;
    updateTileLevels(texture);
    // Lists are built only when there are none, so later draws reuse the sorting of the first one.
    // The grid size is copied to the context afterwards, since building the lists is what sets it.
    if (!tileLists) buildTileLists(texture, area, !projective && area.axisAligned && area.direct, projective);
    tileContext.columns = tileColumns;
    tileContext.rows = tileRows;
    if (!readyTessellator(projective)) {
        endTiled(state);
        return false;
    }
    return true;
}

void MeshDraw::finishTiledDraw(TiledState& state) {
    // Combine vertices pile up over many triangles and draws and are released together past the
    // limit. This point is reached after the last polygon has ended, so the tessellator no longer
    // refers to any of them.
    if (combineVertices.size() > kCombineLimit) {
        combineVertices.clear();
        deleteTileLists();
    }
    if (TextureAccess* access = textureAccess()) access->deleteTextureObjects(200);
    endTiled(state);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void MeshDraw::updateTileLevels(unsigned int) {
    Material* record = MaterialManager::instance().get(materialHandle(material));
    if (!record) return;
    // A single camera object serves all drawables and is loaded afresh on each call. It reads GL
    // state, so the context must be current and carry the matrices of this draw.
    static ProjectiveCamera* camera = new ProjectiveCamera(1);
    camera->setCamera(dispManager->camera);
    camera->updateFromGL();
    record->updateTileLevels(*camera);
}

namespace {

// Texture-space point of a stored coordinate.
P2D textureSpace(const TexAreaMapping& area, bool direct, bool projective, double s, double t) {
    double u = s, v = t;
    // The projective and affine mappings exclude each other, and direct coordinates skip both; the
    // offset and scale of the area apply in all three cases.
    if (projective)
        area.mapProjective(s, t, u, v);
    else if (!direct)
        area.mapAffine(s, t, u, v);
    double x, y;
    area.mapOffsetScale(u, v, x, y);
    return P2D(x, y);
}

}  // namespace

void MeshDraw::buildTileLists(unsigned int texture, const TexAreaMapping& area, bool direct,
                              bool projective) {
    TextureAccess* access = textureAccess();
    // The image size of a tiled texture is counted in tiles here, and a size of 0 is raised to 1
    // so that there is at least one list.
    tileColumns = std::max(1, access->getImageWidth(texture));
    tileRows = std::max(1, access->getImageHeight(texture));
    tileLists = new std::vector<std::vector<int>>(static_cast<std::size_t>(tileColumns) * tileRows);
    for (auto& list : *tileLists) list.reserve(10);
    const int count = mesh_->elementCount();
    const bool all = tileColumns == 1 && tileRows == 1 && direct && !projective;
    for (int i = 0; i < count; ++i) {
        // With one tile and unmapped coordinates there is nothing to sort, so every present
        // element goes into the single list. Elements are not filtered here because
        // drawTileTriangle runs elementDrawable again on each one.
        if (all) {
            if (mesh_->element(i)) (*tileLists)[0].push_back(i);
            continue;
        }
        const MeshEl* e = nullptr;
        if (!elementDrawable(i, e)) continue;
        P2D points[3];
        for (int k = 0; k < 3; ++k) {
            const P2D st = vertices_->getTexCoord(e->getVertex(k));
            points[k] = textureSpace(area, direct, projective, st.x, st.y);
        }
        binTriangle(points, tileColumns, tileRows, i, *tileLists);
    }
}

// Draws the part of one triangle that lies in one tile. For non-projective textures the tile-local
// coordinates are written into the mesh's vertex records for the time of the call, since the
// tessellator callbacks read them there. Each way out after that must call restore, or a triangle
// sharing a vertex would map a coordinate that is already mapped.
void MeshDraw::drawTileTriangle(int i, int x, int y, const TexAreaMapping& area, bool direct, bool projective,
                                bool& run) {
    const MeshEl* e = nullptr;
    if (!elementDrawable(i, e)) return;
    TileDrawContext& c = tileContext;
    c.element = i;
    c.tileX = x;
    c.tileY = y;
    float* records[3];
    float stored[3][2];
    P2D local[3];
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
        records[k] = recordOf(vertices_, e->getVertex(k));
        float* t = records[k] + texOffset;
        stored[k][0] = t[0];
        stored[k][1] = t[1];
        const P2D p = textureSpace(area, direct, projective, t[0], t[1]);
        // With 4 columns, 0.6 becomes 2.4 tiles: 0.4 in tile 2, which is inside, and 1.4 in tile
        // 1, which is outside and calls for a cut.
        local[k] = P2D(p.x * tileColumns - x, p.y * tileRows - y);
        if (local[k].x < 0 || local[k].x > 1 || local[k].y < 0 || local[k].y > 1) inside = false;
        if (!projective) {
            t[0] = static_cast<float>(local[k].x);
            t[1] = static_cast<float>(local[k].y);
        }
    }
    auto restore = [&] {
        for (int k = 0; k < 3; ++k) {
            records[k][texOffset] = stored[k][0];
            records[k][texOffset + 1] = stored[k][1];
        }
    };
    if (inside) {
        // The run stays open after the call so that neighbouring whole triangles share one
        // glBegin. Between them only vertex calls are legal, so nothing here may change other GL
        // state.
        if (!run) glBegin(GL_TRIANGLES);
        run = true;
        for (int k = 0; k < 3; ++k) {
            if (renderMode.textured) {
                if (projective) {
                    double h[4];
                    area.mapHomogeneous(stored[k][0], stored[k][1], h);
                    glTexCoord4d(tileColumns * h[0] - x * h[3], tileRows * h[1] - y * h[3], h[2], h[3]);
                } else {
                    clampCoordinate(records[k] + texOffset, textureBorder);
                    glTexCoord2fv(records[k] + texOffset);
                }
            }
            glArrayElement(e->getVertex(k));
        }
        restore();
        return;
    }

    const Tr2D triangle(local[0], local[1], local[2]);
    const bool ccw = triangle.orientation() == 2;
    // The square is listed in the turning direction of the triangle. Were they opposed, their
    // windings would cancel to 0 in the overlap and the cut would come out empty.
    const P2D corners[4] = {P2D(0, 0), ccw ? P2D(1, 0) : P2D(0, 1), P2D(1, 1), ccw ? P2D(0, 1) : P2D(1, 0)};
    V3D weights[4];
    bool allInside = true;
    for (int k = 0; k < 4; ++k) {
        // Expresses each tile corner in the triangle's vertices. For the local triangle (-1, -1),
        // (3, -1), (-1, 3), corner (0, 0) has the weights 0.5, 0.25, 0.25 and corner (1, 1) has 0,
        // 0.5, 0.5. With no negative weight at any corner, the whole tile lies inside the
        // triangle.
        weights[k] = triangle.Bary(corners[k]);
        // Proper weights add up to 1, so three zeros can only mean that none were found. An open
        // run is left as it is, because nothing has been emitted.
        if (weights[k].x == 0 && weights[k].y == 0 && weights[k].z == 0) {  // degenerate, reported
            restore();
            return;
        }
        if (weights[k].x < 0 || weights[k].y < 0 || weights[k].z < 0) allInside = false;
    }
    const int n = vertices_->getNumValues();
    for (int k = 0; k < 4; ++k) {
        float* out = scratch.data() + static_cast<std::size_t>(k) * n;
        // Mixes whole records, so position, normal and texture coordinate of a corner all follow
        // from the same weights. A corner outside the triangle is extrapolated in its plane, which
        // is enough for cutting.
        for (int j = 0; j < n; ++j)
            out[j] = static_cast<float>(weights[k].x * records[0][j] + weights[k].y * records[1][j] +
                                        weights[k].z * records[2][j]);
        if (c.hasNormals) {
            float* nr = out + normalOffset;
            const double length = std::sqrt(nr[0] * nr[0] + nr[1] * nr[1] + nr[2] * nr[2]);
            if (length > 0)
                for (int j = 0; j < 3; ++j) nr[j] = static_cast<float>(nr[j] / length);
        }
    }
    // The pieces are primitives of their own: the run of whole triangles ends.
    if (run) glEnd();
    run = false;
    GLUtesselator* tess = tessellator;
    // Every contour lies in the plane of the triangle's positions and runs in
    // its orientation (the square corners are barycentric combinations of its
    // vertices, ordered the way it turns), so the plane's normal taken in that
    // orientation is what the tessellator would find: it projects the same way
    // and the square alone has the positive winding it needs.
    const double e1[3] = {double(records[1][0]) - records[0][0], double(records[1][1]) - records[0][1],
                          double(records[1][2]) - records[0][2]};
    const double e2[3] = {double(records[2][0]) - records[0][0], double(records[2][1]) - records[0][1],
                          double(records[2][2]) - records[0][2]};
    double normal[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                        e1[0] * e2[1] - e1[1] * e2[0]};
    // Positions out of range: the tessellator reports them and finds its own.
    if (!std::isfinite(normal[0]) || !std::isfinite(normal[1]) || !std::isfinite(normal[2]))
        normal[0] = normal[1] = normal[2] = 0.0;
    gluTessNormal(tess, normal[0], normal[1], normal[2]);
    // Looked up before the polygon starts, because the vertex callbacks send this stored normal
    // without computing it.
    if (!c.mode.smooth && c.hasNormals) c.hasFlatNormal = flatNormalOf(c, c.flatNormal);
    // A tile wholly inside the triangle needs just the square, whose winding is 1, so the positive
    // rule keeps it. Otherwise both contours are given and the overlap has winding 2.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE,
                    allInside ? GLU_TESS_WINDING_POSITIVE : GLU_TESS_WINDING_ABS_GEQ_TWO);
    gluTessBeginPolygon(tess, &tileContext);
    // Each vertex has its own slot, 0 to 2 for the triangle and 3 to 6 for the square. The
    // tessellator may refer to them until the polygon ends, so no slot is reused within the
    // polygon.
    GLdouble coords[7][3];
    if (!allInside) {
        gluTessBeginContour(tess);
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < 3; ++j) coords[k][j] = records[k][j];
            gluTessVertex(tess, coords[k], records[k]);
        }
        gluTessEndContour(tess);
    }
    gluTessBeginContour(tess);
    for (int k = 0; k < 4; ++k) {
        float* out = scratch.data() + static_cast<std::size_t>(k) * n;
        for (int j = 0; j < 3; ++j) coords[3 + k][j] = out[j];
        gluTessVertex(tess, coords[3 + k], out);
    }
    gluTessEndContour(tess);
    // The callbacks for the finished pieces run at the latest inside this call and read the
    // tile-local coordinates, so restore has to wait until after it.
    gluTessEndPolygon(tess);
    restore();
}

void MeshDraw::drawTileTriangles(const std::vector<int>& list, int x, int y, const TexAreaMapping& area,
                                 bool direct, bool projective) {
    // The elements of a tile lie scattered over the mesh: the slot of each
    // element in the mesh's list is fetched three steps ahead, the element
    // two and its vertex records one step ahead of drawing.
    constexpr std::size_t kAhead = 8;
    const std::size_t count = list.size();
    const int n = vertices_->getNumVertices();
    const PointerArray& held = mesh_->elements;
    auto fetchSlot = [&](std::size_t j) {
        // The unsigned comparison turns a negative index into a large one, so a single test covers
        // both ends of the range.
        if (j < count && static_cast<unsigned>(list[j]) < static_cast<unsigned>(held.count))
            __builtin_prefetch(held.items + list[j]);
    };
    auto fetchElement = [&](std::size_t j) {
        if (j < count)
            if (const MeshEl* e = mesh_->element(list[j])) __builtin_prefetch(e);
    };
    auto fetchRecords = [&](std::size_t j) {
        if (j >= count) return;
        const MeshEl* e = mesh_->element(list[j]);
        // Lists built for a single tile hold unfiltered elements, so the vertex count and indices
        // are checked before any record address is formed.
        if (!e || e->vertexCount() < 3) return;
        for (int k = 0; k < 3; ++k) {
            const int v = e->getVertex(k);
            if (v >= 0 && v < n) __builtin_prefetch(recordOf(vertices_, v));
        }
    };
    // Primes the window: before the first triangle is drawn, 24 slots, 16 elements and 8 sets of
    // vertex records have been asked for. The drawing loop then keeps these distances.
    for (std::size_t j = 0; j < 3 * kAhead; ++j) fetchSlot(j);
    for (std::size_t j = 0; j < 2 * kAhead; ++j) fetchElement(j);
    for (std::size_t j = 0; j < kAhead; ++j) fetchRecords(j);
    // Consecutive whole triangles share one run of GL triangles.
    bool run = false;
    for (std::size_t j = 0; j < count; ++j) {
        fetchSlot(j + 3 * kAhead);
        fetchElement(j + 2 * kAhead);
        fetchRecords(j + kAhead);
        drawTileTriangle(list[j], x, y, area, direct, projective, run);
    }
    if (run) glEnd();
}

// ---------------------------------------------------------------- tiled path

void MeshDraw::drawTiled(unsigned int texture) {
    TextureAccess* access = textureAccess();
    TiledState state;
    TexAreaMapping area;
    if (!startTiledDraw(texture, false, state, area)) return;
    const bool direct = area.axisAligned && area.direct;
    const int columns = tileColumns, rows = tileRows;
    const int currentColumns = std::max(1, access->getImageWidth(texture));
    const int currentRows = std::max(1, access->getImageHeight(texture));
    // The lists may have been built for a coarser grid than the texture has now. With 4 columns in
    // the lists and 8 in the texture the step is 2, so list column 3 asks for texture column 6.
    const int sx = currentColumns == columns ? 1 : currentColumns / columns;
    const int sy = currentRows == rows ? 1 : currentRows / rows;
    const void* group = currentShareGroup();
    ListBlock& block = listBlocks[group];
    bool compiling = false;
    // A count of 0 means that no names have been reserved for this share group. If glGenLists
    // returns 0, the count stays 0 and the triangles are sent directly on every draw.
    if (block.count == 0) {
        block.first = glGenLists(columns * rows);
        block.count = block.first ? columns * rows : 0;
        compiling = block.count != 0;
    }
    Material* record = MaterialManager::instance().get(materialHandle(material));
    const CMeshGrid* grid = record ? record->meshGrid.get() : nullptr;
    auto gridLevel = [&](int gx, int gy) { return grid ? grid->level(gx, gy) : -1; };
    const bool ecw = access->isEcwTexture(texture);
    // All tiles of an ECW raster are requested before the first is drawn. A level of INT_MAX
    // belongs to a cell that covers no pixels, and such a tile is requested with 0 instead of 2.
    if (ecw) {
        for (int x = 0; x < columns; ++x)
            for (int y = 0; y < rows; ++y)
                access->requestTile(texture, x * sx, (rows - 1 - y) * sy,
                                    gridLevel(x * sx, y * sy) == INT_MAX ? 0 : 2);
    }
    ++frameCounter;
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const std::vector<int>& list = (*tileLists)[static_cast<std::size_t>(y) * columns + x];
            if (!list.empty()) {
                // The tile's texture and matrix are set outside the display list. A replayed list
                // therefore holds geometry alone, and the texture level can change from draw to
                // draw.
                glEnable(GL_TEXTURE_2D);
                if (dispManager->singleLevelTextures) {
                    access->updateArea(texture, x * sx, (rows - 1 - y) * sy, 0);
                } else {
                    const int level = gridLevel(x, y);
                    if (!ecw || level != INT_MAX) {
                        if (!access->updateArea(texture, x, rows - 1 - y, level) && ecw)
                            std::printf("ERROR\n");
                    }
                }
                loadFlippedTextureMatrix();
                if (ecw) {
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                                    static_cast<DispOpenGL*>(dispManager)->mipMapping
                                        ? GL_LINEAR_MIPMAP_LINEAR
                                        : GL_LINEAR);
                    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                }
            }
            const GLuint name = block.first + static_cast<GLuint>(y * columns + x);
            if (compiling) {
                // Empty tiles are compiled too, so each name of the block refers to an existing
                // list on later draws.
                glNewList(name, GL_COMPILE_AND_EXECUTE);
                drawTileTriangles(list, x, y, area, direct, false);
                glEndList();
            } else if (block.count && glIsList(name)) {
                glCallList(name);
            } else if (!block.count) {
                drawTileTriangles(list, x, y, area, direct, false);
            }
        }
    }
    finishTiledDraw(state);
}

// ---------------------------------------------------------------- projective tiled path

void MeshDraw::drawTiledProjective(unsigned int texture) {
    TextureAccess* access = textureAccess();
    TiledState state;
    TexAreaMapping area;
    if (!startTiledDraw(texture, true, state, area)) return;
    const int columns = tileColumns, rows = tileRows;
    Material* record = MaterialManager::instance().get(materialHandle(material));
    const CMeshGrid* grid = record ? record->meshGrid.get() : nullptr;
    ++frameCounter;
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < rows; ++y) {
            const std::vector<int>& list = (*tileLists)[static_cast<std::size_t>(y) * columns + x];
            // This path keeps no display lists, so an empty tile can be left out entirely.
            if (list.empty()) continue;
            glEnable(GL_TEXTURE_2D);
            const int level = dispManager->singleLevelTextures || !grid ? -1 : grid->level(x, rows - 1 - y);
            access->updateArea(texture, x, rows - 1 - y, level);
            loadFlippedTextureMatrix();
            // The flag for direct coordinates is false, and projective is true: the triangles are
            // placed by the projective mapping, and their records keep the stored coordinates for
            // the vertex callback.
            drawTileTriangles(list, x, y, area, false, true);
        }
    }
    finishTiledDraw(state);
}

// ---------------------------------------------------------------- shared-tile path

void MeshDraw::drawSharedTiles(unsigned int texture) {
    // Draws whole triangles without cutting: each element is claimed by one tile, whose number
    // goes into its user word. No tessellator and no tile lists are involved, so it ends with
    // endTiled alone.
    TextureAccess* access = textureAccess();
    TiledState state;
    if (!beginTiled(state)) {
        endTiled(state);
        return;
    }
    updateTileLevels(texture);
    const int columns = std::max(1, access->getImageWidth(texture));
    const int rows = std::max(1, access->getImageHeight(texture));
    tileColumns = columns;
    tileRows = rows;
    Material* record = MaterialManager::instance().get(materialHandle(material));
    const CMeshGrid* grid = record ? record->meshGrid.get() : nullptr;
    const double w = boundsMax.x - boundsMin.x, h = boundsMax.y - boundsMin.y;
    const bool lineStrip = dispManager->passRenderMode.code == 0;
    const int count = mesh_->elementCount();
    const int n = vertices_->getNumVertices();
    std::vector<int> computed;  // vertices given a coordinate for this draw only
    // Every second draw visits the tiles in reverse. The first tile that accepts an unclaimed
    // element keeps it, so the direction decides who gets an element lying across a border.
    const bool backwards = (++frameCounter % 2) == 0;
    auto local = [&](const P3D& p, double x0, double y0, double x1, double y1) {
        return P2D((p.x - x0) / (x1 - x0), (p.y - y0) / (y1 - y0));
    };
    for (int xi = 0; xi < columns; ++xi) {
        for (int yi = 0; yi < rows; ++yi) {
            const int x = backwards ? columns - 1 - xi : xi;
            const int y = backwards ? rows - 1 - yi : yi;
            const double x0 = x * w / columns, x1 = (x + 1) * w / columns;
            const double y0 = y * h / rows, y1 = (y + 1) * h / rows;
            auto strictlyInside = [&](const P3D& p) { return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1; };
            // Counted from 1 because group 0 marks an element without a tile. With 4 columns, the
            // tile at x 1 and y 2 has number 10.
            const int tile = y * columns + x + 1;
            glEnable(GL_TEXTURE_2D);
            if (dispManager->singleLevelTextures)
                access->updateArea(texture, 0, 0, -1);
            else
                access->updateArea(texture, x, rows - 1 - y, grid ? grid->level(x, rows - 1 - y) : -1);
            loadFlippedTextureMatrix();
            glBegin(lineStrip ? GL_LINE_STRIP : GL_TRIANGLES);
            for (int i = 0; i < count; ++i) {
                MeshEl* e = mesh_->element(i);
                if (!e || e->deleted || elementHidden(e)) continue;
                int v[3];
                bool valid = true;
                for (int k = 0; k < 3; ++k) {
                    v[k] = e->getVertex(k);
                    if (v[k] < 0 || v[k] >= n) valid = false;
                }
                if (!valid) continue;
                // The claim stays in the element after the draw, so later draws skip this search.
                // A corner exactly on a border counts for neither neighbour; the centroid decides
                // when no corner lies strictly inside.
                if (elementGroup(e) == 0) {
                    P3D p[3] = {vertices_->getP3D(v[0]), vertices_->getP3D(v[1]), vertices_->getP3D(v[2])};
                    bool take = strictlyInside(p[0]) || strictlyInside(p[1]) || strictlyInside(p[2]);
                    if (!take) {
                        const P3D centroid((p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3, 0);
                        take = strictlyInside(centroid);
                    }
                    if (take) {
                        setElementGroup(e, tile);
                        // Corners outside the claiming tile get (-1, -1), a marker for a
                        // coordinate to be worked out when the vertex is used.
                        for (int k = 0; k < 3; ++k)
                            vertices_->setTexCoord(
                                v[k], strictlyInside(p[k]) ? local(p[k], x0, y0, x1, y1) : P2D(-1, -1));
                    }
                }
                if (elementGroup(e) != tile) continue;
                // Restarts the strip for each element so that no line joins two triangles. The
                // loop below then sends the first vertex a fourth time to close the outline.
                if (lineStrip) {
                    glEnd();
                    glBegin(GL_LINE_STRIP);
                }
                for (int k = 0; k < (lineStrip ? 4 : 3); ++k) {
                    const int vk = v[k % 3];
                    P2D t = vertices_->getTexCoord(vk);
                    if (t.x == -1 && t.y == -1) {
                        t = local(vertices_->getP3D(vk), x0, y0, x1, y1);
                        vertices_->setTexCoord(vk, t);
                        computed.push_back(vk);
                    }
                    if (renderMode.textured) {
                        float tc[2] = {static_cast<float>(t.x), static_cast<float>(t.y)};
                        clampCoordinate(tc, textureBorder);
                        glTexCoord2fv(tc);
                    }
                    glArrayElement(vk);
                }
            }
            glEnd();
            // A marked vertex may belong to elements of several tiles and needs a different local
            // coordinate in each. Putting the marker back after the tile makes the next one
            // compute its own.
            for (int vk : computed) vertices_->setTexCoord(vk, P2D(-1, -1));
            computed.clear();
        }
    }
    endTiled(state);
}

// ---------------------------------------------------------------- GL resources

void MeshDraw::releaseGL() {
    // The shared-tile path creates neither tile lists nor display lists, so there is nothing to
    // release.
    if (sharedTiles) return;
    deleteTileLists();
    auto it = listBlocks.find(currentShareGroup());
    if (it != listBlocks.end()) {
        // Deleting names needs a current context. The map entry is dropped either way, so the next
        // tiled draw in this group reserves names again.
        if (it->second.count && QOpenGLContext::currentContext())
            glDeleteLists(it->second.first, it->second.count);
        listBlocks.erase(it);
    }
}

// ---------------------------------------------------------------- projected pictures

void MeshDraw::drawProjTexMesh() {
    // Leaves before any GL state is changed, so these cases need no restoring. The mesh must
    // really be a ProjTexMesh, as the cast below does not check it.
    if (!mesh_ || !ensureVertexArray() || vertices_->getDimension() != 3 || renderMode.code == 15) return;
    auto* projected = static_cast<ProjTexMesh*>(mesh_);
    const RenderMode& mode = renderMode;
    DispManager* display = dispManager;
    bool fogWasOn, lightingWasOn;
    suspendFogAndLighting(mode.colourMode, fogWasOn, lightingWasOn);
    glFrontFace(frontFace);
    // Runs until there is one entry per name, so it does its work on the first draw. A picture
    // that cannot be set up is stored as null, which keeps the indices equal to the picture
    // numbers and avoids another attempt on each draw.
    while (pictureTextures_.size() < pictureNames.size()) {
        static const float white[3] = {1.0f, 1.0f, 1.0f};
        DisplayTexture* t =
            display->setupTextureFile(pictureNames[pictureTextures_.size()].c_str(), 15, white);
        if (t) t->setWrapMode(GL_CLAMP);
        pictureTextures_.push_back(t);
    }
    MaterialManager& materials = MaterialManager::instance();
    const Material* record = materials.get(materialHandle(material));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
              static_cast<GLint>(materialTextureEnvMode(record ? record->textureMode : 0)));
    glShadeModel(mode.smooth ? GL_SMOOTH : GL_FLAT);
    bool twoSidedOn = false;
    if (applyFaceMode(mode.faceMode, true) && twoSided) {
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        twoSidedOn = true;
    }
    if (mode.textured)
        glEnable(GL_TEXTURE_2D);
    else
        glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    const double base[3] = {record ? record->diffuse[0] : 1.0, record ? record->diffuse[1] : 1.0,
                            record ? record->diffuse[2] : 1.0};
    const bool normals = (vertices_->getMode() & 4) != 0;

    PointerArray lists[3];
    int boundPicture = -1;
    const int count = mesh_->elementCount();
    for (int i = 0; i < count; ++i) {
        const MeshEl* e = nullptr;
        if (!elementDrawable(i, e)) continue;
        std::vector<const TexCoordRecord*> records[3];
        // Starts at the largest value so that the minimum over the three corners wins: with 3, 2
        // and 3 records, two layers are drawn.
        std::size_t layers = SIZE_MAX;
        for (int k = 0; k < 3; ++k) {
            projected->collectTexCoords(e->getVertex(k), lists[k]);
            for (int j = 0; j < lists[k].count; ++j)
                records[k].push_back(static_cast<const TexCoordRecord*>(lists[k].get(j)));
            // Ordering each corner's records by picture number lines up equal pictures at the same
            // position, since a layer takes one record from each corner by index.
            std::stable_sort(
                records[k].begin(), records[k].end(),
                [](const TexCoordRecord* a, const TexCoordRecord* b) { return a->picNo < b->picNo; });
            layers = std::min(layers, records[k].size());
        }
        // A corner without any record leaves nothing to project, so the triangle is drawn once
        // without texture. Texturing is switched back on afterwards for the triangles that follow.
        if (layers == 0) {
            glDisable(GL_TEXTURE_2D);
            glBegin(GL_TRIANGLES);
            if (!mode.smooth && normals) {
                // This path does not go through beginTiled, so the three context fields that the
                // normal lookup reads are filled here.
                tileContext.vertices = vertices_;
                tileContext.mesh = mesh_;
                tileContext.element = i;
                emitFlatNormal(tileContext);
            }
            for (int k = 0; k < 3; ++k) glArrayElement(e->getVertex(k));
            glEnd();
            if (mode.textured) glEnable(GL_TEXTURE_2D);
            continue;
        }
        bool firstDrawn = true;
        for (std::size_t layer = 0; layer < layers; ++layer) {
            const int picture = records[0][layer]->picNo;
            if (picture < 0 || picture >= static_cast<int>(pictureTextures_.size()) ||
                !pictureTextures_[picture])
                continue;
            // Neighbouring triangles often use the same picture, so it is bound only on a change.
            if (picture != boundPicture && mode.textured) pictureTextures_[picture]->bind(-1);
            boundPicture = picture;
            bool alphaTest = false;
            for (int k = 0; k < 3; ++k) {
                const float* c = records[k][layer]->coord;
                if (c[2] != 0 && (c[0] / c[2] < 0 || c[1] / c[2] > 1)) alphaTest = true;
            }
            if (alphaTest) {
                // Drops fragments that are almost fully transparent, so they neither blend nor
                // write depth.
                glEnable(GL_ALPHA_TEST);
                glAlphaFunc(GL_GREATER, 0.001f);
            }
            double alpha = 1.0;
            if (!firstDrawn) {
                const double weight = pictureTextures_[picture]->blendWeight();
                // Without a weight of its own, layer n gets 1 / (n + 1), which averages the
                // pictures evenly when none is skipped: A, then (A + B) / 2, then two thirds of
                // that plus C / 3, which is (A + B + C) / 3. The first picture drawn is opaque, so
                // what lies behind does not shine through.
                alpha = weight != -1.0 ? weight : (alphaTest ? 1.0 : 1.0 / static_cast<double>(layer + 1));
            }
            firstDrawn = false;
            glBegin(GL_TRIANGLES);
            for (int k = 0; k < 3; ++k) {
                const float* c = records[k][layer]->coord;
                // The third stored value goes out as q, so GL divides by it per fragment and the
                // picture is projected without bending inside the triangle.
                if (mode.textured) glTexCoord4d(c[0], c[1], 0.0, c[2]);
                // Colour material feeds this colour into the diffuse term, which is how the
                // layer's alpha reaches the blending even with lighting on.
                glColor4d(base[0], base[1], base[2], alpha);
                glArrayElement(e->getVertex(k));
            }
            glEnd();
            if (alphaTest) glDisable(GL_ALPHA_TEST);
        }
    }
    restoreFogAndLighting(fogWasOn, lightingWasOn);
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
    if (twoSidedOn) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glFrontFace(GL_CCW);
}
