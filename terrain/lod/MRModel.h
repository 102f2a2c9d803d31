#pragma once
// The model behind a multi-resolution terrain. HeightfieldMRModel opens a
// height-field tile set (QTHF or QTHI) through the file manager, keeps its
// header values and asks the file's workers for tiles by name.

#include <climits>
#include <memory>
#include <string>

#include "geometry/core/BBox3D.h"
#include "terrain/core/Handle.h"
#include "terrain/tilefiles/TileFileResource.h"

class MRModel {
public:
    virtual int typeId() const { return 0; }
    virtual ~MRModel() = default;
    virtual void invalidate() {}

    const BBox3D& getModelBBox() const { return modelBox_; }
    const BBox3D& getQuadtreeBBox() const { return quadtreeBox_; }

protected:
    BBox3D modelBox_;
    BBox3D quadtreeBox_;
};

class HeightfieldMRModel : public MRModel {
public:
    HeightfieldMRModel() = default;
    // Closes the file.
    ~HeightfieldMRModel() override;
    int typeId() const override { return 1; }
    // Asks the file manager to read the file again.
    void invalidate() override;

    // Opens the tile file with the file manager's open options; false when
    // no valid handle comes back. Copies the header values.
    bool open(const std::string& fileName, bool asynchronousHeader = true, int threads = 1,
              int priority = INT_MAX);

    // Sends a tile request for the named tile; false (and no future) without
    // a file. Tests replace it to serve tiles of their own.
    virtual bool requestTile(const std::string& tileName, CTileFileResource::Future& future);

    FileHandle fileHandle() const { return file_; }
    double noHeightValue() const { return noHeight_; }
    int maxDepth() const { return maxDepth_; }
    int realDepth() const { return realDepth_; }
    int coordSystem() const { return coordSystem_; }
    int zone() const { return zone_; }

    // For models without a file (tests, generated terrain).
    void setHeader(const BBox3D& modelBox, const BBox3D& quadtreeBox, double noHeight, int maxDepth,
                   int realDepth);

private:
    FileHandle file_;
    double noHeight_ = 0.0;
    int maxDepth_ = 0;
    int realDepth_ = 0;
    int coordSystem_ = -1;
    int zone_ = 0;
};
