#pragma once
// The payload of a terrain quadtree node: its area, key and name, the
// results of the level-of-detail criteria, its own texture cut from the map
// imagery and, in the 3D view, its terrain tile.

#include <cstdint>
#include <string>

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"
#include "terrain/core/Handle.h"
#include "terrain/lod/Tree.h"
#include "terrain/texture/TextureDesc.h"

class MRModelManager;
class QuadTreeLog;

// What a node's texture request needs of its drawable.
struct QuadTextureParams {
    BBox2D modelBox;  // g: the imagery's area
    int tileWidth = 0, tileHeight = 0;
    double scaleX = 0, scaleY = 0;  // source pixels per model unit
    int sourceWidth = 0, sourceHeight = 0;
    const terrain::TextureDesc* material = nullptr;  // copied into the request
    uint32_t ownerKey = 0;
    QuadTreeLog* log = nullptr;  // a running log gets one row per request
};

class Quad {
public:
    Quad();
    // The root over the box.
    explicit Quad(const BBox2D& box);
    Quad(Quad&& other) noexcept;
    Quad& operator=(Quad&&) = delete;
    Quad(const Quad&) = delete;
    // Releases the texture (kept with a message while still locked) and
    // removes the tile.
    virtual ~Quad();

    // The payload of child q (0 NW, 1 NE, 2 SW, 3 SE).
    Quad makeChild(int q) const;

    // The node's name: its key in base 4, lowest digit first ("3" for the root).
    const std::string& name() const;
    static std::string nameOfKey(uint64_t key);

    // Fills the request for the node's texture; false when the imagery does
    // not cover the node (coverage 0). Sets coverage, stencil and texture box.
    bool prepareTextureRequest(const QuadTextureParams& params, terrain::TextureDesc& request);
    // The request and, unless only a mark is asked, the texture itself.
    bool requestTexture(const QuadTextureParams& params, bool markOnly = false);
    bool bindTexture();

    // What a camera pass reads of every node comes first, up to the box's
    // corners: within the node's first two cache lines.
    uint64_t key = 3;
    int quadrant = -1;
    uint32_t tile = 0;
    TextureHandle texture;
    bool textureSplit = false, textureSatisfied = false, textureTooCoarse = false;
    bool geometrySplit = false, geometrySatisfied = true;
    bool forcedSplit = false;
    // Set by each camera pass: the four children's tiles are ready or empty.
    bool childrenTilesReady = false;
    bool textureLockedOnce = false;
    BBox2D box;
    BBox2D textureBox;
    P2D centre{0, 0};
    MRModelManager* manager = nullptr;
    int coverage = 2;
    double stencil[4] = {0, 1, 0, 1};  // s0, s1, t0, t1
    int targetRect[4] = {0, 0, 0, 0};  // of the last request
    int sourceRect[4] = {0, 0, 0, 0};
    bool asynchronous = true;
    bool mipmapping = true, mipmappingChanged = true;
    bool textureNotNeeded = false;

private:
    mutable std::string name_;
};

using QuadNode = Tree<Quad>;
