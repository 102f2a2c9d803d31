#pragma once
// The drawable that shows a textured map surface at the level of detail the
// camera needs. It keeps a quadtree of nodes over the data area; each camera
// pass decides node by node whether to split or collapse, requests textures
// and tiles for new nodes and records whether anything is still loading;
// each draw pass draws the leaves with their own texture or, while that is
// loading, the matching part of an ancestor's texture.
//
// The 3D view gives it a tile manager (terrain tiles, geometric criterion,
// stitched borders); the 2D map view uses it without one (mode 2, flat
// textured quads at height 0). Nothing here waits for data: the views poll
// isIncomplete() and repaint while it is set.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "geometry/core/BBox3D.h"
#include "render/DrawableObject.h"
#include "render/ProjectiveCamera.h"
#include "terrain/lod/DrapePoint.h"
#include "terrain/lod/Quad.h"

class MRModelManager;
class MRTile;
class QuadTreeLog;

// Marks an object that connects other objects.
class Mediator {
public:
    virtual ~Mediator() = default;
};

class QuadTreeMediator : public DrawableObject, public Mediator {
public:
    // The manager may be null (2D map); the drawable owns the root node.
    QuadTreeMediator(MRModelManager* manager, QuadNode* root);
    ~QuadTreeMediator() override;

    // ---------------------------------------------------------- passes
    void cameraChanged(const Camera& camera);
    void draw() override;
    void preDraw() override;
    void postDraw() override;
    virtual void setOffset(double x, double y, double z);

    // ------------------------------------------------------ boxes, model
    void setModelBBox(const BBox2D& box);
    void setBBox(const BBox2D& box);
    BBox3D getModelBBox() const;
    BBox3D getQuadtreeBBox() const;
    BBox2D getModelBBox2D() const { return modelBox_; }
    const BBox2D& getBBox() const { return box_; }
    void updateModel(double heightScale);
    double heightScale() const;  // 1.0 without a manager
    int maxDepth() const { return maxDepth_; }
    void setMaxDepth(int depth) { maxDepth_ = depth; }

    // ------------------------------------------------- queries, draping
    // The height from the finest ready tile over a local position; false
    // outside the model and while no tile with heights covers it.
    bool getHeightAt(double localX, double localY, double& height) const;
    void addPathSegment(std::uint32_t tileHandle, const std::vector<DrapePoint>& piece,
                        std::vector<P3D>& vertices);
    bool tileNameAt(const P2D& point, int depth, std::string& name, BBox2D& box) const;

    // ------------------------------------------------------ tree upkeep
    void deleteSubtrees();
    // Releases every texture of the tree and of the merged nodes for good.
    void releaseTextures();
    // Collapses take nodes out of the tree at once; their textures and tiles
    // are freed later, at most `most` subtrees (oldest first) per call. Each
    // draw frees a share; a split frees its node's former children first
    // (they hold the names its new children take). Nodes that go hand their
    // textures to the texture manager, which keeps them while its memory
    // limit allows, so that a camera coming back loads none of them again.
    void releaseMergedNodes(size_t most = SIZE_MAX);
    size_t mergedNodeCount() const { return merged_.size(); }

    // ------------------------------------------------------ state
    bool isIncomplete() const { return incomplete_; }
    bool isDetailComplete() const { return detailComplete_; }
    int drawnTileCount() const { return drawnTiles_; }
    int deepestDrawnLevel() const { return deepestDrawn_; }
    QuadNode* root() const { return root_; }
    MRModelManager* manager() const { return manager_; }
    ProjectiveCamera& cullingCamera() { return culling_; }
    const BBox2D& visibleFootprint() const { return footprint_; }
    // The footprint of a top-down camera (the 2D view), shifted by the origin.
    BBox2D computeVisibleFootprint(const Camera& camera) const;

    // The material's texture request: source, key and flags of every node
    // texture. Without one (and no material with a texture) nothing is drawn.
    void setTextureDesc(const terrain::TextureDesc& desc);
    const terrain::TextureDesc* textureDesc() const { return hasDesc_ ? &desc_ : nullptr; }
    // Source image size and pixels per model unit (normally found by the
    // draw pass from the texture descriptor's image).
    void setSourceImageSize(int width, int height);
    double textureScaleX() const { return scaleX_; }
    double textureScaleY() const { return scaleY_; }
    QuadTextureParams textureParams() const;

    // Cameras for tiled offscreen rendering: a node wants a texture split
    // when any of them sees it larger than a texture tile.
    void setCameras(const std::vector<Camera>& cameras);

    // Per-node decisions (also used by the passes).
    void textureCriterion(QuadNode* node);
    void geometryCriterion(QuadNode* node);
    // Levels by which the neighbour on a side (0 W, 1 E, 2 N, 3 S) is
    // coarser; -1 when there is none. Marks nodes forced on the way.
    int neighbourLevelDifference(QuadNode* node, int side);

    // Optional XML log of the texture requests.
    bool openLog(const std::string& fileName);
    void startLog();
    void stopLog();
    void closeLog();
    QuadTreeLog* log() const { return log_.get(); }

    // -------------------------------------------- settings (views set them)
    int collapseDepth = 0;
    int maxTextureDepth = 20;
    int realDataDepth = 20;
    bool readGLMatrices = true;
    bool clipToFootprint = false;
    int textureTileWidth = 0, textureTileHeight = 0;
    bool debugOverlay = false;
    bool progressive = true;
    bool drawByQueue = true;
    double errorThreshold = 50.0;
    bool geometryCriterionOn = true, textureCriterionOn = true;
    int maxNeighbourDifference = 2;
    int detailDepthMin = 0, detailDepthMax = 0;
    bool waitForTexture = true;
    // While set, the draw pass reads the textures it binds before it draws
    // with them (a progressive pass otherwise draws an ancestor's picture
    // until they have arrived and asks for another frame).
    bool readTexturesAtOnce = false;
    float colour[4] = {0.1f, 0.1f, 0.1f, 1.0f};
    double sizeScale = 1.0;
    uint32_t textureOwnerKey = 0;
    int mode = 0;
    P2D origin{0, 0};
    // Draw mode (0 points, 1 lines, 2 filled both, 3 front, 4 back) and
    // smooth shading.
    int polygonMode = 2;
    bool smoothShading = true;

private:
    friend class QuadTreeDrawPass;
    void evaluateCriteria(QuadNode* node);
    void evaluateCriteria(QuadNode* node, const MRTile* tile);
    void traverse();
    void processNode(QuadNode* node);
    void splitNode(QuadNode* node);
    void refineImmediate(QuadNode* node);
    // noteTileFlags over the whole tree (node: the root), for passes that
    // do not visit every node.
    void updateTileFlags(QuadNode* node);
    // After a node's visit: its tile's ready mark, its forced mark cleared,
    // and its share of its parent's children-ready flag.
    void noteTileFlags(QuadNode* node);
    void updateNeighbourLevels();
    bool textureLoaded(const Quad& q) const;        // locked and loaded
    bool textureNeedsLoading(const Quad& q) const;  // missing or not loaded
    bool textureLoadable(const Quad& q) const;
    // Whether the view lacks the detail of a node whose picture is too
    // coarse for it (see processNode).
    bool detailMissing(const QuadNode* node) const;
    bool tileReady(const QuadNode* node) const;
    bool tileEmpty(const QuadNode* node) const;
    bool tileDirty(const QuadNode* node) const;
    void releaseTexturesBelow(QuadNode* node);
    void releaseMergedChildrenOf(const QuadNode* node);
    // The criteria with the node's tile looked up once (null: none).
    void textureCriterion(QuadNode* node, const MRTile* tile);
    void geometryCriterion(QuadNode* node, const MRTile* tile);

    // Draw pass.
    bool prepareTextureScale();
    void drawTree();
    void copyDrawFlags(Quad& q) const;
    void drawNode(QuadNode* node);
    void drawLeaf(QuadNode* node);
    void drawTilesOnly(QuadNode* node);
    void drawDebugOverlay();

    MRModelManager* manager_ = nullptr;
    QuadNode* root_ = nullptr;
    ProjectiveCamera culling_;
    std::vector<Camera> cameras_;
    int maxDepth_ = 20;
    double scaleX_ = -1, scaleY_ = -1;
    int sourceWidth_ = 0, sourceHeight_ = 0;
    terrain::TextureDesc desc_;
    bool hasDesc_ = false;
    bool mipmapSetting_ = true;
    BBox2D modelBox_;
    BBox2D box_;
    BBox2D footprint_;
    std::deque<QuadNode*> queue_;
    // Subtrees taken out by collapses, not drawn any more, waiting to be freed.
    std::deque<QuadNode*> merged_;
    // The culling camera as copied once per progressive pass, for the
    // geometric criterion of every node in it.
    std::optional<Camera> errorCamera_;
    std::vector<int> neighbourPath_;
    // One walk of updateNeighbourLevels from a node to its neighbour on a
    // side: where it turned (null: the node lies on the root's edge), the
    // node it reached and the levels it climbed and descended (as many as
    // it climbed while nothing stopped it).
    struct NeighbourWalk {
        QuadNode* start = nullptr;
        QuadNode* neighbour = nullptr;
        int climbed = 0, descended = 0;
    };
    struct NeighbourWalks {
        QuadNode* node;
        NeighbourWalk sides[4];
    };
    std::vector<NeighbourWalks> neighbourStack_;
    bool modelChanged_ = false;
    bool incomplete_ = false;
    bool detailComplete_ = true;
    int drawnTiles_ = 0;
    int deepestDrawn_ = 0;
    double offset_[3] = {0, 0, 0};
    std::unique_ptr<QuadTreeLog> log_;
};
