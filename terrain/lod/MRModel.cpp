/*
 * Opens a height-field tile file, keeps copies of its header values and turns tile wishes into
 * requests for the file manager. Quadrants refined from a parent grid take two steps:
 * requestDerivedTile gathers them in unsent_, and sendDerivedRequests moves the whole list into
 * one batch that a worker refines in produce(). A gathered future is answered by produce(), by the
 * batch's destructor or, if never sent, by the model's destructor.
 */
#include "terrain/lod/MRModel.h"

#include "terrain/files/FileManager.h"
#include "terrain/lod/MRTile.h"

namespace {
// Quadrants of parent grids refined on the worker that serves the request;
// every future gets an answer, also when the request is dropped unserved.
struct DerivedTilesRequest : TileFileRequest {
    // Without this, holders of futures in a batch that never ran would wait for an answer that
    // cannot come. After produce() the flag prevents a second answer.
    ~DerivedTilesRequest() override {
        if (answered) return;
        for (auto& item : items) item.future.set(std::make_shared<TileFileData>());
    }
    int typeId() const override { return 2; }
    bool producesItself() const override { return true; }
    std::shared_ptr<TileFileData> produce() const override {
        for (auto& item : items) {
            // A null grid, meaning the quadrant could not be refined, is replaced by an empty
            // TileFileData, so the future still completes with an object.
            CTileFileResource::Data grid =
                HeightfieldMRTile::deriveChild(*item.parent, item.quadrant, noHeight);
            item.future.set(grid ? grid : std::make_shared<TileFileData>());
        }
        answered = true;
        return std::make_shared<TileFileData>();  // the batch's own answer, held by nobody
    }
    mutable std::vector<HeightfieldMRModel::DerivedItem> items;  // answered by produce()
    double noHeight = 0.0;
    mutable bool answered = false;
};
}  // namespace

HeightfieldMRModel::~HeightfieldMRModel() {
    // Only items never handed over are left here. A batch already sent carries its own parents and
    // no-height value and does not refer back to this model.
    for (auto& item : unsent_) item.future.set(std::make_shared<TileFileData>());
    if (file_) CFileManager::instance()->closeFile(file_);
}

void HeightfieldMRModel::invalidate() {
    if (file_) CFileManager::instance()->invalidateFile(file_);
}

bool HeightfieldMRModel::open(const std::string& fileName, bool asynchronousHeader, int threads,
                              int priority) {
    CFileManager* files = CFileManager::instance();
    FileHandle handle;
    files->openFile(handle, fileName, asynchronousHeader, threads, priority);
    // Nothing is stored before this test, so a failed open leaves the previous handle and header
    // values in place.
    if (!handle || !files->tiles().isValid(handle) || handle.table() != CFileManager::kTileTable)
        return false;
    file_ = handle;
    modelBox_ = files->getHeightfieldModelBox(handle);
    quadtreeBox_ = files->getHeightfieldQuadtreeBox(handle);
    noHeight_ = files->getHeightfieldValue(handle, CFileManager::kNoHeightValue);
    maxDepth_ = int(files->getHeightfieldValue(handle, CFileManager::kMaxQTDepth));
    realDepth_ = int(files->getHeightfieldValue(handle, CFileManager::kRealQTDepth));
    coordSystem_ = int(files->getHeightfieldValue(handle, CFileManager::kCoordSystem));
    zone_ = int(files->getHeightfieldValue(handle, CFileManager::kZone));
    return true;
}

bool HeightfieldMRModel::requestTile(const std::string& tileName, CTileFileResource::Future& future) {
    if (!file_ || tileName.empty()) return false;
    auto request = std::make_unique<HeightfieldFileRequest>();
    request->tileName = tileName;
    request->heightsWanted = true;
    request->normalsWanted = true;
    request->priority = 1;
    future = CFileManager::instance()->requestTile(file_, std::move(request));
    return true;
}

bool HeightfieldMRModel::requestDerivedTile(std::shared_ptr<const HeightfieldData> parent, int quadrant,
                                            CTileFileResource::Future& future) {
    if (!parent) return false;
    if (file_) {
        // The item keeps a copy of the caller's future and its share of the parent grid. Nothing
        // is refined until sendDerivedRequests runs.
        unsent_.push_back({std::move(parent), quadrant, future});
    } else {
        CTileFileResource::Data grid = HeightfieldMRTile::deriveChild(*parent, quadrant, noHeight_);
        future.set(grid ? grid : std::make_shared<TileFileData>());
    }
    return true;
}

void HeightfieldMRModel::sendDerivedRequests() {
    if (unsent_.empty()) return;
    auto request = std::make_unique<DerivedTilesRequest>();
    // The swap empties unsent_, so three gathered quadrants leave as one request with three items,
    // and no later send or the destructor meets them again.
    request->items.swap(unsent_);
    request->noHeight = noHeight_;
    request->priority = 1;  // never dropped: the parents are on screen until they come
    CFileManager::instance()->requestTile(file_, std::move(request));
}

void HeightfieldMRModel::setHeader(const BBox3D& modelBox, const BBox3D& quadtreeBox, double noHeight,
                                   int maxDepth, int realDepth) {
    modelBox_ = modelBox;
    quadtreeBox_ = quadtreeBox;
    noHeight_ = noHeight;
    maxDepth_ = maxDepth;
    realDepth_ = realDepth;
}
