#pragma once
// What one handle of the texture manager stands for: a standard texture (an
// image or an area of one, as a chain of mipmap levels uploaded to one GL
// texture object), a pyramid texture (a grid of standard segment textures,
// one per part file of a ".mpf" description) or an ECW texture (a grid of
// 1024 x 1024 standard segments of one raster). Pixels come from the file
// manager's region requests, at once or later for asynchronous textures.
// GL work happens on the thread whose context is current (the GUI thread).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "terrain/core/BaseResource.h"
#include "terrain/core/Handle.h"
#include "terrain/files/ImageFileResource.h"
#include "terrain/pyramid/MpfFileResource.h"
#include "terrain/texture/TextureDesc.h"

class CTextureResource : public CBaseResource {
public:
    enum Flag {
        kAreaTexture = 1,
        kMipmapped = 2,
        kTrilinear = 4,
        kLevelFileTexture = 8,
        kSeparateUpload = 16,
        kBordered = 32
    };

    void reset() override;
    bool create(const void* descriptor) override;
    int typeId() const override { return kTextureResource; }

    virtual bool createFromDesc(const terrain::TextureDesc& desc);
    virtual bool bind(int level);
    virtual bool hasAllLevels() const { return false; }
    virtual bool setBorderPixels(const uint8_t* pixels, int edge);
    virtual bool open(const std::string& name);
    virtual bool openLevelFiles(const std::string& name);
    virtual bool bindSegment(int column, int row, int level);

    bool flag(int f) const { return flags & f; }
    void setFlag(int f, bool on) { flags = on ? (flags | f) : (flags & ~f); }
    const std::string& name() const { return key; }

    int flags = 0;
    std::string key;
    std::string sourceName;
    std::string requestTexts[4];
    uint32_t kind = 0, textureType = 0, pixelFormat = 0;
    int32_t initialLevel = 0;
    uint8_t alpha = 255;
    uint8_t asynchronous = 0;
    int64_t lastBindTime = 0;
    int32_t requestOption = 0;

protected:
    void copyCommon(const terrain::TextureDesc& desc);
};

class CStandardTextureResource : public CTextureResource {
public:
    static constexpr int kNone = 0x7fffffff;

    CStandardTextureResource();
    ~CStandardTextureResource() override;
    void reset() override;
    void release() override;
    bool load() override;
    void unload() override;
    int64_t memorySize() const override;
    bool needsLoad() const override;
    int typeId() const override { return kStandardTextureResource; }

    bool createFromDesc(const terrain::TextureDesc& desc) override;
    bool hasAllLevels() const override;
    bool setBorderPixels(const uint8_t* pixels, int edge) override;

    bool loadLevel(const std::string& fileName, int level, uint32_t maxWidth, uint32_t maxHeight);
    int finestLoadedLevel() const;
    int coarsestLoadedLevel() const;
    void freeLevels(int from, int to);
    void generateLevels(int from, int to);

    int levelCount() const { return int(levelData.size()); }
    uint32_t levelWidth(int level) const { return level >= 0 && level < levelCount() ? widths[level] : 0; }
    uint32_t levelHeight(int level) const { return level >= 0 && level < levelCount() ? heights[level] : 0; }
    bool isLoadable() const { return loadable; }
    int bytesPerPixel() const { return pixelFormat < 4 ? channelsOfPixelFormat(pixelFormat) : 0; }
    bool levelHasPixels(int level) const {
        return level >= 0 && level < levelCount() && !levelData[level].empty();
    }

    std::vector<std::vector<uint8_t>> levelData;
    std::vector<uint32_t> widths, heights;
    int32_t sourceArea[4] = {0, 0, 0, 0};
    int32_t targetArea[4] = {0, 0, 0, 0};
    std::string keySuffix;
    std::vector<std::string> levelFiles;
    CImageFileResource::Future pending;
    bool pendingFlag = false;
    int pendingLevel = -1;
    bool loadable = true;
    int dataLayout = 0;  // 0 plain, 1 DXT1 blocks
    uint32_t maxWidth = 0, maxHeight = 0;

protected:
    bool createFromSource(const terrain::TextureDesc& desc);
    // Takes a finished pending request's pixels or hands a running one to
    // the manager; clears the pending flag.
    void dropPendingRequest();
    bool ensureTables(const std::string& fileName);
    FileHandle openSource(const std::string& fileName, std::string& error);
};

class COGLTextureResource : public CStandardTextureResource {
public:
    COGLTextureResource();
    ~COGLTextureResource() override;
    void reset() override;
    void release() override;
    bool load() override;
    void unload() override;
    int64_t memorySize() const override { return uploadedBytes; }
    bool needsLoad() const override;
    std::string toString() const override;
    int typeId() const override { return kOGLTextureResource; }

    bool createFromDesc(const terrain::TextureDesc& desc) override;
    bool bind(int level) override;
    // Uploads the loaded levels; the GL error code (0 when none).
    unsigned upload();

    unsigned textureName = 0;
    unsigned internalFormat = 0;
    unsigned glPixelFormat = 0;
    unsigned pixelType = 0;
    unsigned target = 0;
    unsigned minFilter = 0, magFilter = 0;
    unsigned envMode = 0;
    bool discardAfterUpload = true;
    int64_t uploadedBytes = 0;
    int uploadedLevel = kNone;

private:
    void disposeTextureObject();
};

class CMpfTextureResource : public CTextureResource {
public:
    CMpfTextureResource();
    ~CMpfTextureResource() override;
    void reset() override;
    void release() override;
    bool load() override;
    void unload() override {}
    int64_t memorySize() const override;
    bool needsLoad() const override { return !gridBuilt; }
    int typeId() const override { return kMpfTextureResource; }

    bool createFromDesc(const terrain::TextureDesc& desc) override;
    bool setBorderPixels(const uint8_t*, int) override { return false; }
    bool open(const std::string& name) override;
    bool openLevelFiles(const std::string& name) override;

    TextureHandle segment(int column, int row) const;
    int columns() const { return parts[0]; }
    int rows() const { return parts[1]; }

    // Grid of segment handles; columns and rows padded to powers of two.
    std::vector<TextureHandle> grid;
    int pitch = 0, paddedRows = 0;
    bool gridBuilt = false;
    FileHandle descriptionFile;
    int resolution[2] = {0, 0}, size[2] = {0, 0}, parts[2] = {0, 0}, offset[2] = {0, 0};
    CActTexArea activeArea;
    std::string baseDirectory;

protected:
    void releaseSegments();
};

class COGLCTextureResource : public CMpfTextureResource {
public:
    int typeId() const override { return kOGLCTextureResource; }
    std::string toString() const override;
    bool bind(int level) override { return bindSegment(0, 0, level); }
    bool bindSegment(int column, int row, int level) override;
    int64_t latestSegmentBindTime = 0;
};

class CEcwTextureResource : public CTextureResource {
public:
    CEcwTextureResource();
    ~CEcwTextureResource() override;
    void reset() override;
    void release() override;
    bool load() override;
    void unload() override {}
    int64_t memorySize() const override { return 0; }
    bool needsLoad() const override { return false; }
    int typeId() const override { return kEcwTextureResource; }

    bool createFromDesc(const terrain::TextureDesc& desc) override;
    bool setBorderPixels(const uint8_t*, int) override { return false; }
    bool open(const std::string& name) override;
    bool openLevelFiles(const std::string& name) override;

    TextureHandle segment(int column, int row) const;

    FileHandle ecwFile;
    int segmentWidth = 1024, segmentHeight = 1024;
    int columns = 0, rows = 0;
    std::vector<TextureHandle> grid;

protected:
    void releaseSegments();
};

class COGLEcwTextureResource : public CEcwTextureResource {
public:
    int typeId() const override { return kOGLEcwTextureResource; }
    bool bind(int level) override { return bindSegment(0, 0, level); }
    bool bindSegment(int column, int row, int level) override;
    int64_t latestSegmentBindTime = 0;
};

// Classes by detected texture type.
struct CTextureResourceFactory {
    static std::unique_ptr<CTextureResource> make(uint32_t textureType);
};
struct COGLTextureResourceFactory {
    static std::unique_ptr<CTextureResource> make(uint32_t textureType);
};

// The pool of GL texture objects per rendering context. Pooling and the
// numbering mode stay off: acquire makes a new name, release deletes it.
class COGLTextureObjectManager {
public:
    static COGLTextureObjectManager* instance();
    // True when an existing object was handed out.
    bool acquire(unsigned target, unsigned internalFormat, int width, int height, bool mipmapped,
                 unsigned& name);
    void release(unsigned name);
    void deleteTextures(int maximumAge);
    void reset();
    void releaseAll();
    bool poolOn() const { return pool_; }

private:
    struct Free {
        unsigned name;
        int age;
    };
    bool pool_ = false;
    bool numbering_ = false;
    std::map<const void*, std::map<std::string, std::vector<Free>>> free_;
};
