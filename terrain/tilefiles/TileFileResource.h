#pragma once
// Tile file resources: a file resource for one height-field data set that
// loads tiles by name on worker threads of its own and answers through a
// future. CHeightfieldTileFileResource reads "QTHF-File" sets (a text
// description, a height grid and a normal map per tile in blob archives);
// CHeightfieldImageTileFileResource reads "QTHI-File" headers and serves flat
// tiles whose boxes follow from their quadtree keys.

#include <ace/Future.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"
#include "terrain/core/C2DList.h"
#include "terrain/core/ResourceWorkers.h"
#include "terrain/files/FileResource.h"

class BlobSourceList;
class RemoteConnection;

struct TileFileRequest {
    virtual ~TileFileRequest() = default;
    virtual int typeId() const { return 1; }
    // 0 may be dropped while the queue is long; any other value is served.
    int priority = 0;
};

struct HeightfieldFileRequest : TileFileRequest {
    int typeId() const override { return 0; }
    bool heightsWanted = true;
    bool normalsWanted = true;
    std::string tileName;  // the quadtree key
};

struct TileFileData {
    virtual ~TileFileData() = default;
    virtual int typeId() const { return 2; }
    virtual void freePayload() {}
    bool valid = false;
};

struct HeightfieldData : TileFileData {
    int typeId() const override { return 3; }
    void freePayload() override;
    BBox3D box;
    std::unique_ptr<C2DList<double>> heights;
    std::unique_ptr<C2DList<double>> derivedHeights;  // filled by the terrain tiles
    double geometricError = 0;
    std::unique_ptr<C2DList<V3D>> normals;
    std::unique_ptr<C2DList<V3D>> derivedNormals;  // filled by the terrain tiles
    int columns = 0, rows = 0;
    bool empty = false;
    bool available = true;
};

class CTileFileResource : public CFileResource {
public:
    // The answer is shared by every holder of the future; it is never freed
    // under one of them.
    using Data = std::shared_ptr<TileFileData>;
    using Future = ACE_Future<Data>;

    CTileFileResource();
    ~CTileFileResource() override;

    // 1 thread, priority -15 (idle), most pending 3.
    void reset() override;
    // Stops the workers (waiting for them), frees the name, resets.
    void release() override;
    bool load() override { return false; }
    void unload() override {}
    int64_t memorySize() const override { return 0; }
    bool needsLoad() const override { return true; }

    bool open(const FileOpenRequest& request) override;
    virtual bool readHeader() { return false; }
    // Ownership of the request passes to the resource.
    virtual Future requestTile(std::unique_ptr<TileFileRequest> request);
    Data loadTileOrEmpty(const TileFileRequest* request);
    virtual Data loadTile(const TileFileRequest* request) = 0;

    // Header values served by the file manager.
    virtual BBox3D modelBox() const { return BBox3D(); }
    virtual BBox3D quadtreeBox() const { return BBox3D(); }
    virtual double noHeightValue() const { return 0; }
    virtual int maxQTDepth() const { return 0; }
    virtual int realQTDepth() const { return 0; }
    virtual int coordSystem() const { return -1; }
    virtual int zone() const { return 0; }

    int mostPending = 3;
    int threadCount() const { return threads_; }
    int threadPriority() const { return priority_; }
    bool workersRunning() const { return workers_.liveWorkers() > 0; }

protected:
    // Stops every worker and answers what they left queued.
    void stopWorkers();

private:
    void serviceLoop();

    ResourceWorkers workers_;
    bool asyncHeader_ = false;
    int threads_ = 1;
    int priority_ = -15;
};

// Largest tile grid a tile description may ask for (columns x rows).
constexpr int64_t kMaxTileCells = int64_t(4096) * 4096;

class CHeightfieldTileFileResource : public CTileFileResource {
public:
    CHeightfieldTileFileResource();
    ~CHeightfieldTileFileResource() override;
    void reset() override;
    void release() override;
    int typeId() const override { return kHeightfieldTileFile; }
    std::string toString() const override;
    bool readHeader() override;
    Data loadTile(const TileFileRequest* request) override;

    BBox3D modelBox() const override { return modelBox_; }
    BBox3D quadtreeBox() const override { return qtBox_; }
    double noHeightValue() const override { return noHeight_; }
    int maxQTDepth() const override { return maxDepth_; }
    int realQTDepth() const override { return realDepth_; }
    int coordSystem() const override { return coordSystem_; }
    int zone() const override { return zone_; }
    int bytesPerHeight() const { return heightBytes_; }
    int bytesPerNormalComponent() const { return normalBytes_; }

private:
    bool openArchives();

    std::string blobName_, configPostfix_, heightPostfix_, normalPostfix_, prefix_, folder_;
    std::unique_ptr<BlobSourceList> archives_;
    std::mutex archiveLock_;
    BBox3D modelBox_, qtBox_;
    double noHeight_ = 0;
    int maxDepth_ = 0, realDepth_ = 0, coordSystem_ = -1, zone_ = 0;
    bool heightsFloat_ = false, normalsFloat_ = false;
    int heightBytes_ = 2, normalBytes_ = 2;
};

class CHeightfieldImageTileFileResource : public CTileFileResource {
public:
    CHeightfieldImageTileFileResource();
    ~CHeightfieldImageTileFileResource() override;
    void reset() override;
    int typeId() const override { return kHeightfieldImageTileFile; }
    std::string toString() const override;
    bool readHeader() override;
    Data loadTile(const TileFileRequest* request) override;

    BBox3D modelBox() const override { return modelBox_; }
    BBox3D quadtreeBox() const override { return qtBox_; }
    double noHeightValue() const override { return noHeight_; }
    int maxQTDepth() const override { return maxDepth_; }
    int realQTDepth() const override { return realDepth_; }
    int coordSystem() const override { return coordSystem_; }
    int zone() const override { return zone_; }
    int bytesPerHeight() const { return heightBytes_; }
    const std::string& tileFileFormat() const { return tileFormat_; }
    const std::string& cacheDirName() const { return cacheDir_; }
    const std::string& baseUrl() const { return baseUrl_; }

private:
    BBox3D modelBox_, qtBox_;
    double noHeight_ = 0;
    int maxDepth_ = 0, realDepth_ = 0, coordSystem_ = -1, zone_ = 0;
    std::string tileFormat_, cacheDir_, baseUrl_;
    bool heightsFloat_ = false;
    int heightBytes_ = 2;
    std::unique_ptr<RemoteConnection> connection_;
    std::shared_ptr<void> shared_;
};

// By the file kind of the name: "qthf" and "qthi" resources; null otherwise.
std::unique_ptr<CTileFileResource> createHeightfieldTileResource(const std::string& name);
std::unique_ptr<CTileFileResource> createHeightfieldTileFileResource();
std::unique_ptr<CTileFileResource> createHeightfieldImageTileFileResource();
