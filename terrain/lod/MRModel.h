#pragma once
// The model behind a multi-resolution terrain. HeightfieldMRModel opens a
// height-field tile set (QTHF or QTHI) through the file manager, keeps its
// header values and asks the file's workers for tiles by name.

#include <climits>
#include <memory>
#include <string>
#include <vector>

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
    // Asks for the grid of one quadrant ('0'..'3') of a parent grid. With a
    // file the file's workers refine it and the future completes later (an
    // answer that is not a height tile: the grid cannot be refined); the
    // requests wait for sendDerivedRequests, which hands them over in one
    // go. Without a file the grid is refined here and the future is complete
    // on return.
    virtual bool requestDerivedTile(std::shared_ptr<const HeightfieldData> parent, int quadrant,
                                    CTileFileResource::Future& future);
    void sendDerivedRequests();
    size_t unsentDerivedRequests() const { return unsent_.size(); }

    FileHandle fileHandle() const { return file_; }
    double noHeightValue() const { return noHeight_; }
    int maxDepth() const { return maxDepth_; }
    int realDepth() const { return realDepth_; }
    int coordSystem() const { return coordSystem_; }
    int zone() const { return zone_; }

    // For models without a file (tests, generated terrain).
    void setHeader(const BBox3D& modelBox, const BBox3D& quadtreeBox, double noHeight, int maxDepth,
                   int realDepth);

    struct DerivedItem {
        std::shared_ptr<const HeightfieldData> parent;  // read only while shared
        int quadrant = -1;
        CTileFileResource::Future future;
    };

private:
    std::vector<DerivedItem> unsent_;
    FileHandle file_;
    double noHeight_ = 0.0;
    int maxDepth_ = 0;
    int realDepth_ = 0;
    int coordSystem_ = -1;
    int zone_ = 0;
};
