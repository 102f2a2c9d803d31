#pragma once
// The texture converter: cuts a picture into a texture pyramid of segment
// files (one per mip level) and writes its ".mpf" description.

#include <functional>
#include <iostream>
#include <string>

#include "terrain/pictures/PicImage.h"

struct PyramidOptions {
    std::string boxSourceName;  // non-empty: the description announces segment boxes
    const std::string* password = nullptr;
    bool stretch = false;
    // With a password: the tiles are written as enciphered JPEG (".epf")
    // under that password, and the description says "[FILE ENCRYPTED]".
    bool encipher = false;
    int segmentSize = -1;  // -1: 512
    int fileFormat = 0;    // 0 TIFF
    int quality = 90;      // JPEG quality of enciphered tiles
    // When set: draws the smaller levels of segment (column, row) of a
    // columns x rows tiling (row 0 at the top) into `level`, whose size is
    // given, instead of halving the level above; false keeps the halved one.
    std::function<bool(int column, int row, int columns, int rows, PicImage& level)> drawLevel;
    // Where the progress lines go; null: nowhere.
    std::ostream* progress = &std::cout;
};

// Writes the segments as `tileStem` + "." + letters + extension and the
// description `outputName` + ".mpf". False when a tile or the description
// cannot be written. Progress goes to the options' stream.
bool writeTexturePyramid(PicImage picture, const std::string& tileStem, const std::string& outputName,
                         const PyramidOptions& options);
