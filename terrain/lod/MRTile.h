#pragma once
// Tiles of the multi-resolution terrain. A HeightfieldMRTile gets its height
// grid from the tile file through a future it polls, or, below the deepest
// stored level, by refining its parent's grid; it computes its bounds and
// error, answers heights and drapes path pieces. OGLHeightfieldMRTile draws
// itself as five display lists (interior and four borders) whose borders
// follow the neighbours' levels so that no cracks open between levels.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"
#include "terrain/lod/DrapePoint.h"
#include "geometry/meshes/SlotPool.h"
#include "terrain/tilefiles/TileFileResource.h"

class MRModelManager;

using HeightfieldDataPtr = std::shared_ptr<HeightfieldData>;

class MRTile {
public:
    enum Side { kWest = 0, kEast = 1, kNorth = 2, kSouth = 3 };

    MRTile() = default;
    MRTile(const MRTile&) = delete;
    MRTile& operator=(const MRTile&) = delete;
    virtual ~MRTile() = default;
    virtual void reset();
    virtual void draw() = 0;
    virtual bool open(int kind, const std::string& name, HeightfieldDataPtr parentData) = 0;
    virtual void unload() = 0;
    virtual bool update() = 0;
    virtual void invalidate() = 0;
    virtual int typeId() const { return 2; }
    virtual double heightAt(double x, double y, bool clamp) const = 0;
    virtual void addPathSegment(const std::vector<DrapePoint>& piece, std::vector<P3D>& vertices) const = 0;
    virtual HeightfieldDataPtr data() const { return nullptr; }
    // A requested grid has not arrived yet.
    virtual bool loading() const { return false; }

    // What a camera pass reads of every tile comes first: within the tile's
    // first two cache lines.
    double geometricError = 0.0;
    BBox3D box;
    bool dirty = true;
    bool ready = false;
    bool empty = false;
    bool available = true;
    int wantedLevels[4] = {-1, -1, -1, -1};
    int builtLevels[4] = {-1, -1, -1, -1};  // west, east, north, south
    MRModelManager* manager = nullptr;
    int kind = 0;
    std::string name;
    HeightfieldDataPtr parentData;
};

class HeightfieldMRTile : public MRTile {
public:
    HeightfieldMRTile();
    ~HeightfieldMRTile() override;
    void reset() override;
    bool open(int kind, const std::string& name, HeightfieldDataPtr parentData) override;
    void unload() override;
    bool update() override;
    int typeId() const override { return 1; }
    double heightAt(double x, double y, bool clamp) const override;
    void addPathSegment(const std::vector<DrapePoint>& piece, std::vector<P3D>& vertices) const override;
    HeightfieldDataPtr data() const override { return data_; }
    virtual bool isDirty() const { return dirty; }

    // Box, error and half sample spacing from the data and the height scale.
    void computeBounds();
    double halfSampleSpacing() const { return halfSpacing_; }
    double noHeightValue() const { return noHeight_; }
    bool requestPending() const { return pending_; }
    bool loading() const override { return pending_; }

    // The child grid of one quadrant ('0' north-west .. '3' south-east) of a
    // parent grid; null when the parent cannot be refined (no heights, or
    // columns - 1 or rows - 1 odd).
    static HeightfieldDataPtr deriveChild(const HeightfieldData& parent, int quadrant, double noHeight);

protected:
    void drapeSegment(const DrapePoint& p0, const DrapePoint& p1, bool first, std::vector<P3D>& out) const;
    // Takes a grid that has arrived (a stored tile's box moved to local
    // coordinates; a refined grid's already is) and computes the bounds.
    void takeData(HeightfieldDataPtr record, bool refined);

    HeightfieldDataPtr data_;
    // Held only while a grid is on its way: a future made without a value
    // costs a lock and a condition of its own.
    std::optional<CTileFileResource::Future> future_;
    bool pending_ = false;
    bool derivedPending_ = false;  // the pending answer is a refined grid
    double noHeight_ = -1.0;
    double halfSpacing_ = 1.0;
};

class OGLHeightfieldMRTile : public HeightfieldMRTile {
public:
    OGLHeightfieldMRTile() = default;
    ~OGLHeightfieldMRTile() override;
    // From the slot pool of their size, like the quadtree's nodes.
    KEX_SLOT_POOL_ALLOCATION(OGLHeightfieldMRTile)
    void draw() override;
    void unload() override;
    void invalidate() override;
    int typeId() const override { return 4; }

    // 0 west, 1 east, 2 north, 3 south, 4 interior; 0 = not built.
    unsigned int displayList(int which) const { return lists_[which]; }

    // What the display lists are compiled from, as grid samples (column,
    // row): strips and single triangles. A border follows a neighbour
    // `levels` coarser (0 or -1: same level or none); nothing touching a
    // no-height sample is kept.
    using Sample = std::pair<int, int>;
    struct Mesh {
        std::vector<std::vector<Sample>> strips;
        std::vector<std::array<Sample, 3>> triangles;
    };
    Mesh borderMesh(int side, int levels) const;
    Mesh interiorMesh() const;

private:
    struct Vertex {
        double normal[3];
        double tex[2];
        double pos[3];
    };
    void deleteLists();
    bool hasNoHeight(int column, int row) const;
    void addVertex(int column, int row);
    void flush();
    void compile(const Mesh& mesh);

    unsigned int lists_[5] = {0, 0, 0, 0, 0};
    std::vector<Vertex> buffer_;
    unsigned int primitive_ = 0;
    bool hasNormals_ = false;
    double origin_[2] = {0, 0};
    double dx_ = 0, dy_ = 0, invColumns_ = 0, invRows_ = 0, scale_ = 1, invScale_ = 1;
};

// A new OpenGL height-field tile for kind 3 or 4; null for any other kind.
std::unique_ptr<MRTile> createMRTile(int kind);

// Process-wide source of display-list names. GUI thread (the context's).
class OGLDisplayListManager {
public:
    static OGLDisplayListManager& instance();
    unsigned int genLists(int count);
    // A range of names handed out in turn, wrapping to its start (never set
    // by the program).
    void setReservedRange(unsigned int first, unsigned int count);

private:
    unsigned int first_ = 0, count_ = 0, next_ = 0;
};
