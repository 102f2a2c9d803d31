#pragma once
// Hierarchical texture pyramids: a tree of ".mpf" pyramids whose segments
// are the nodes of the next hierarchy level. A loader thread keeps for every
// node the level the current view needs in memory; the GUI thread uploads
// what it read and draws. OGCHMap2DTexData adds the 2D map's view-dependent
// level choice, the per-frame upload budget and the fast start from an
// overview picture.

#include <ace/Task.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "geometry/core/BBox3D.h"
#include "terrain/texture/TexData.h"

class Camera;

class OGCHTexData : public OGCTexData, public ACE_Task_Base {
public:
    struct HLevel {
        int columns = 1, rows = 1, columnSpan = 1, rowSpan = 1, levelCount = 40;
    };

    OGCHTexData();
    ~OGCHTexData() override;

    bool readMpf(const std::string& name) override;
    // ACE task side: open starts the loader thread, svc is its body.
    int open(void* = nullptr) override;
    int svc() override;
    void startLoader();
    void stopLoader();
    bool loaderRunning() const { return running_.load(); }
    void releaseChildLocks() {}

    OGCTexData* topNode() const {
        return segments.empty() ? nullptr : static_cast<OGCTexData*>(segments[0].get());
    }

    int hLevelCount = 0;
    std::vector<HLevel> hLevels;
    int levelToH[kMaxLevels] = {};
    int levelInH[kMaxLevels] = {};
    OGCTexData* currentNode = nullptr;
    int currentHIndex = 0;
    bool threaded = true;
    std::atomic<bool> runFlag{false};

protected:
    // Wakes the loader (GUI thread).
    void signalWork();
    // Waits until work is signalled (loader thread).
    void waitForWork();

    std::mutex lock_;
    std::condition_variable wakeUp_;
    bool workPending_ = false;
    std::atomic<bool> running_{false};
};

class OGCHMap2DTexData : public OGCHTexData {
public:
    struct Layer {
        BBox3D box;
        double extentFactor = 1.0;
        int levelOffset = 0;
        int hLevel = 0;
        int localLevel = 0;
    };

    OGCHMap2DTexData();
    ~OGCHMap2DTexData() override;

    bool readMpf(const std::string& name) override;
    int svc() override;

    void setLayers(int count, const double* extentFactors, const int* levelOffsets);
    // Once per frame before drawing; the frames still to redraw.
    int updateView(const Camera& camera);
    void bindSegment(int column, int row) override;
    void bindSegmentForced(int column, int row);
    void segmentTexRect(int column, int row, double origin[2], double farCorner[2]) const;
    void computeBoxes();
    void loadStart();
    // One pass of the loader; true when it loaded or dropped anything.
    bool loaderPass();
    void assignWantedLevels();

    // The node that serves a finest-level segment, or none.
    OGCTexData* nodeFor(int column, int row, int* hIndex = nullptr) const;
    int finestColumns() const;
    int finestRows() const;

    std::vector<Layer> layers;
    float lastFractionX = 1.0f, lastFractionY = 1.0f;
    double viewScaleX = 1.0, viewScaleY = 1.0;
    P3D lastEye{0, 0, 0};
    int stillFrames = 0;
    int moveFrames = 1;
    int forcedLevel = -1;
    bool forceUpload = false;
    int uploadsThisFrame = 0;
    int uploadBudget = 4000;
    int loadLimit = 40;
    int openLimit = 0, descendLimit = 0;
    std::atomic<int64_t> loadedBytes{0};
    std::atomic<int> redrawFrames{0};
    int depth = 0;
    // Diagnostics: node loads and uploads.
    std::atomic<int> loads{0};
    int nodeUploads = 0;

private:
    void bindNode(int column, int row, bool forced);
    void assignNode(OGCTexData* parent, int depth);
    bool dropFinerLevels(OGCTexData* parent, int depth);
    bool loadWantedLevels(OGCTexData* parent, int depth);
    void computeChildBoxes(OGCTexData* node, const BBox3D& box);
    bool loadMinPictures();
    int levelCountOfH(int h) const;
};

// The folder letters of a node's sub-pyramid.
std::string subPyramidLetters(int column, int rowFromBottom);
// A name ending in ".mpf", ".Mpf" or ".MPF".
bool hasMpfExtension(const std::string& name);
