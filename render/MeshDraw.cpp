/*
 * Draws a triangle mesh through fixed-function OpenGL, either straight away or from a display
 * list. draw() picks the path: it replays the list if there is one, draws named elements for
 * selection, and otherwise sends the material, creates the texture on first use and goes to a tile
 * path or to drawElements(). The element path asks elementDrawable() about each element and lets
 * emitElement() send its corners according to the render mode. Mesh and vertex array are reference
 * counted and shared with other holders. Since GL state is global, the drawing methods put back
 * fog, lighting, depth writes and the texture matrix before they return.
 */
#include "render/MeshDraw.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

#include "geometry/core/Plane.h"
#include "geometry/meshes/GrVertexArray.h"
#include "geometry/meshes/PolygonalMesh.h"
#include "render/DispManager.h"
#include "render/DisplayTexture.h"
#include "render/Material.h"
#include "render/ProjectiveCamera.h"
#include "render/TextureAccess.h"

namespace {

constexpr int kNormalBit = 4;
constexpr int kColourBit = 2;
constexpr int kTextureBit = 8;

// The camera through which the mesh drawables choose tile levels.
ProjectiveCamera& levelCamera() {
    // One camera serves all meshes, so it carries nothing over from one mesh to the next: draw()
    // loads it from the display manager and from GL before each use.
    static ProjectiveCamera* camera = new ProjectiveCamera(1);
    return *camera;
}

void retain(RefCounter* object) {
    if (object) RefCounter_addRef(object);
}
void drop(RefCounter* object) {
    if (object) RefCounter_releaseAndDelete(object);
}

}  // namespace

// ---------------------------------------------------------------- set-up

MeshDraw::MeshDraw() : frontFace(GL_CCW) { pickDetail = 1; }

// The base part is copied first and the rest is left to the assignment operator, so the reference
// counting is written in one place.
MeshDraw::MeshDraw(const MeshDraw& other) : DrawableObject(other), frontFace(GL_CCW) { *this = other; }

MeshDraw& MeshDraw::operator=(const MeshDraw& other) {
    if (this == &other) return *this;
    DrawableObject::operator=(other);
    // The new objects are retained before the old ones are dropped, because both sides may hold
    // the same mesh and its count must not reach zero in between.
    retain(other.mesh_);
    retain(other.vertices_);
    drop(vertices_);  // the array may belong to the mesh: release it first
    drop(mesh_);
    mesh_ = other.mesh_;
    vertices_ = other.vertices_;
    // Tile lists are not shared between copies; the target discards its own.
    deleteTileLists();
    texCoordArrayFlag = other.texCoordArrayFlag;
    outlineOffsetFactor = other.outlineOffsetFactor;
    displayList = other.displayList;
    vertexArrayFlag = other.vertexArrayFlag;
    keepFog = other.keepFog;
    frontFace = other.frontFace;
    boundsMin = other.boundsMin;
    boundsMax = other.boundsMax;
    rawFloat = other.rawFloat;
    twoSided = other.twoSided;
    texOffset = other.texOffset;
    normalOffset = other.normalOffset;
    colourOffset = other.colourOffset;
    textureBorder = other.textureBorder;
    elementGroupFilter = other.elementGroupFilter;
    passCounter = other.passCounter;
    tileColumns = other.tileColumns;
    tileRows = other.tileRows;
    sharedTiles = other.sharedTiles;
    pickedElement = other.pickedElement;
    pictureNames = other.pictureNames;
    return *this;
}

MeshDraw::~MeshDraw() {
    deleteTileLists();
    drop(vertices_);  // the array may belong to the mesh: release it first
    drop(mesh_);
}

void MeshDraw::setMesh(PolygonalMesh* mesh, GrVertexArray* vertices, bool shared) {
    // References are taken before the old ones go (the same objects may come
    // again), and the array before its mesh (the mesh may own it).
    retain(mesh);
    retain(vertices);
    drop(vertices_);
    drop(mesh_);
    mesh_ = mesh;
    vertices_ = vertices;
    // The factor is a share of the bounding box diagonal, so 0.001 lifts the outline by 0.05 on a
    // mesh with a diagonal of 50.
    outlineOffsetFactor = 0.001;
    frontFace = GL_CCW;
    sharedTiles = shared;
}

void MeshDraw::deleteTileLists() {
    delete tileLists;
    tileLists = nullptr;
}

void MeshDraw::setDrawMode(bool mode) {
    if (mode == drawMode) return;
    // The release runs while drawMode still holds the old value, and an unchanged mode returns
    // earlier so that GL objects are not dropped for nothing.
    releaseGL();
    drawMode = mode;
}

// The user word packs the group into its low 16 bits and the hidden flag into bit 16, so 0x10005
// is a hidden element of group 5. Each setter masks its own part and leaves the other bits alone.
// A group outside 0 to 65535 is cut to 16 bits.
int MeshDraw::elementGroup(const MeshEl* e) { return e ? static_cast<int>(e->userWord & 0xFFFFu) : 0; }
bool MeshDraw::elementHidden(const MeshEl* e) { return e && (e->userWord & 0x10000u) != 0; }
void MeshDraw::setElementGroup(MeshEl* e, int group) {
    if (e) e->userWord = (e->userWord & ~0xFFFFu) | (static_cast<unsigned>(group) & 0xFFFFu);
}
void MeshDraw::setElementHidden(MeshEl* e, bool hidden) {
    if (e) e->userWord = hidden ? (e->userWord | 0x10000u) : (e->userWord & ~0x10000u);
}

// Fetches the mesh's own array when none was set and takes a reference to it, which the destructor
// or the next setMesh() gives back. False means there is neither an array nor a mesh that supplies
// one.
bool MeshDraw::ensureVertexArray() {
    if (!vertices_ && mesh_) {
        vertices_ = mesh_->getVertexArray();
        retain(vertices_);
    }
    return vertices_ != nullptr;
}

void MeshDraw::setHitPoint(double x, double y, double z) {
    P3D point(x, y, z);
    pickedElement = dispManager ? dispManager->names[1] : -1;
    const MeshEl* e = nullptr;
    // ensureVertexArray() has to come before elementDrawable(), which reads the vertex count
    // without a null test. If the picked element cannot be drawn, the point is kept as given.
    if (mesh_ && ensureVertexArray() && elementDrawable(pickedElement, e)) {
        const Plane plane(vertices_->getP3D(e->getVertex(0)), vertices_->getP3D(e->getVertex(1)),
                          vertices_->getP3D(e->getVertex(2)));
        P3D foot;
        // The picked point is moved onto the plane through the element's first three corners, so
        // the stored hit lies on the surface's plane and not merely near it.
        plane.project(point, foot);
        point = foot;
    }
    hitPoint = point;
    hasHitPoint = true;
}

void MeshDraw::openVA() {
    if (!ensureVertexArray()) {
        std::printf("Error in MeshDraw::openVA() : GrVertexArray doesn't exist!\n");
        return;
    }
    // The stride is in bytes, at 4 per float, while the offsets below are added to a float pointer
    // and so count floats. A record of 8 values gives a stride of 32. The position is expected at
    // the start of the record.
    const GLsizei stride = 4 * vertices_->getNumValues();
    const float* buffer = vertices_->getValues();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, buffer);
    // Normals are only switched on for smooth shading; in flat mode the array would otherwise
    // override the single normal set by flatNormal() at each glArrayElement call.
    if (renderMode.smooth && (vertices_->getMode() & kNormalBit)) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, buffer + vertices_->getNormalOffset());
    }
    if (texCoordArrayFlag && (vertices_->getMode() & kTextureBit)) {
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, buffer + vertices_->getTexCoordOffset());
    }
}

void MeshDraw::closeVA() {
    // All three arrays are switched off whatever openVA() enabled, since disabling an inactive
    // array is harmless in OpenGL.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void MeshDraw::compileList() {
    // When there is no list yet, this draw takes the full path outside the compile, so that a
    // texture and grid made on first use are created here and not during list recording.
    draw();
    if (vertexArrayFlag) openVA();
    if (displayList) glDeleteLists(displayList, 1);
    // The member must be 0 during the compile, or the nested draw() would call the old list
    // instead of recording the geometry. If no new list can be had, it stays 0 and later draws go
    // the direct way.
    displayList = 0;
    const GLuint list = glGenLists(1);
    if (list) {
        const bool saved = vertexArrayFlag;
        // Client array state is not stored in a list, but glArrayElement reads its data at compile
        // time, so the arrays have to be open now. Clearing the flag keeps the nested draw() from
        // closing them.
        vertexArrayFlag = false;  // the arrays are open around the compile
        glNewList(list, GL_COMPILE);
        draw();
        glEndList();
        vertexArrayFlag = saved;
        displayList = list;
    }
    if (vertexArrayFlag) closeVA();
}

// ---------------------------------------------------------------- dispatch

void MeshDraw::draw() {
    // The helper object below closes the arrays on every way out of the function, so the early
    // returns need no clean-up of their own.
    if (!visible) return;
    if (vertexArrayFlag) openVA();
    struct Closer {
        MeshDraw* self;
        ~Closer() {
            if (self->vertexArrayFlag) self->closeVA();
        }
    } closer{this};

    if (displayList) {
        glCallList(displayList);
        return;
    }
    // Mode 15 draws nothing. Mode 100, which paints element numbers as colours, also keeps a
    // ProjTexMesh on the ordinary path so that emitElement() is reached.
    if (!material || !dispManager || !mesh_ || renderMode.code == 15) return;
    if (mesh_->typeInfo().name() == "ProjTexMesh" && renderMode.code != 100) {
        drawProjTexMesh();
        return;
    }
    if (dispManager->selectionMode) {
        // Selection needs only geometry and names, so material, texture and tile work are passed
        // over.
        if (ensureVertexArray() && vertices_->getDimension() == 3) drawElements(true);
        return;
    }
    glFrontFace(frontFace);
    if (!ensureVertexArray() || vertices_->getDimension() != 3) return;

    MaterialManager& materials = MaterialManager::instance();
    const std::uint32_t handle = materialHandle(material);
    Material* record = materials.get(handle);
    TextureAccess* access = textureAccess();
    const int detail = materials.detailCount(handle);
    // A stale material reports -1 and still gets one pass; two detail pictures make three passes.
    const int passes = (detail > 0 ? detail : 0) + 1;
    for (passCounter = 0; passCounter < passes; ++passCounter) {
        if (passes > 1) deleteTileLists();
        float c[4];
        if (materials.getAmbient(handle, c)) glMaterialfv(GL_FRONT, GL_AMBIENT, c);
        if (materials.getDiffuse(handle, c)) glMaterialfv(GL_FRONT, GL_DIFFUSE, c);
        if (materials.getSpecular(handle, c)) glMaterialfv(GL_FRONT, GL_SPECULAR, c);
        if (materials.getEmissive(handle, c)) glMaterialfv(GL_FRONT, GL_EMISSION, c);
        glMaterialf(GL_FRONT, GL_SHININESS, materials.getShininess(handle));
        if (passCounter == 0) {
            // The first pass pushes filled faces slightly back in depth. Later passes draw the
            // same surface without the offset and so are not lost to equal depth values.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1, 1);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        unsigned int texture = 0;
        if (passCounter == 0 && record && record->hasTexture && access) {
            // Creation comes first because buildGrid() does nothing while the texture handle is 0.
            // The handle is kept in the record, so other meshes with this material reuse the
            // texture.
            if (record->texture == 0) {
                record->texture = access->createTexture(*record->textureDesc);
                materials.buildMeshGrid(handle, *vertices_);
            }
            materials.getTexture(handle, texture);
        }
        bool stop = false;
        if (texture) {
            ProjectiveCamera& camera = levelCamera();
            camera.setCamera(dispManager->camera);
            camera.updateFromGL();
            // Levels are chosen before any drawing, since both the plain bind below and
            // drawSingleTile() read them from the grid.
            record->updateTileLevels(camera);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                      static_cast<GLint>(materialTextureEnvMode(record->textureMode)));
            if (access->isMpfTexture(texture)) {
                const TexAreaMapping area = access->getActiveArea(texture);
                if (!area.axisAligned)
                    drawTiledProjective(texture);
                else if (area.direct && access->getImageWidth(texture) == 1 &&
                         access->getImageHeight(texture) == 1)
                    drawSingleTile(texture);
                else if (sharedTiles)
                    drawSharedTiles(texture);
                else
                    drawTiled(texture);
                // The tile paths cover the whole mesh by themselves, so the remaining detail
                // passes are skipped.
                stop = true;
            } else if (access->isEcwTexture(texture)) {
                drawTiled(texture);
                stop = true;
            } else {
                // The grid of an untiled texture has a single cell, so its level holds for the
                // whole mesh.
                access->bindTexture(texture,
                                    dispManager->singleLevelTextures ? 0 : record->meshGrid->level(0, 0));
                if (vertices_->getMode() & kTextureBit) {
                    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                              static_cast<GLint>(materialTextureEnvMode(record->textureMode)));
                    drawElements(false);
                } else {
                    stop = true;
                }
            }
        } else {
            drawElements(false);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        if (stop) break;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// ---------------------------------------------------------------- element path

bool MeshDraw::elementDrawable(int i, const MeshEl*& e) const {
    // The caller must have a vertex array. The element comes back through e, which may be set even
    // when the result is false. Only three corners are checked, as only those are drawn.
    e = mesh_ ? mesh_->element(i) : nullptr;
    if (!e || e->deleted || e->vertexCount() < 3) return false;
    const int n = vertices_->getNumVertices();
    for (int k = 0; k < 3; ++k) {
        const int v = e->getVertex(k);
        if (v < 0 || v >= n) return false;
    }
    // Without a filter the hidden flag decides. With one, only the group counts: under filter 3 an
    // element of group 3 is drawn even if it is flagged hidden.
    if (elementGroupFilter < 1) return !elementHidden(e);
    return elementGroup(e) == elementGroupFilter;
}

void MeshDraw::flatNormal(const MeshEl& e) const {
    V3D n = vertices_->getNormal(e.getVertex(0)) + vertices_->getNormal(e.getVertex(1)) +
            vertices_->getNormal(e.getVertex(2));
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Opposing or zero normals can add up to a zero vector, which is passed on as it is to avoid
    // dividing by zero.
    if (length > 0) n = n * (1.0 / length);
    glNormal3d(n.x, n.y, n.z);
}

void MeshDraw::emitVertex(int v, const RenderMode& mode, bool outline, double offset) const {
    const float* r = vertices_->getValues() + static_cast<std::size_t>(v) * vertices_->getNumValues();
    // The outline test comes first, because a shifted position has to be computed and cannot be
    // taken from the array as it stands. The other branches ignore offset.
    if (outline) {
        const P3D p = vertices_->getP3D(v);
        const V3D n = vertices_->getNormal(v);
        glVertex3d(p.x + n.x * offset, p.y + n.y * offset, p.z + n.z * offset);
    } else if (mode.colourMode == 1) {
        // glArrayElement needs the arrays opened by openVA(), and also sends the normal and
        // texture coordinate of each array that is enabled.
        glArrayElement(v);
    } else if (rawFloat) {
        glVertex3fv(r);
    } else {
        const P3D p = vertices_->getP3D(v);
        glVertex3d(p.x, p.y, p.z);
    }
}

void MeshDraw::emitElement(int i, const MeshEl& e, const RenderMode& mode, bool outline,
                           double offset) const {
    const bool normals = (vertices_->getMode() & kNormalBit) != 0;
    const bool colours = (vertices_->getMode() & kColourBit) != 0;
    const bool texCoords = (vertices_->getMode() & kTextureBit) != 0;
    const float* values = vertices_->getValues();
    const int stride = vertices_->getNumValues();
    // The helpers send one attribute each, read straight from the record when rawFloat is set and
    // through the array's accessors otherwise. They must run before emitVertex(), because GL
    // attaches the current attributes to a vertex as it is issued.
    auto texCoord = [&](int v) {
        if (!mode.textured || !texCoords) return;
        if (rawFloat)
            glTexCoord2fv(values + static_cast<std::size_t>(v) * stride + texOffset);
        else {
            const P2D t = vertices_->getTexCoord(v);
            glTexCoord2d(t.x, t.y);
        }
    };
    auto normal = [&](int v) {
        if (rawFloat)
            glNormal3fv(values + static_cast<std::size_t>(v) * stride + normalOffset);
        else {
            const V3D n = vertices_->getNormal(v);
            glNormal3d(n.x, n.y, n.z);
        }
    };
    auto colour = [&](int v) {
        if (!colours) return;
        if (rawFloat)
            glColor3fv(values + static_cast<std::size_t>(v) * stride + colourOffset);
        else {
            const RGBAColor c = vertices_->getColor(v);
            glColor3d(c.r, c.g, c.b);
        }
    };
    const bool withMaterial = MaterialManager::instance().get(materialHandle(material)) != nullptr;

    if (mode.code == 100) {
        // The element index is split into three bytes, red highest. Index 70000 becomes 1, 17 and
        // 112, since 1 * 65536 + 17 * 256 + 112 = 70000. Indices up to 16777215 stay distinct.
        glColor3f(static_cast<float>(i >> 16) / 255.0f, static_cast<float>((i >> 8) & 255) / 255.0f,
                  static_cast<float>(i & 255) / 255.0f);
        for (int k = 0; k < 3; ++k) glArrayElement(e.getVertex(k));
        return;
    }
    switch (mode.colourMode) {
        case 0:
        case 3:
            // A valid material supplies the colour through the lighting state, so the mode's own
            // colour is sent only without one.
            if (!withMaterial) {
                const RGBAColor& c = mode.colourMode == 0 ? mode.colour : mode.secondColour;
                glColor3f(c.r, c.g, c.b);
            }
            for (int k = 0; k < 3; ++k) {
                const int v = e.getVertex(k);
                if (mode.smooth && normals) normal(v);
                emitVertex(v, mode, outline, offset);
            }
            break;
        case 1:
            if (!mode.smooth && normals) flatNormal(e);
            for (int k = 0; k < 3; ++k) {
                const int v = e.getVertex(k);
                texCoord(v);
                if (mode.smooth && normals) normal(v);
                emitVertex(v, mode, outline, offset);
            }
            break;
        case 4:
        case 5:
            // Flat shading sends one colour for the whole element, the mean of its corners: reds
            // of 0, 0.5 and 1 give 0.5. A valid material suppresses that colour. Mode 5 adds
            // normals for lighting, while mode 4 runs unlit and sends none.
            if (!mode.smooth) {
                if (!withMaterial && colours) {
                    double r = 0, g = 0, b = 0;
                    for (int k = 0; k < 3; ++k) {
                        const RGBAColor c = vertices_->getColor(e.getVertex(k));
                        r += c.r;
                        g += c.g;
                        b += c.b;
                    }
                    glColor3d(r / 3, g / 3, b / 3);
                }
                if (mode.colourMode == 5 && normals) flatNormal(e);
            }
            for (int k = 0; k < 3; ++k) {
                const int v = e.getVertex(k);
                texCoord(v);
                if (mode.smooth) {
                    colour(v);
                    if (mode.colourMode == 5 && normals) normal(v);
                }
                emitVertex(v, mode, outline, offset);
            }
            break;
        default:  // colour mode 2 draws nothing
            break;
    }
}

// Returns true only for mode 2, where both sides are filled, so that the caller can then consider
// two-sided lighting. Modes 3 and 4 set one side and leave the other side's mode as it was.
bool MeshDraw::applyFaceMode(int faceMode, bool frontOnlyForLines) {
    const GLenum lineFace = frontOnlyForLines ? GL_FRONT : GL_FRONT_AND_BACK;
    switch (faceMode) {
        case 0:
            glPolygonMode(lineFace, GL_POINT);
            break;
        case 1:
            glPolygonMode(lineFace, GL_LINE);
            break;
        case 2:
            glPolygonMode(GL_FRONT, GL_FILL);
            glPolygonMode(GL_BACK, GL_FILL);
            return true;
        case 3:
            glPolygonMode(GL_FRONT, GL_FILL);
            break;
        case 4:
            glPolygonMode(GL_BACK, GL_FILL);
            break;
        default:
            break;
    }
    return false;
}

void MeshDraw::loadFlippedTextureMatrix() {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // GL applies the scaling first and the shift second, which maps t to 1 - t: 0.25 becomes -0.25
    // and then 0.75. The matrix mode goes back to model view, where other code continues.
    glTranslated(0, 1, 0);
    glScaled(1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
}

void MeshDraw::loadIdentityTextureMatrix() {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

bool MeshDraw::blendTransparent() {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    // True means that this call switched depth writes off and the caller has to switch them on
    // again; a mask that was already off is reported as false and not touched.
    if (!depthWrites) return false;
    glDepthMask(GL_FALSE);
    return true;
}

void MeshDraw::suspendFogAndLighting(int colourMode, bool& fogWasOn, bool& lightingWasOn) const {
    fogWasOn = lightingWasOn = false;
    if (!keepFog) {
        glDisable(GL_FOG);
        // The flags come from the display manager's settings, not from GL, so fog or lighting is
        // switched back on only where the display wants it.
        fogWasOn = dispManager->fogOn;
    }
    if (colourMode == 4) {
        glDisable(GL_LIGHTING);
        lightingWasOn = dispManager->lightingOn;
    }
}

void MeshDraw::restoreFogAndLighting(bool fogWasOn, bool lightingWasOn) {
    if (fogWasOn) glEnable(GL_FOG);
    if (lightingWasOn) glEnable(GL_LIGHTING);
}

void MeshDraw::drawElements(bool selection) {
    // The mode is copied because the outline pass rewrites it, while colourMode keeps the original
    // value for the clean-up at the end.
    RenderMode mode = renderMode;
    const int colourMode = mode.colourMode;
    DispManager* display = dispManager;
    bool fogWasOn, lightingWasOn;
    suspendFogAndLighting(colourMode, fogWasOn, lightingWasOn);
    // emitElement() uses these offsets for raw records, so they are refreshed before any vertex is
    // sent.
    texOffset = vertices_->getTexCoordOffset();
    normalOffset = vertices_->getNormalOffset();
    colourOffset = vertices_->getColorOffset();

    MaterialManager& materials = MaterialManager::instance();
    const std::uint32_t handle = materialHandle(material);
    // Filled faces in colour mode 3 take two passes, first the surface and then its edges in the
    // second colour.
    const int passes = mode.faceMode == 2 && mode.colourMode == 3 ? 2 : 1;
    bool outline = false, depthOff = false, textureMatrixSet = false, twoSidedOn = false;
    double offset = 0.0;
    for (int pass = 0; pass < passes; ++pass) {
        glShadeModel(mode.smooth ? GL_SMOOTH : GL_FLAT);
        if (applyFaceMode(mode.faceMode, false) && twoSided) {
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
            twoSidedOn = true;
        }
        if (mode.textured && !selection) {
            glEnable(GL_TEXTURE_2D);
            display->texturing = true;
            loadFlippedTextureMatrix();
            textureMatrixSet = true;
        } else {
            glDisable(GL_TEXTURE_2D);
            display->texturing = false;
        }
        if (mode.colourMode == 4 || mode.colourMode == 5) {
            glColorMaterial(GL_FRONT, GL_DIFFUSE);
            glEnable(GL_COLOR_MATERIAL);
        }
        bool transparent = false;
        float c[4];
        if (materials.getDiffuse(handle, c)) transparent = c[3] != 1.0f;
        if (materials.getAmbient(handle, c)) transparent = c[3] != 1.0f;
        if (materials.getSpecular(handle, c)) transparent = c[3] != 1.0f;
        // The flag is only ever set, not cleared: in a second pass blendTransparent() finds depth
        // writes already off and returns false, yet they still have to be restored.
        if (transparent && blendTransparent()) depthOff = true;
        const bool naming = selection && pass == 0 && pickDetail == 1;
        if (naming) {
            hasHitPoint = false;
            // glLoadName replaces the top of the name stack, so an entry must be pushed before the
            // first element and popped after the last.
            glPushName(0);
        }
        glBegin(GL_TRIANGLES);
        const int count = mesh_->elementCount();
        for (int i = 0; i < count; ++i) {
            if (naming) {
                // glLoadName is not allowed between glBegin and glEnd, so each element gets its
                // own primitive block. The block is reopened before the drawable test, which keeps
                // the pair balanced when an element is skipped.
                glEnd();
                glLoadName(static_cast<GLuint>(i));
                glBegin(GL_TRIANGLES);
            }
            const MeshEl* e = nullptr;
            if (!elementDrawable(i, e)) continue;
            emitElement(i, *e, mode, outline, offset);
        }
        glEnd();
        if (naming) glPopName();

        if (pass == 0 && passes == 2) {
            mode.faceMode = 1;
            mode.colourMode = 3;
            mode.smooth = false;
            mode.textured = false;
            // The edges get their colour from emission, with diffuse and specular at zero so that
            // light does not tint them. draw() sends the material's own values again at the start
            // of each of its passes.
            const float emission[4] = {mode.secondColour.r, mode.secondColour.g, mode.secondColour.b, 0.0f};
            const float zero[4] = {0, 0, 0, 0};
            glMaterialfv(GL_FRONT, GL_EMISSION, emission);
            glMaterialfv(GL_FRONT, GL_SPECULAR, zero);
            glMaterialfv(GL_FRONT, GL_DIFFUSE, zero);
            glMaterialf(GL_FRONT, GL_SHININESS, 0.0f);
            BBox3D box;
            for (int v = 0; v < vertices_->getNumVertices(); ++v) box.add(vertices_->getP3D(v));
            // Vertices move along their normals by a share of the box diagonal, which keeps the
            // edges clear of the filled faces at any model size. A box of 3 by 4 by 12 has a
            // diagonal of 13, so a factor of 0.001 gives 0.013. An empty box gives 0.
            const V3D diagonal = box.isEmpty() ? V3D(0, 0, 0) : box.max - box.min;
            offset = std::sqrt(diagonal.x * diagonal.x + diagonal.y * diagonal.y + diagonal.z * diagonal.z) *
                     outlineOffsetFactor;
            outline = true;
        }
    }
    // The saved colour mode is tested here, because the outline pass may have changed the one in
    // mode.
    if (colourMode == 4 || colourMode == 5) {
        glColorMaterial(GL_FRONT, GL_DIFFUSE);
        glDisable(GL_COLOR_MATERIAL);
    }
    restoreFogAndLighting(fogWasOn, lightingWasOn);
    if (depthOff) glDepthMask(GL_TRUE);
    if (textureMatrixSet) loadIdentityTextureMatrix();
    glDisable(GL_BLEND);
    if (twoSidedOn) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glFrontFace(GL_CCW);
}

// ---------------------------------------------------------------- single tile

void MeshDraw::drawSingleTile(unsigned int texture) {
    TextureAccess* access = textureAccess();
    DispManager* display = dispManager;
    bool fogWasOn, lightingWasOn;
    suspendFogAndLighting(renderMode.colourMode, fogWasOn, lightingWasOn);
    texOffset = vertices_->getTexCoordOffset();
    normalOffset = vertices_->getNormalOffset();
    colourOffset = vertices_->getColorOffset();
    glShadeModel(renderMode.smooth ? GL_SMOOTH : GL_FLAT);
    glPolygonMode(GL_FRONT, GL_FILL);
    glPolygonMode(GL_BACK, GL_FILL);
    if (twoSided) glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    tileColumns = access->getImageWidth(texture);
    tileRows = access->getImageHeight(texture);
    Material* record = MaterialManager::instance().get(materialHandle(material));
    // -1 is passed when the display wants single-level textures or there is no record; otherwise
    // the level comes from the only cell of the 1 by 1 grid.
    const int level = display->singleLevelTextures || !record ? -1 : record->meshGrid->level(0, 0);
    // The tile is brought up to date before glBegin, since texture changes are not allowed inside
    // a primitive block.
    access->updateArea(texture, 0, 0, level);
    loadFlippedTextureMatrix();
    glBegin(GL_TRIANGLES);
    const int count = mesh_->elementCount();
    const int n = vertices_->getNumVertices();
    for (int i = 0; i < count; ++i) {
        const MeshEl* e = mesh_->element(i);
        if (!e || e->deleted || elementHidden(e)) continue;
        const int a = e->getVertex(0), b = e->getVertex(1), c = e->getVertex(2);
        // glArrayElement does not check its index, so an element with a corner outside the array
        // is skipped whole. The corners themselves come from the arrays opened in draw().
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        glArrayElement(a);
        glArrayElement(b);
        glArrayElement(c);
    }
    glEnd();
    loadIdentityTextureMatrix();
    restoreFogAndLighting(fogWasOn, lightingWasOn);
    glDisable(GL_BLEND);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glFrontFace(GL_CCW);
    access->unloadUnused(1);
}
