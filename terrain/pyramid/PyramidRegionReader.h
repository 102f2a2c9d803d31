#pragma once
// Region reads of a texture pyramid (".mpf"): the part of the full picture
// that a request names, put together from the segment files of the coarsest
// level that still holds the requested size. The 2D map reads its quadtree
// nodes' textures this way when its map file is a pyramid description.

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <utility>

#include "terrain/files/ImageFileResource.h"
#include "terrain/pictures/PicImage.h"

// What a region read needs of a description.
struct PyramidLayout {
    std::string baseName;        // segment files: baseName + "." + letters + extension
    std::string extension;       // ".tiff", ".epf", ...
    std::string password;        // for enciphered segments
    bool enciphered = false;
    bool rowsScrambled = false;
    int width = 0, height = 0;   // the full picture (level 0), pixels
    int columns = 0, rows = 0;   // segments per axis
    int offsetColumn = 0, offsetRow = 0;
    int maxLevel = 0;
};

// The coarsest level whose copy of `sourceWidth` x `sourceHeight` pixels is
// still at least `targetWidth` x `targetHeight` (0 for a target larger than
// the source), never above maxLevel.
int pyramidLevelFor(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, int maxLevel);

class CImageFileResourcePyramid : public CImageFileResource {
public:
    explicit CImageFileResourcePyramid(PyramidLayout layout);
    ~CImageFileResourcePyramid() override;

    std::string toString() const override;
    bool readHeader() override;
    bool readRegionInto(int format, uint8_t* buffer, const RegionRequest& r) override;

    // The area x0..x1, y0..y1 (inclusive level-0 pixels, rows from the top)
    // at `level`, rows top first; none when the area lies outside the
    // picture or a segment it needs cannot be read.
    std::optional<PicImage> readArea(int x0, int y0, int x1, int y1, int level);

    const PyramidLayout& layout() const { return layout_; }

private:
    const PicImage* segment(int column, int row, int level);

    PyramidLayout layout_;
    // The last segments read (a small cache: neighbouring nodes share them).
    std::list<std::pair<std::string, PicImage>> recent_;
};
