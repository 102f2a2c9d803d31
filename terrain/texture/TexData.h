#pragma once
// The textures the display engine loads from files: OGTexData, one GL
// texture with its level pictures in memory, and OGCTexData, a texture
// pyramid read from a ".mpf" description as a grid of OGTexData segments
// with a chosen level per segment, per-segment boxes and an optional
// low-resolution overview. Everything here runs on the thread that owns the
// GL context.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "geometry/core/BBox3D.h"
#include "geometry/core/RefCounter.h"
#include "render/DisplayTexture.h"
#include "terrain/pictures/PicImage.h"
#include "terrain/pyramid/MpfDescription.h"

class PolygonalMesh;

class TexMapInfo : public RefCounter {
public:
    static constexpr int kMaxLevels = 40;
    TexMapInfo();
    ~TexMapInfo() override;

    virtual void bindSegment(int, int) {}

    TexMapArea area;
    std::string fileName;  // at most 199 characters
    std::string password;
    bool hasPassword = false;
    std::vector<int> levelHeight, levelWidth;
    double scaleT = 1.0, scaleS = 1.0;
    int mipmapping = 0;
    int levelCount = 0;
};

class OGTexData : public TexMapInfo, public DisplayTexture {
public:
    OGTexData();
    ~OGTexData() override;

    // DisplayTexture
    const char* textureName() const override { return fileName.c_str(); }
    void addReference() override { RefCounter_addRef(this); }
    void setMinFilter(unsigned int filter) override;

    virtual bool bind(int level);
    virtual void setReleasePolicy(int policy) { releasePolicy = policy; }
    virtual void releaseTexture();
    virtual void uploadAllLevels();
    virtual void setMagFilter(unsigned int filter);

    // Surrounds a level picture with a one-pixel ring that repeats its
    // outermost rows and columns (corners: the corner pixels); the level
    // grows by 2 on each axis and the border becomes 1. A level out of range
    // rings every level that holds a picture; levels without one stay as
    // they are.
    virtual void addBorder(int level);
    // Edge access of a level picture (rows count from the bottom row): a new
    // buffer with the row (width pixels) or column (height pixels); empty
    // for a level out of range or without its picture in memory.
    virtual std::vector<uint8_t> getFirstRow(int level) const;
    virtual std::vector<uint8_t> getLastRow(int level) const;
    virtual std::vector<uint8_t> getFirstColumn(int level) const;
    virtual std::vector<uint8_t> getLastColumn(int level) const;
    // Copies such a buffer into the level picture; nothing happens for a bad
    // level, a level without picture or a buffer shorter than the edge.
    virtual void setFirstRow(int level, const std::vector<uint8_t>& pixels);
    virtual void setLastRow(int level, const std::vector<uint8_t>& pixels);
    virtual void setFirstColumn(int level, const std::vector<uint8_t>& pixels);
    virtual void setLastColumn(int level, const std::vector<uint8_t>& pixels);

    // The part of the texture that shows something, in texture coordinates:
    // the stored box when there is one; for an RGBA picture in memory the
    // first to last column and row holding a pixel with non-zero alpha,
    // divided by width - 1 and height - 1 (an axis of one pixel spans 0..1;
    // nothing opaque gives the empty box); otherwise the unit square.
    BBox2D opaqueBox() const;
    std::optional<BBox2D> storedOpaqueBox;

    // Takes the pixels (rows bottom first) and makes the texture.
    bool uploadTexture(std::vector<uint8_t> pixels, unsigned pixelFormat, int width, int height,
                       int mipmapping, int border, const float* borderColour);
    bool loadTileLevel(const std::string& baseName, int column, int row, int level, int maxLevel,
                       bool noFallback);
    bool loadSplitLevel(int level, int maxLevel);
    bool takeLevelPicture(std::optional<PicImage> picture, int level, int maxLevel);
    void setSplitFileNames(const std::string* a, const std::string* b, const std::string* c,
                           const std::string* d);

    // Pixel access of a level picture; channels beyond the picture's read 0.
    std::array<float, 4> getPixel(int level, int x, int y) const;
    void setPixel(int level, int x, int y, const std::array<float, 4>& value);

    std::vector<std::vector<uint8_t>> images;  // kMaxLevels entries, rows bottom first
    unsigned format = 0x1907;                  // GL_RGB
    int mode = 0;
    unsigned pixelFormat = 0;
    int channels = 3;
    int loadedLevel = 1000;
    int wantedLevel = 1000;
    unsigned glName = 0;
    int border = 0;
    int rowsScrambled = 0;
    unsigned wrap = 0x2900;  // GL_CLAMP
    float borderColour[4] = {0, 0, 0, 0};
    unsigned magFilter = 0x2601, minFilter = 0x2601;  // GL_LINEAR
    int enciphered = 0;
    int fileFormat = 0;
    int offsetColumn = 0, offsetRow = 0;
    std::vector<std::string> splitStems;  // four or none
    int releasePolicy = 0;
    // Diagnostics: texture names made and level uploads done.
    int creations = 0;
    int uploads = 0;

    // Whether a level's picture is in memory with its full size.
    bool holdsPicture(int level) const;

protected:
    std::vector<uint8_t> edge(int level, bool column, bool last) const;
    void setEdge(int level, bool column, bool last, const std::vector<uint8_t>& pixels);
    void storeLevel(PicImage picture, int level, bool warnTwice, int column, int row);
    void setFormatsFromChannels(int pictureChannels);
    void ensureTables();
};

class OGCTexData : public OGTexData {
public:
    // Segments per axis that segment names can address.
    static constexpr int kMaxSegmentsPerAxis = 676;
    OGCTexData();
    ~OGCTexData() override;

    void bindSegment(int column, int row) override;
    virtual bool bindLowRes(int level);
    bool bind(int level) override { return bindLowRes(level); }
    void setReleasePolicy(int policy) override;
    void setMinFilter(unsigned int filter) override;
    void setMagFilter(unsigned int filter) override;
    // Pyramids ring their segments as one picture (makeSeamBorders).
    void addBorder(int level) override;
    virtual void setUseLowRes(bool on);
    virtual void resetBestLevels();
    virtual bool readMpf(const std::string& name);
    // Writes the description of the pyramid as it stands (base name, grid,
    // level-0 size, maximum level, mode, boxes); false when it cannot be saved.
    virtual bool writeMpf(const std::string& path) const;
    virtual void setSegmentBox(int column, int row, const BBox3D& box);
    virtual void extendSegmentBox(int column, int row, const P3D& point);
    // Grows the segment boxes by the mesh's vertices, each placed in the
    // segment its texture coordinate falls in. Deleted elements, vertices
    // outside the array and texture coordinates outside 0..1 are skipped; a
    // mesh without texture coordinates changes nothing.
    virtual void boxesFromMesh(const PolygonalMesh& mesh);
    // Reads a 3D mesh file and makes the boxes of a columns x rows grid from
    // it (boxes without a vertex stay empty). False, changing nothing, when
    // the file cannot be read, the grid is empty or it differs from the grid
    // of the segments already read.
    virtual bool loadMeshBoxes(const std::string& meshFile, int columns, int rows);
    virtual void releaseAllTextures();

    // Gives every segment level a one-pixel ring filled from the adjacent
    // edges of the neighbouring segments (corners from the diagonal ones),
    // so that filtering across segment seams blends; at the picture's outer
    // edge the ring repeats the segment's own pixels. Sets the border to 1.
    // Hierarchical children are left alone.
    void makeSeamBorders();

    void setBaseDirectory(const std::string* directory);
    void setLowResTexture(OGTexData* texture);
    void createLowRes(int level);
    OGTexData* segment(int column, int row) const;
    // Index of a segment's box; -1 outside the grid.
    int boxIndex(int column, int row) const;

    std::vector<BBox3D> boxes;
    int columns = 0, rows = 0;
    std::vector<int> chosenLevel;
    std::vector<std::unique_ptr<OGTexData>> segments;
    int maxLevel = 0;
    int pictureLevelCount = 0;
    std::string baseName;
    std::unique_ptr<OGTexData> lowRes;
    std::string lowResName;
    bool useLowRes = false;
    int sizeWidth = 0, sizeHeight = 0;
    bool fileEncrypted = false;
    bool isChild = false;
    int pictureWidth[kMaxLevels] = {}, pictureHeight[kMaxLevels] = {};
    std::string baseDirectory;
    bool hasBaseDirectory = false;
    MpfHeader header;
    // Hierarchical pyramids: the node's lock (made on first use), its upload
    // state (0 nothing to upload, 1 a finer level came in, 2 finer levels
    // were dropped) and whether its own sub-pyramid has been read.
    std::mutex& nodeLock();
    std::atomic<int> nodeState{0};
    bool opened = false;

protected:
    std::unique_ptr<std::mutex> nodeLock_;
    std::mutex nodeLockGuard_;

    // Makes a segment; hierarchical pyramids make pyramid children.
    virtual std::unique_ptr<OGTexData> makeSegment();
};

// 'a' + n as a one-letter text.
std::string levelLetter(int n);
// Halvings of a value down to 1.
int halvingCount(int value);
bool isNonZeroPowerOfTwo(unsigned value);
// Largest size a proxy texture of the target accepts.
int probeTextureSize(unsigned proxyTarget, unsigned internalFormat);

// Installs the terrain library's picture reader, texture factory and texture
// manager access in the display engine. Start-up calls it once before the first view loads a
// texture; calling it again changes nothing.
void installTerrainDisplayHooks();
