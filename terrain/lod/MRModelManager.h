#pragma once
// The owner of the tiles of one multi-resolution terrain. The quadtree names
// a tile for each node; the manager creates it on first use, hands back a
// checked 32-bit handle (slot index in bits 0-15, check number in bits
// 16-31) and forwards every request about the tile. It also holds what all
// tiles share: the model, the local origin, the height scale and the futures
// of tiles that went away before their data arrived.
//
// The active-object worker of the base is never started: tiles load through
// the file manager's workers and the camera pass polls their futures in the
// GUI thread.

#include <ace/Activation_Queue.h>
#include <ace/Task.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/core/BBox3D.h"
#include "render/Camera.h"
#include "terrain/lod/MRModel.h"
#include "terrain/lod/MRTile.h"

// An active object: method requests queued for one worker thread.
class Manager : public ACE_Task<ACE_MT_SYNCH> {
public:
    Manager();
    ~Manager() override;
    // Activates the task with one thread.
    int open(void* args = nullptr) override;
    virtual bool preDraw() = 0;
    virtual bool postDraw() = 0;

    ACE_Activation_Queue& activationQueue() { return queue_; }

protected:
    ACE_Activation_Queue queue_;
};

// Marks an object that a mediator may observe.
class MediatedObject {
public:
    virtual ~MediatedObject() = default;
};

class MRModelManager : public Manager, public MediatedObject {
public:
    MRModelManager();
    // Deletes the tiles still in the table and the pending futures' data.
    ~MRModelManager() override;

    // Runs queued method requests until one answers -1.
    int svc() override;
    bool preDraw() override { return true; }
    bool postDraw() override { return true; }
    virtual void idle() {}

    // ------------------------------------------------------------- tiles
    uint32_t openTile(int kind, const std::string& name, HeightfieldDataPtr parentData);
    uint32_t findOrCreateTile(const std::string& name);
    void removeTile(uint32_t handle);
    bool updateTile(uint32_t handle);
    void drawTile(uint32_t handle);
    void invalidateTile(uint32_t handle);
    void releaseTile(uint32_t handle);
    bool isTileDirty(uint32_t handle) const;
    bool isTileReady(uint32_t handle) const;
    // ready := not dirty; answers the tile (null when the handle has none).
    MRTile* markTileReady(uint32_t handle);
    bool isTileEmpty(uint32_t handle) const;
    void setTileEmpty(uint32_t handle, bool empty);
    bool isTileAvailable(uint32_t handle) const;
    // The tile's grid was asked for and has not arrived.
    bool isTileLoading(uint32_t handle) const;
    void setNeighbourLevels(uint32_t handle, int west, int east, int north, int south);
    void getNeighbourLevels(uint32_t handle, int& west, int& east, int& north, int& south) const;
    BBox3D tileBBox(uint32_t handle) const;
    // The tile's geometric error in pixels as seen by the camera.
    double tileScreenError(uint32_t handle, Camera camera) const;
    // The same for a camera whose distance and pixel size are already
    // computed (a copy made once per pass serves every tile).
    double tileScreenErrorSeenBy(uint32_t handle, const Camera& updated) const;
    static double tileScreenErrorSeenBy(const MRTile& tile, const Camera& updated);
    double tileHeightAt(uint32_t handle, double x, double y) const;
    void addPathSegment(uint32_t handle, const std::vector<DrapePoint>& piece,
                        std::vector<P3D>& vertices) const;
    HeightfieldDataPtr tileData(uint32_t handle) const;
    bool hasTile(const std::string& name) const;
    // The tile object of a handle; null when the handle finds none. Inline:
    // every camera pass asks it several times per node.
    MRTile* tile(uint32_t handle) const {
        const uint32_t index = handle & 0xffff, check = handle >> 16;
        if (check == 0 || index >= tiles_.size() || checks_[index] != check) return nullptr;
        return tiles_[index].get();
    }

    // --------------------------------------------------- shared settings
    void addPendingFuture(const CTileFileResource::Future& future);
    // Frees the data of every pending future that has completed.
    void collectPendingFutures();
    // Hands the model the grids asked for since the last call (one request).
    void sendRequests() {
        if (model_) model_->sendDerivedRequests();
    }
    size_t pendingFutureCount() const { return pending_.size(); }
    void setHeightScale(double scale);
    double heightScale() const { return heightScale_; }
    void setModel(HeightfieldMRModel* model) { model_ = model; }
    HeightfieldMRModel* model() const { return model_; }
    void setOrigin(double x, double y) {
        origin_[0] = x;
        origin_[1] = y;
    }
    double originX() const { return origin_[0]; }
    double originY() const { return origin_[1]; }
    void setUpdateBudget(int budget) { budget_ = budget; }
    int updateBudget() const { return budget_; }
    bool sphereMode() const { return sphere_; }
    size_t tileCount() const { return names_.size(); }

private:
    // Names compare without regard to case (ASCII); hashed, as every split
    // looks up four of them.
    struct NoCaseHash {
        size_t operator()(const std::string& name) const;
    };
    struct NoCaseEqual {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::vector<std::unique_ptr<MRTile>> tiles_;
    std::vector<uint32_t> checks_;
    std::vector<uint32_t> free_;
    std::unordered_map<std::string, uint32_t, NoCaseHash, NoCaseEqual> names_;
    HeightfieldMRModel* model_ = nullptr;
    double heightScale_ = 1.0;
    int budget_ = -1;
    std::list<CTileFileResource::Future> pending_;
    double origin_[2] = {0.0, 0.0};
    bool sphere_ = false;
};
