#pragma once
// The process-wide owner of every GL texture of the maps, the terrain, signs
// and meshes. A texture is asked for with a terrain::TextureDesc; equal keys share one
// texture, and a key whose creation failed stays mapped to handle 0 so later
// requests cost one look-up. Standard textures live in table 0, pyramids in
// table 1, ECW rasters in table 2; every other operation goes through the
// handle. Only createTexture takes the manager's lock; the rest runs on the
// GUI thread, which owns the GL context.

#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>

#include "terrain/core/HandleManager.h"
#include "terrain/texture/TextureResources.h"

class CTextureManager : public CBaseObject {
public:
    enum Table { kStandardTable = 0, kPyramidTable = 1, kEcwTable = 2 };
    using StandardTable = CHandleManager<COGLTextureResource, TextureHandle>;
    using PyramidTable = CHandleManager<COGLCTextureResource, TextureHandle>;
    using EcwTable = CHandleManager<COGLEcwTextureResource, TextureHandle>;

    static CTextureManager* instance();
    CTextureManager();
    ~CTextureManager() override;

    // ------------------------------------------------ creation and release
    TextureHandle createTexture(terrain::TextureDesc& desc);
    TextureHandle createTextureFromFile(const std::string& fileName);
    void releaseTexture(TextureHandle handle);
    // Gives up the caller's use of a texture but keeps it, loaded and under
    // its key, for the next createTexture of that key, while the textures
    // stay within the memory limit (setMemoryLimit): when they grow beyond
    // it, the textures given up longest ago are released first. Without a
    // limit (0), for a locked texture and for pyramids and rasters the same
    // as releaseTexture.
    void retireTexture(TextureHandle handle);
    size_t retiredCount() const { return retired_.size(); }
    // Standard textures made (a new key) and loaded again since the start.
    int64_t textureLoads() const { return created_ + standard_.loadCount; }
    // Loads of standard textures that had been loaded before.
    int64_t texturesLoadedAgain() const { return standard_.reloadCount; }
    bool isRetired(TextureHandle handle) const { return retiredAt_.count(handle.value()) != 0; }
    void releaseSegmentTexture(TextureHandle handle, int column, int row);
    void unloadSegmentTexture(TextureHandle handle, int column, int row);

    // ------------------------------------------------ locking and loading
    void lockTexture(TextureHandle handle);
    uint32_t unlockTexture(TextureHandle handle);
    bool isTextureLocked(TextureHandle handle);
    bool unloadTexture(TextureHandle handle);
    void lockSegmentTexture(TextureHandle handle, int column, int row);
    uint32_t unlockSegmentTexture(TextureHandle handle, int column, int row);
    // Unloads textures not bound for `minimumAge` draws. With a memory limit
    // only while the textures are beyond it: first the retired ones, then
    // the rest, the least recently bound first.
    void unloadUnused(uint32_t minimumAge);
    void unloadAll();
    void setMemoryLimit(int64_t bytes);
    int64_t getMemoryLimit() const { return standard_.memoryLimit; }
    int64_t getMemoryInUse() const { return standard_.memoryInUse; }

    // ------------------------------------------------------------ drawing
    bool bindTexture(TextureHandle handle, int level);
    bool bindSegment(TextureHandle handle, int column, int row, int level);

    // --------------------------------------------------------- properties
    void setPriority(TextureHandle handle, int priority);
    void setSegmentPriority(TextureHandle handle, int column, int row, int priority);
    void setMipmapping(TextureHandle handle, bool on);
    void setMipmappingAll(bool on);
    bool hasAllLevels(TextureHandle handle);
    bool textureNeedsLoad(TextureHandle handle);
    void setAsynchronous(TextureHandle handle, bool on);
    bool isAsynchronous(TextureHandle handle);
    int64_t getLastBindTime(TextureHandle handle);
    void setRequestOption(TextureHandle handle, int32_t value);
    bool isLoadable(TextureHandle handle);
    uint32_t getPixelFormat(TextureHandle handle);
    int getBitsPerPixel(TextureHandle handle);
    std::string getTextureFileName(TextureHandle handle);
    uint32_t getTextureWidth(TextureHandle handle);
    uint32_t getTextureHeight(TextureHandle handle);
    uint32_t getLevelWidth(TextureHandle handle, int level);
    uint32_t getLevelHeight(TextureHandle handle, int level);
    uint32_t getSegmentWidth(TextureHandle handle, int column, int row, int level = 0);
    uint32_t getSegmentHeight(TextureHandle handle, int column, int row, int level = 0);
    int getLevelCount(TextureHandle handle);
    bool isMpfTexture(TextureHandle handle);
    bool isEcwTexture(TextureHandle handle);
    void setDiscardAfterUpload(TextureHandle handle, bool on);
    void setSegmentDiscardAfterUpload(TextureHandle handle, int column, int row, bool on);
    FileHandle getPyramidFileHandle(TextureHandle handle);
    void getPyramidResolution(TextureHandle handle, int& x, int& y);
    void getPyramidSize(TextureHandle handle, int& x, int& y);
    void getPyramidOffset(TextureHandle handle, int& x, int& y);
    int getSegmentColumns(TextureHandle handle);
    int getSegmentRows(TextureHandle handle);
    const CActTexArea& getActiveArea(TextureHandle handle);

    // ---------------------------------------------------- upload limiting
    void setUploadLimiting(bool on) { uploadLimiting_ = on; }
    bool isUploadLimiting() const { return uploadLimiting_; }
    void setUploadCount(int32_t n) { uploadCount_ = n; }
    int32_t getUploadCount() const { return uploadCount_; }
    void countUpload() {
        if (uploadCount_ > 1) --uploadCount_;
    }

    // --------------------------------------------------- pending requests
    void addPendingRequest(const CImageFileResource::Future& future);
    void collectPendingRequests();
    size_t pendingRequestCount() const { return pending_.size(); }

    // The resource behind a handle of any table, without loading (tests).
    CTextureResource* peekTexture(TextureHandle handle);
    COGLTextureResource* peekStandard(TextureHandle handle);
    bool hasKey(const std::string& key) const { return keys_.count(key) != 0; }
    StandardTable& standardTable() { return standard_; }

private:
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    // f(table) for the table of the handle's table byte; the neutral value
    // for any other byte.
    template <class T, class F>
    T onTable(TextureHandle handle, T neutral, F f) {
        switch (handle.table()) {
            case kStandardTable:
                return f(standard_);
            case kPyramidTable:
                return f(pyramids_);
            case kEcwTable:
                return f(ecw_);
            default:
                return neutral;
        }
    }
    void destroyAny(TextureHandle handle);
    COGLTextureResource* segmentOf(TextureHandle handle, int column, int row, TextureHandle* out = nullptr);
    CTextureResource* lockAny(TextureHandle handle);
    void unlockAny(TextureHandle handle);
    // Takes the handle out of the retired textures; false when it was not
    // among them.
    bool unretire(TextureHandle handle);
    // Releases retired textures, those given up longest ago first, while
    // the textures are beyond the memory limit or too many are kept.
    void trimRetired();

    std::recursive_mutex mutex_;
    StandardTable standard_;
    PyramidTable pyramids_;
    EcwTable ecw_;
    std::map<std::string, TextureHandle, NoCase> keys_;
    int32_t uploadCount_ = 0;
    bool uploadLimiting_ = false;
    std::list<CImageFileResource::Future> pending_;
    int64_t created_ = 0;
    std::list<TextureHandle> retired_;  // given up longest ago first
    std::unordered_map<uint32_t, std::list<TextureHandle>::iterator> retiredAt_;
};
