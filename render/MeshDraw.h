#pragma once
// MeshDraw: the drawable of one triangle mesh of the geometry kit, drawn in
// immediate mode. Its look comes from the render settings, the material the
// material handle names and, for textured materials, the kind of texture the
// texture manager holds. Paths: the element path (untextured meshes, standard
// textures, picking), the projective-texture path of ProjTexMesh meshes, the
// single-tile path and the tiled paths of texture pyramids and ECW rasters,
// which sort the triangles into the texture's tiles and cut the ones crossing
// tile borders with the GLU tessellator.
//
// Elements carry a 16-bit group number and a hidden flag in their user word
// (low 16 bits the group, bit 16 hidden); see elementGroup.

#include <string>
#include <vector>

#include "geometry/core/Points.h"
#include "render/DrawableObject.h"

class DisplayTexture;
class GrVertexArray;
class MeshEl;
class PolygonalMesh;
class ProjectiveCamera;
struct TexAreaMapping;

class MeshDraw : public DrawableObject {
public:
    MeshDraw();
    MeshDraw(const MeshDraw& other);
    // Copies the drawable and every setting; takes its own references to mesh
    // and vertex array and starts without tile lists.
    MeshDraw& operator=(const MeshDraw& other);
    ~MeshDraw() override;

    // Takes a counted reference to the mesh and, when given, to the vertex
    // array (otherwise the mesh's own array is taken on the next draw).
    void setMesh(PolygonalMesh* mesh, GrVertexArray* vertices, bool sharedTiles);
    PolygonalMesh* mesh() const { return mesh_; }
    GrVertexArray* vertexArray() const { return vertices_; }

    void releaseGL() override;
    void setDrawMode(bool mode) override;
    // Projects the point onto the plane of the picked element.
    void setHitPoint(double x, double y, double z) override;
    void draw() override;

    void openVA();
    void closeVA();
    // Compiles the mesh into the drawable's own display list.
    void compileList();

    // The pictures of a ProjTexMesh, by index; the texture objects are made
    // through the display on the first draw.
    void setPictureNames(const std::vector<std::string>& names) { pictureNames = names; }
    const std::vector<DisplayTexture*>& pictureTextures() const { return pictureTextures_; }

    // Group number and hidden flag of an element (kept in its user word).
    static int elementGroup(const MeshEl* element);
    static bool elementHidden(const MeshEl* element);
    static void setElementGroup(MeshEl* element, int group);
    static void setElementHidden(MeshEl* element, bool hidden);

    // Appends the element index to the list of every tile the texture-space
    // triangle touches (lists at y * columns + x).
    static void binTriangle(const P2D points[3], int columns, int rows, int element,
                            std::vector<std::vector<int>>& lists);

    // Number of combine vertices the tessellator holds (process-wide).
    static int combineVertexCount();

    int texCoordArrayFlag = 0;
    double outlineOffsetFactor = 0.001;
    unsigned int displayList = 0;
    bool vertexArrayFlag = true;
    bool keepFog = true;
    unsigned int frontFace;  // GL_CCW
    P2D boundsMin{HUGE_VAL, HUGE_VAL};
    P2D boundsMax{-HUGE_VAL, -HUGE_VAL};
    int rawFloat = 0;
    int twoSided = 0;
    int texOffset = 0;
    int normalOffset = 0;
    int colourOffset = 0;
    double textureBorder = -1.0;
    int elementGroupFilter = -1;
    int passCounter = 0;
    std::vector<std::vector<int>>* tileLists = nullptr;
    int tileColumns = 0;
    int tileRows = 0;
    bool sharedTiles = false;
    int pickedElement = -1;

private:
    struct ElementPathState;
    friend struct TileDrawContext;

    bool ensureVertexArray();
    // The element filter: present, indices inside the array, group rule.
    bool elementDrawable(int i, const MeshEl*& element) const;
    void drawElements(bool selection);
    void emitElement(int i, const MeshEl& element, const RenderMode& mode, bool outline, double offset) const;
    void emitVertex(int v, const RenderMode& mode, bool outline, double offset) const;
    void flatNormal(const MeshEl& element) const;
    void drawProjTexMesh();
    void drawSingleTile(unsigned int texture);
    void drawTiled(unsigned int texture);
    void drawTiledProjective(unsigned int texture);
    void drawSharedTiles(unsigned int texture);
    void deleteTileLists();
    // Set-up and restore shared by the tiled paths.
    struct TiledState {
        bool fogWasOn = false;
        bool lightingWasOn = false;
        bool depthOff = false;
        bool twoSidedOn = false;
        RenderMode mode;
    };
    bool beginTiled(TiledState& state);
    void endTiled(TiledState& state);
    // Set-up of the tiled and projective tiled paths up to the tessellator;
    // false (state restored) when nothing can be drawn.
    bool startTiledDraw(unsigned int texture, bool projective, TiledState& state, TexAreaMapping& area);
    // Frees combine vertices past their limit, ages the texture objects and
    // restores the state.
    void finishTiledDraw(TiledState& state);
    // Fog off unless kept, lighting off for colour mode 4; remembers what the
    // display had on.
    void suspendFogAndLighting(int colourMode, bool& fogWasOn, bool& lightingWasOn) const;
    static void restoreFogAndLighting(bool fogWasOn, bool lightingWasOn);
    // Blending for a transparent material; true when depth writes were
    // switched off for it.
    static bool blendTransparent();
    // Polygon mode of a face mode (points and lines on the front only for the
    // projective-texture path); true when both faces are filled.
    static bool applyFaceMode(int faceMode, bool frontOnlyForLines);
    // Texture rows run downwards: translate (0, 1) and scale (1, -1).
    static void loadFlippedTextureMatrix();
    static void loadIdentityTextureMatrix();
    void buildTileLists(unsigned int texture, const TexAreaMapping& area, bool direct, bool projective);
    // Draws one triangle of tile (x, y); whole triangles go into the open run
    // of GL triangles (`run`, begun when closed), pieces cut by the
    // tessellator end it first.
    void drawTileTriangle(int element, int x, int y, const TexAreaMapping& area, bool direct, bool projective,
                          bool& run);
    // The triangles of one tile's list, in list order.
    void drawTileTriangles(const std::vector<int>& list, int x, int y, const TexAreaMapping& area,
                           bool direct, bool projective);
    void updateTileLevels(unsigned int texture);

    PolygonalMesh* mesh_ = nullptr;
    GrVertexArray* vertices_ = nullptr;
    std::vector<std::string> pictureNames;
    std::vector<DisplayTexture*> pictureTextures_;
};
