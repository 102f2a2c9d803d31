#pragma once
// Base of every texture and file resource: lock count, access times, age and
// the operations through which a handle table loads and unloads it.

#include <cstdint>
#include <string>

#include "terrain/core/BaseObject.h"

class CBaseResource : public CBaseObject {
public:
    CBaseResource() = default;
    ~CBaseResource() override;

    enum TypeId {
        kBaseResource = 0,
        kTextureResource = 1,
        kOGLTextureResource = 2,
        kOGLCTextureResource = 3,
        kOGLEcwTextureResource = 4,
        kImageFileResource = 5,
        kFileResource = 6,
        kMpfFileResource = 7,
        kCfgFileResource = 8,
        kStandardTextureResource = 9,
        kMpfTextureResource = 10,
        kEcwTextureResource = 11,
        kImageFileTIFF = 12,
        kImageFileECW = 13,
        kImageFileJPG = 14,
        kImageFileBMP = 15,
        kImageFilePNG = 16,
        kImageFileBLOBPNE = 18,
        kImageFileQTF = 19,
        kImageFileCMR = 20,
        kImageFileCWM = 21,
        kHeightfieldTileFile = 23,
        kImageFileMapTileService = 24,
        kHeightfieldImageTileFile = 25,
        kImageFileMapnik = 26,
        kImageFileCompound = 27,
    };

    // Error-read flag, priority 1, lock count, times, age and owner key 0.
    void reset() override;
    // Builds the resource from its kind's descriptor.
    virtual bool create(const void* descriptor);
    // Frees everything and resets.
    virtual void release();
    virtual bool load() = 0;
    virtual void unload() = 0;
    virtual int64_t memorySize() const = 0;
    virtual bool needsLoad() const = 0;
    // Lower priority first, then earlier access, then smaller size.
    virtual bool lessThan(const CBaseResource& other) const;
    virtual std::string toString() const;
    virtual int typeId() const { return kBaseResource; }

    int priority = 1;
    uint32_t lockCount = 0;
    int64_t lastAccessTime = 0;
    int64_t loadTime = 0;
    uint32_t age = 0;
    int ownerKey = 0;
    // Found loaded once: a later load loads it again.
    bool loadedOnce = false;
    // The table that created the resource.
    const void* ownerTable = nullptr;
};

int64_t currentTimeSeconds();
