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
class XML_File;
struct TileFileData;

struct TileFileRequest {
    virtual ~TileFileRequest() = default;
    virtual int typeId() const { return 1; }
    // 0 may be dropped while the queue is long; any other value is served.
    int priority = 0;
    // A request that computes its answer from data it carries (a grid refined
    // from its parent's) answers here, on the worker, without the file; null
    // for requests the file answers.
    virtual std::shared_ptr<TileFileData> produce() const { return nullptr; }
    virtual bool producesItself() const { return false; }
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

// The header values both height-field kinds share.
struct HeightfieldHeader {
    BBox3D modelBox, quadtreeBox;
    double noHeightValue = 0;
    int maxQTDepth = 0, realQTDepth = 0;
    int coordSystem = -1, zone = 0;
    bool heightsFloat = false, normalsFloat = false;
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

    // Header values served by the file manager (neutral until a header was
    // read).
    BBox3D modelBox() const { return header_.modelBox; }
    BBox3D quadtreeBox() const { return header_.quadtreeBox; }
    double noHeightValue() const { return header_.noHeightValue; }
    int maxQTDepth() const { return header_.maxQTDepth; }
    int realQTDepth() const { return header_.realQTDepth; }
    int coordSystem() const { return header_.coordSystem; }
    int zone() const { return header_.zone; }
    int bytesPerHeight() const { return header_.heightsFloat ? 4 : 2; }

    int mostPending = 3;
    int threadCount() const { return threads_; }
    int threadPriority() const { return priority_; }
    bool workersRunning() const { return workers_.liveWorkers() > 0; }
    // Requests waiting for a worker, stop requests included.
    size_t queuedRequests() { return workers_.queued(); }

protected:
    // Stops every worker and answers what they left queued.
    void stopWorkers();
    // Reads the shared header values from an open header document.
    static void readHeightfieldHeader(XML_File& xml, HeightfieldHeader& out);
    HeightfieldHeader header_;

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

    int bytesPerNormalComponent() const { return header_.normalsFloat ? 4 : 2; }

private:
    bool openArchives();

    std::string blobName_, configPostfix_, heightPostfix_, normalPostfix_, prefix_, folder_;
    std::unique_ptr<BlobSourceList> archives_;
    std::mutex archiveLock_;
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

    const std::string& tileFileFormat() const { return tileFormat_; }
    const std::string& cacheDirName() const { return cacheDir_; }
    const std::string& baseUrl() const { return baseUrl_; }

private:
    std::string tileFormat_, cacheDir_, baseUrl_;
    std::unique_ptr<RemoteConnection> connection_;
    std::shared_ptr<void> shared_;
};

// By the file kind of the name: "qthf" and "qthi" resources; null otherwise.
std::unique_ptr<CTileFileResource> createHeightfieldTileResource(const std::string& name);
std::unique_ptr<CTileFileResource> createHeightfieldTileFileResource();
std::unique_ptr<CTileFileResource> createHeightfieldImageTileFileResource();
