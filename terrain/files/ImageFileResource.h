#pragma once
// An image file resource stands for one raster picture (or one set of tiles,
// or one rendering service) and delivers regions of it, scaled to a requested
// size and converted to a requested pixel format, on worker threads of its
// own. Every region request becomes a method request on the resource's
// activation queue; the answer travels back through a future.

#include <ace/Future.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "geometry/core/BBox2D.h"
#include "terrain/core/ResourceWorkers.h"
#include "terrain/files/FileResource.h"
#include "terrain/files/ImageRegion.h"

// A mutex, a condition, a done flag and an ok flag.
class Monitor {
public:
    void mark(bool ok);
    // Waits until the done flag is set; returns the ok flag.
    bool wait();
    bool isDone();
    bool isOk();
    void clear();
    std::mutex& mutex() { return mutex_; }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    bool ok_ = false;
};

struct ImageFileSync {
    Monitor header;
    Monitor pixelData;
    // Serialises the region reads of one resource; its flag carries the
    // result of the current read.
    std::mutex regionLock;
    std::atomic<bool> regionOk{false};
};

class CImageFileResource : public CFileResource {
public:
    using Future = ACE_Future<ImageRegion>;

    CImageFileResource();
    ~CImageFileResource() override;

    // Header and flags cleared, 1 thread, priority 0, most pending 3.
    void reset() override;
    // Stops the workers, frees name and state, resets.
    void release() override;
    // Set once release has begun to stop the workers: a worker takes no
    // further request from then on.
    bool isStopping() const { return stopping_; }
    // Resources that keep nothing in memory.
    bool load() override { return true; }
    void unload() override {}
    int64_t memorySize() const override { return 0; }
    bool needsLoad() const override { return false; }
    std::string toString() const override;
    int typeId() const override { return kImageFileResource; }

    bool open(const FileOpenRequest& request) override;
    bool openByName(const std::string& name) override;

    // Synchronous region read (cache first, then the format's reader).
    virtual ImageRegion readRegion(const RegionRequest& request);
    // Queues the request; callable from any thread.
    virtual Future requestRegion(const RegionRequest& request);
    // The format's reader: fills width x height x bytes of the format index.
    virtual bool readRegionInto(int formatIndex, uint8_t* buffer, const RegionRequest& request);
    Future requestRGBA(RegionRequest request);
    Future requestRGB(RegionRequest request);
    Future requestGrayAlpha(RegionRequest request);
    Future requestGray(RegionRequest request);
    // Fills the header and marks the header monitor, on success and failure.
    virtual bool readHeader();

    int getWidth();
    int getHeight();
    int getChannels();
    int getBitsPerChannel();
    bool isRGB8();
    bool isRGBA8();
    bool isGray8();

    // Tile-set values of the QTF, Mapnik, compound and map tile service
    // resources; empty or 0 for the others.
    virtual BBox2D modelBBox() const { return BBox2D(); }
    virtual BBox2D quadtreeBBox() const { return BBox2D(); }
    virtual int tileWidth() const { return 0; }
    virtual int tileHeight() const { return 0; }
    virtual int maxQuadtreeDepth() const { return 0; }
    // Four per-file options that only the Mapnik and compound resources
    // answer: a test with a value, a text, a second test, a number setter.
    virtual bool optionTest(int) { return true; }
    virtual std::string optionText() { return std::string(); }
    virtual bool optionTest2(int) { return true; }
    virtual void setOptionNumber(int) {}

    // Workers that may drop stale requests: while more than this many wait,
    // the oldest droppable ones are answered empty.
    int mostPending = 3;
    int threadCount() const { return threads_; }
    int threadPriority() const { return priority_; }
    bool workersRunning() const { return workers_.liveWorkers() > 0; }
    size_t queuedRequests() { return workers_.queued(); }

    // Largest region buffer a request may ask for.
    static constexpr int64_t kMaxRegionBytes = int64_t(1) << 30;

protected:
    void setHeaderValues(int bits, int channels, int width, int height);
    // Marks the header monitor and returns ok.
    bool markHeader(bool ok);
    void waitForHeader();
    ImageFileSync& sync() { return sync_; }
    // Stops every worker and answers what they left queued; subclasses call
    // it (through release) before freeing data the workers read.
    void stopWorkers();

    std::atomic<int> bits_{0};
    std::atomic<int> channels_{0};
    std::atomic<int> width_{0};
    std::atomic<int> height_{0};

private:
    void serviceLoop();
    bool readFromCacheInto(ImageRegion& region, int64_t expected);
    void storeInCache(const ImageRegion& region, int bytesPerPixel);

    ImageFileSync sync_;
    ResourceWorkers workers_;
    int threads_ = 1;
    int priority_ = 0;
    bool asyncHeader_ = false;
    std::atomic<bool> stopWhenIdle_{false};
    std::atomic<bool> stopping_{false};
};

// The mip chain of a picture into `out` (level 0 a copy, then levels halved
// by a 2 x 2 box filter, each behind the previous one); `out` must hold
// e + e / 3 bytes for e = width x height x channels.
void buildMipChain(const uint8_t* pixels, int width, int height, int channels, uint8_t* out);
// One halving step: (a + b + c + d) >> 2 per channel.
void halveMipLevel(const uint8_t* src, int width, int height, int channels, uint8_t* dst);
