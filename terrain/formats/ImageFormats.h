/*
 * Declares the resource classes behind the picture kinds, plus the function that picks one by file
 * name. BMP and TIFF derive from CDecodedImageResource, which keeps one decoded picture in memory,
 * while the others derive straight from CImageFileResource and answer region requests on their
 * own. For the first group, decoded() calls the kind's decodePicture() when no picture is held
 * yet. The kinds differ in what counts as loaded, so load(), unload() and needsLoad() should be
 * changed together.
 */
#pragma once
// The picture kinds the image file resources read: each supplies its header
// reader, its region reader and its load state. ECW/JPEG 2000 rasters and
// quadtree tile sets have files of their own.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "UtilsLib/BlobDirectory.h"
#include "UtilsLib/BlobObject.h"
#include "terrain/core/Handle.h"
#include "terrain/files/ImageFileResource.h"

// A forward declaration is enough, as the class appears here just inside the shared_ptr that
// service() returns.
class MapTileService;

// Creates the resource class of the name's kind with the name set; null for
// kinds that are not images.
std::unique_ptr<CImageFileResource> createImageFileResource(const std::string& name);
// "tiff", "jpc", "png", "pne", "epf" for 0 to 4; empty above.
std::string tileExtensionName(int index);

// Kinds that decode the whole picture once and serve every region from it.
class CDecodedImageResource : public CImageFileResource {
public:
    // Stops the workers, then drops the picture.
    void release() override;
    void unload() override;
    int64_t memorySize() const override;

protected:
    // BMP and TIFF build needsLoad() on this, so it takes part in deciding whether the resource is
    // loaded again.
    bool hasPixels() const;
    // The picture, decoded on first use and published under the pixel-data
    // monitor; null with the error text set when it cannot be had.
    std::shared_ptr<const uint8_t[]> decoded(int& width, int& height);
    // Reads the whole picture (rows top first, `bytesPerPixel` bytes each).
    virtual std::shared_ptr<const uint8_t[]> decodePicture(int& width, int& height) = 0;
    // Has to match what the kind's decodePicture() delivers, so a kind with another layout sets it
    // in its constructor: a row of 100 pixels takes 300 bytes here, but 400 for TIFF.
    int bytesPerPixel = 3;
    // A printf-style text with one %s. Just the pointer is stored, so a replacement must outlive
    // the object, as a string literal does.
    const char* missingFileText = "file '%s' doesn't exist.";

private:
    // Mutable so that const members such as hasPixels() can lock it.
    mutable std::mutex pixelLock_;
    // Shared ownership lets a reader that still holds the pointer from decoded() finish with its
    // pixels after this member has been reset.
    std::shared_ptr<const uint8_t[]> pixels_;
    int decodedWidth_ = 0, decodedHeight_ = 0;
};

class CImageFileResourceBMP : public CDecodedImageResource {
public:
    CImageFileResourceBMP() { missingFileText = "file '%s' doesn't exist"; }
    // Each kind calls release() in its own destructor, because the workers must stop while its
    // overrides still exist. By the time the base destructor runs, decodePicture() is pure virtual
    // again.
    ~CImageFileResourceBMP() override { release(); }
    // Reads nothing. The picture is decoded on first use, so needsLoad() stays true after load()
    // until the pixels are there.
    bool load() override { return true; }
    bool needsLoad() const override { return !hasPixels(); }
    std::string toString() const override;
    int typeId() const override { return kImageFileBMP; }
    bool readHeader() override;
    bool readRegionInto(int format, uint8_t* buffer, const RegionRequest& r) override;

private:
    std::shared_ptr<const uint8_t[]> decodePicture(int& width, int& height) override;
};

class CImageFileResourcePNG : public CImageFileResource {
public:
    explicit CImageFileResourcePNG(bool scrambled = false) : scrambled_(scrambled) {}
    ~CImageFileResourcePNG() override { release(); }
    bool load() override { return readHeader(); }
    // No picture is held between requests, so clearing the four header values is all there is to
    // unload; load() reads them again.
    void unload() override { setHeaderValues(0, 0, 0, 0); }
    std::string toString() const override;
    // Plain and scrambled files share this id; scrambled() tells them apart.
    int typeId() const override { return kImageFilePNG; }
    bool readHeader() override;
    bool readRegionInto(int format, uint8_t* buffer, const RegionRequest& r) override;
    bool scrambled() const { return scrambled_; }

private:
    bool scrambled_;
};

class CImageFileResourceTIFF : public CDecodedImageResource {
public:
    CImageFileResourceTIFF() { bytesPerPixel = 4; }
    ~CImageFileResourceTIFF() override { release(); }
    bool load() override { return readHeader(); }
    // Either a header or a picture counts as loaded. After readHeader() has set width_ to 512,
    // say, this is false although no pixel has been decoded yet, unlike BMP, which looks at the
    // pixels alone.
    bool needsLoad() const override { return width_ == 0 && !hasPixels(); }
    std::string toString() const override;
    int typeId() const override { return kImageFileTIFF; }
    bool readHeader() override;
    bool readRegionInto(int format, uint8_t* buffer, const RegionRequest& r) override;

private:
    std::shared_ptr<const uint8_t[]> decodePicture(int& width, int& height) override;
};

class CImageFileResourceJPG : public CImageFileResource {
public:
    ~CImageFileResourceJPG() override { release(); }
    std::string toString() const override;
    int typeId() const override { return kImageFileJPG; }
    bool readHeader() override;
    bool readRegionInto(int format, uint8_t* buffer, const RegionRequest& r) override;
};

class CImageFileResourceBLOBPNE : public CImageFileResource {
public:
    ~CImageFileResourceBLOBPNE() override { release(); }
    void release() override;
    std::string toString() const override;
    int typeId() const override { return kImageFileBLOBPNE; }
    bool readHeader() override;
    bool readRegionInto(int format, uint8_t* buffer, const RegionRequest& r) override;

    static constexpr int kMaxArchives = 1024;

private:
    // A simple blob file and its name directory.
    struct Archive {
        std::string path;
        std::unique_ptr<blobObject> blob;
        // Declared after blob and therefore destroyed before it, so the directory never outlives
        // the blob file it belongs to. Keep this order.
        std::unique_ptr<directoryInterface> directory;
    };
    std::vector<Archive> archives_;
    std::string prefix_;
};

class CImageFileResourceCMR : public CImageFileResource {
public:
    ~CImageFileResourceCMR() override { release(); }
    std::string toString() const override;
    int typeId() const override { return kImageFileCMR; }
    bool readHeader() override;
    bool readRegionInto(int format, uint8_t* buffer, const RegionRequest& r) override;
};

class CImageFileResourceCWM : public CImageFileResource {
public:
    ~CImageFileResourceCWM() override { release(); }
    std::string toString() const override;
    int typeId() const override { return kImageFileCWM; }
    bool readHeader() override;
    bool readRegionInto(int format, uint8_t* buffer, const RegionRequest& r) override;

    BBox2D box{P2D(-180, -180), P2D(180, 180)};
    // Splits each side of the box, 360 units long, into 2^31 cells of about 1.68e-7 units. That
    // count is one more than a signed 32-bit int can hold, so cell counts need a wider type.
    double cellSize[2] = {360.0 / 2147483648.0, 360.0 / 2147483648.0};
};

class CImageFileResourceMapnik : public CImageFileResource {
public:
    ~CImageFileResourceMapnik() override { release(); }
    std::string toString() const override;
    int typeId() const override { return kImageFileMapnik; }
    bool readHeader() override { return markHeader(false); }
    // Supplies no pixels: every request returns false and leaves the buffer untouched.
    bool readRegionInto(int, uint8_t*, const RegionRequest&) override { return false; }
    BBox2D modelBBox() const override { return box_; }
    BBox2D quadtreeBBox() const override { return box_; }
    bool optionTest(int) override { return true; }
    std::string optionText() override { return text_; }
    bool optionTest2(int) override { return true; }
    void setOptionNumber(int n) override { number_ = n; }

private:
    BBox2D box_;
    std::string text_;
    int number_ = 0;
};

class CImageFileResourceMapTileService : public CImageFileResource {
public:
    CImageFileResourceMapTileService();
    ~CImageFileResourceMapTileService() override { release(); }
    void reset() override;
    std::string toString() const override;
    int typeId() const override { return kImageFileMapTileService; }
    bool readHeader() override;
    bool readRegionInto(int format, uint8_t* buffer, const RegionRequest& r) override;
    BBox2D modelBBox() const override { return bounds_; }
    // Unlike Mapnik and Compound, which return one box for both calls, this kind keeps two, so the
    // model box and the quadtree box must not be swapped.
    BBox2D quadtreeBBox() const override { return geoBounds_; }
    int tileWidth() const override { return tileWidth_; }
    int tileHeight() const override { return tileHeight_; }
    int maxQuadtreeDepth() const override { return lastLevel_; }

private:
    std::shared_ptr<MapTileService> service();
    BBox2D bounds_, geoBounds_;
    int tileWidth_ = 0, tileHeight_ = 0, lastLevel_ = 0;
};

class CImageFileResourceCompound : public CImageFileResource {
public:
    ~CImageFileResourceCompound() override { release(); }
    void release() override;
    std::string toString() const override;
    int typeId() const override { return kImageFileCompound; }
    bool readHeader() override;
    bool readRegionInto(int format, uint8_t* buffer, const RegionRequest& r) override;
    BBox2D modelBBox() const override { return box_; }
    BBox2D quadtreeBBox() const override { return box_; }
    int tileWidth() const override { return tileWidth_; }
    int tileHeight() const override { return tileHeight_; }
    int maxQuadtreeDepth() const override { return depth_; }
    bool optionTest(int value) override;
    std::string optionText() override;
    bool optionTest2(int value) override;
    void setOptionNumber(int value) override;
    // Returns a reference to the list itself, not a copy, so it must not be used once the list
    // changes or the resource is gone.
    const std::vector<FileHandle>& members() const { return members_; }

    static constexpr int kMaxMembers = 256;

private:
    std::string folder_;
    std::vector<FileHandle> members_;
    BBox2D box_;
    int tileWidth_ = 0, tileHeight_ = 0, depth_ = 0;
};
