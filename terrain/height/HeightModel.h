#pragma once
// The digital elevation model: a text descriptor names a grid of part files,
// pictures whose colour bytes code integer heights or compressed grids of
// floats. Heights are interpolated bilinearly between the four surrounding
// samples; outside the model's box an online height source answers when one
// is set. One mutex guards the part cache, the current part and the
// descriptor, so the GUI and a worker may ask at the same time.

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "geometry/core/Points.h"

class HeightMap;

struct HeightPart {
    int width = 0, height = 0;  // 1024 x 1024 for a float grid
    std::vector<float> floats;
    std::vector<uint8_t> raster;  // 3 bytes per sample, rows from the smallest y
    int version = 1;
};

class HeightModel {
public:
    static HeightModel* instance();
    explicit HeightModel(size_t cacheCapacity = 12);
    ~HeightModel();
    HeightModel(const HeightModel&) = delete;
    HeightModel& operator=(const HeightModel&) = delete;

    // Empty: no base directory.
    void setBasePath(const std::string& directory);
    bool readDescriptor(const std::string& name);
    void clearParts();
    double getHeight(const P2D& p);
    bool hasHeight(const P2D& p);
    void setHeightSource(std::shared_ptr<HeightMap> source);
    void setCoordSystem(int system, int zone);
    BBox2D getBBox();
    int coordSystem();
    int zone();
    // Samples (ix + col, iy + row) into out[row * w + col] for the sample
    // (ix, iy) under the point; false without an array or when the window
    // leaves the grid.
    bool readBlock(const P2D& p, int w, int h, float* out);
    P2D snapToSample(const P2D& p);
    P2D snapToNextSample(const P2D& p);
    P2D snapToCellCentre(const P2D& p);

    // Decoding of one sample of a picture part (versions below 3).
    static int decodePictureSample(uint8_t r, uint8_t g, uint8_t b, int version);
    // For tests and diagnostics.
    int partLoads() const { return partLoads_; }
    size_t cachedParts() const { return cache_.size(); }
    int version() const { return version_; }
    const std::string& baseName() const { return baseName_; }

    static constexpr int kFloatGridSize = 1024;
    static constexpr int kMaxParts = 676;

private:
    struct CacheEntry {
        int column, row;
        std::shared_ptr<HeightPart> part;
    };
    std::shared_ptr<HeightPart> getPart(int column, int row);
    std::shared_ptr<HeightPart> loadPart(int column, int row);
    bool readFloatGrid(const std::string& path, HeightPart& part);
    double decodeSample(const HeightPart* part, int64_t k) const;
    double sampleAt(int ix, int iy);
    void cellSamples(int ix, int iy, double h[4]);
    bool toGrid(const P2D& p, double& gx, double& gy) const;
    P2D fromGrid(double gx, double gy) const;
    void makeCurrent(int column, int row);
    bool valid() const { return partWidth_ > 0 && partHeight_ > 0; }

    std::mutex lock_;
    size_t capacity_;
    std::string baseDirectory_;
    std::string baseName_;
    int resolution_[2] = {-1, -1};
    int parts_[2] = {-1, -1};
    int partWidth_ = 0, partHeight_ = 0;
    bool encrypted_ = false;
    int fileFormat_ = 0;
    std::string password_;
    BBox2D box_;
    P2D thirdPoint_;
    int version_ = 1;
    int coordSystem_ = 0, zone_ = 0;
    std::list<CacheEntry> cache_;
    std::shared_ptr<HeightPart> current_;
    int currentColumn_ = -1, currentRow_ = -1;
    std::shared_ptr<HeightMap> source_;
    int partLoads_ = 0;
};
