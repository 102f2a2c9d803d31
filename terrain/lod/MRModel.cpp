#include "terrain/lod/MRModel.h"

#include "terrain/files/FileManager.h"

HeightfieldMRModel::~HeightfieldMRModel() {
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

void HeightfieldMRModel::setHeader(const BBox3D& modelBox, const BBox3D& quadtreeBox, double noHeight,
                                   int maxDepth, int realDepth) {
    modelBox_ = modelBox;
    quadtreeBox_ = quadtreeBox;
    noHeight_ = noHeight;
    maxDepth_ = maxDepth;
    realDepth_ = realDepth;
}
