#pragma once
// Quadtree tile sets ("QTF-File" headers): a map picture cut into equally
// sized tiles of several zoom levels, stored as entries of blob archives.
// Each region request is answered with the tile named by its key. Sets of ECW
// tiles keep the rasters in a second archive list, read through the raster
// layer's I/O callbacks.

#include <memory>
#include <mutex>
#include <string>

#include "geometry/core/BBox2D.h"
#include "terrain/files/ImageFileResource.h"

class BlobSourceList;

class CImageFileResourceQTF : public CImageFileResource {
public:
    CImageFileResourceQTF();
    ~CImageFileResourceQTF() override;
    void release() override;
    std::string toString() const override;
    int typeId() const override { return kImageFileQTF; }
    bool readHeader() override;
    bool readRegionInto(int format, uint8_t* buffer, const RegionRequest& r) override;

    BBox2D modelBBox() const override { return modelBox_; }
    BBox2D quadtreeBBox() const override { return qtBox_; }
    int tileWidth() const override { return tileWidth_; }
    int tileHeight() const override { return tileHeight_; }
    int maxQuadtreeDepth() const override { return maxDepth_; }
    int tileKind() const { return kind_; }
    int id() const { return id_; }
    // The entry name of a tile key.
    std::string entryName(const std::string& key) const;

    static constexpr int64_t kMaxTileEntry = int64_t(256) << 20;

private:
    bool openArchives();
    void closeArchives();

    const int id_;
    std::unique_ptr<BlobSourceList> tiles_;
    std::unique_ptr<BlobSourceList> data_;
    std::mutex dataLock_;
    uint64_t generation_ = 0;
    int kind_ = 0;
    std::string blobName_, dataBlobName_, extension_, prefix_, folder_;
    BBox2D modelBox_, qtBox_;
    int tileWidth_ = 0, tileHeight_ = 0, maxDepth_ = 0;
};
