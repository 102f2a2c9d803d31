#pragma once
// The process-wide owner of every data file the terrain engine reads. Each
// file is opened once, by name (compared without regard to case), into a
// resource held in one of four tables: images (table byte 0), pyramid
// descriptions (1), scene configurations (2) and quadtree tile files (3).
// Users hold file handles and reach header values, pixel regions and tiles
// through the manager.

#include <ace/Future.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "geometry/core/BBox3D.h"
#include "terrain/config/CfgFileResource.h"
#include "terrain/core/Handle.h"
#include "terrain/core/HandleManager.h"
#include "terrain/files/FileOpenRequest.h"
#include "terrain/files/ImageFileResource.h"
#include "terrain/pyramid/MpfFileResource.h"
#include "terrain/tilefiles/TileFileResource.h"

class CFileManager : public CBaseObject {
public:
    enum Table { kImageTable = 0, kPyramidTable = 1, kConfigTable = 2, kTileTable = 3 };
    enum HeightfieldValue { kNoHeightValue, kMaxQTDepth, kRealQTDepth, kCoordSystem, kZone };

    using ImageTable = CHandleManager<CImageFileResource, FileHandle>;
    using PyramidTable = CHandleManager<CMpfFileResource, FileHandle>;
    using ConfigTable = CHandleManager<CCfgFileResource, FileHandle>;
    using TileTable = CHandleManager<CTileFileResource, FileHandle>;

    static CFileManager* instance();
    CFileManager();
    ~CFileManager() override;

    // ------------------------------------------------------ opening
    FileHandle openFile(FileHandle& out, const std::string& name, bool asynchronousHeader = false,
                        int threads = 1, int priority = INT_MAX);
    FileHandle openRequest(FileHandle& out, const FileOpenRequest& request);
    // Removes the name and destroys the handle (a locked resource survives);
    // the resource is released outside the manager's lock.
    void closeFile(FileHandle handle);
    uint32_t lockFile(FileHandle handle);
    uint32_t unlockFile(FileHandle handle);
    // Sets the resource's reload mark; null for a bad handle.
    CFileResource* invalidateFile(FileHandle handle);
    void setMemoryLimit(int64_t bytes);

    // ------------------------------------------------ regions and tiles
    // Always answers a future; for a bad handle one already set to a failed
    // region.
    CImageFileResource::Future requestImageRegion(FileHandle handle, const RegionRequest& request);
    CImageFileResource::Future requestRegionRGBA(FileHandle handle, RegionRequest request);
    CImageFileResource::Future requestRegionRGB(FileHandle handle, RegionRequest request);
    CImageFileResource::Future requestRegionGrayAlpha(FileHandle handle, RegionRequest request);
    CImageFileResource::Future requestRegionGray(FileHandle handle, RegionRequest request);
    // Ownership of the request passes to the resource.
    CTileFileResource::Future requestTile(FileHandle handle, std::unique_ptr<TileFileRequest> request);

    // --------------------------------------------------------- getters
    std::string getFileName(FileHandle handle);
    bool isImageFile(FileHandle handle);
    bool isEcwFile(FileHandle handle);
    bool isMpfFile(FileHandle handle);
    bool isCfgFile(FileHandle handle);
    bool isHeightfieldFile(FileHandle handle);

    int getImageWidth(FileHandle handle);
    int getImageHeight(FileHandle handle);
    bool isRGB8(FileHandle handle);
    bool hasAlpha(FileHandle handle);
    bool isGray8(FileHandle handle);
    BBox2D getModelBBox(FileHandle handle);
    BBox2D getQuadtreeBBox(FileHandle handle);
    int getTileWidth(FileHandle handle);
    int getTileHeight(FileHandle handle);
    int getMaxQuadtreeDepth(FileHandle handle);

    std::string getPyramidBaseName(FileHandle handle);
    std::string getPyramidLowResPicture(FileHandle handle);
    std::string getPyramidMode(FileHandle handle);
    std::string getPyramidSplitName(FileHandle handle, int index);
    std::string getPyramidAccessText(FileHandle handle);
    bool getPyramidFlag(FileHandle handle, int bit);
    int getPyramidValue(FileHandle handle, int which);
    int getPyramidFileFormat(FileHandle handle);
    int getPyramidMaxLevel(FileHandle handle);
    bool getPyramidDescription(FileHandle handle, MpfDescriptionRecord& out);
    void setPyramidBaseDirectory(FileHandle handle, const std::string& directory);
    TexMapArea getPyramidActiveArea(FileHandle handle);

    std::string getCfgModelName(FileHandle handle);
    std::string getCfgCameraFile(FileHandle handle);
    int getCfgSizeX(FileHandle handle);
    int getCfgSizeY(FileHandle handle);
    int getMaterialCount(FileHandle handle);
    std::string getMaterialName(FileHandle handle, int index);
    std::string getMaterialTexture(FileHandle handle, int index);
    // The material's values; an index beyond the list answers the empty
    // record with zero colours.
    CfgMaterial getMaterial(FileHandle handle, int index);

    BBox3D getHeightfieldModelBox(FileHandle handle);
    BBox3D getHeightfieldQuadtreeBox(FileHandle handle);
    double getHeightfieldValue(FileHandle handle, int which);

    bool attachFileCache(FileHandle handle, const std::string& name, const std::string& folder);
    bool detachFileCache(FileHandle handle);
    bool setCacheFlag(FileHandle handle, bool readFromCache, bool writeToCache);
    bool getCacheFlag(FileHandle handle, bool& readFromCache, bool& writeToCache);

    bool compoundOptionTest(FileHandle handle, int value);
    std::string compoundOptionText(FileHandle handle);
    bool compoundOptionTest2(FileHandle handle, int value);
    void compoundSetOptionNumber(FileHandle handle, int value);

    // The tables (for the texture resources and tests).
    ImageTable& images() { return images_; }
    PyramidTable& pyramids() { return pyramids_; }
    ConfigTable& configs() { return configs_; }
    TileTable& tiles() { return tiles_; }
    std::recursive_mutex& mutex() { return mutex_; }

private:
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    CFileResource* peekAny(FileHandle handle);
    template <class R, class T, class F>
    T withResource(CHandleManager<R, FileHandle>& table, uint32_t tableByte, FileHandle handle, T neutral, F f);
    template <class R, class T, class F>
    T withLocked(CHandleManager<R, FileHandle>& table, uint32_t tableByte, FileHandle handle, T neutral, F f);
    template <class T, class F>
    T withLockedImage(FileHandle handle, T neutral, F f);
    template <class T, class F>
    T withPyramid(FileHandle handle, T neutral, F f);
    template <class T, class F>
    T withConfig(FileHandle handle, T neutral, F f);
    template <class T, class F>
    T withLockedTile(FileHandle handle, T neutral, F f);

    std::recursive_mutex mutex_;
    ImageTable images_;
    PyramidTable pyramids_;
    ConfigTable configs_;
    TileTable tiles_;
    std::map<std::string, FileHandle, NoCase> names_;
};

// The memory budget that start-up gives the texture and file tables.
// The texture manager registers its limit setter when it is made; a budget
// given before that reaches it then.
void setTextureLimitHandler(void (*handler)(int64_t bytes));
bool setTextureMemoryBudget(int64_t bytes);
bool setTextureMemoryBudgetFromRam();
void setEcwCacheSize(int64_t bytes);
