#pragma once
// Texture pyramid descriptions (".mpf"): the picture cut into a grid of
// segments, each stored as one file per mip level, with the key lines that
// describe it. This file holds the area record, the header record of the
// texture readers with its reader and writer, segment names and the lines
// the texture converter writes.

#include <array>
#include <string>
#include <vector>

#include "geometry/core/BBox2D.h"
#include "geometry/core/BBox3D.h"
#include "geometry/core/Points.h"

// How a pyramid lies in map coordinates.
struct TexMapArea {
    P2D corner0{0, 0};
    P2D corner3{1, 1};
    V2D edgeX{1, 0};
    V2D edgeY{0, 1};
    BBox2D cArea{P2D(0, 0), P2D(1, 1)};
    bool dIsUnitSquare = true;
    bool dIsParallelogram = true;
    BBox2D cFrame{P2D(0, 0), P2D(1, 1)};
    BBox2D dFrame{P2D(0, 0), P2D(1, 1)};
    double frameOffset[2] = {0, 0};
    double frameScale[2] = {1, 1};
    bool framesAreDefault = true;
    // Rows (a, b, 0, x0), (c, d, 0, y0), (0, 0, 0, 0), (g, h, 0, 1).
    double dToC[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

    // Four D area corners in C coordinates: normalised against the C area,
    // the edges and flags derived and the projective map built.
    void setDArea(const P2D corners[4]);
    void setCFrame(const BBox2D& box);
    void setDFrame(const BBox2D& box);
    // The projective map at (u, v) of the unit square.
    P2D mapUnitSquare(double u, double v) const;

private:
    void updateFrames();
};

// Internal-format names of "[MODE]"; 0 for any other word.
int modeFromWord(const std::string& word);
// The name of a mode value, "-" for 0 or an unknown value.
std::string wordOfMode(int mode);

// The header of a description as the texture readers keep it.
struct MpfHeader {
    std::string baseName;  // resolved: base directory + word, or beside the description
    std::string password;
    bool fileEncrypted = false;
    std::string lowResPicture;
    int resolution[2] = {-1, -1};
    int size[2] = {0, 0};
    int parts[2] = {-1, -1};
    int createLowRes = -1;  // -1: off
    int isDeranged = 0;
    std::vector<std::string> splitNames;
    int offset[2] = {0, 0};
    int fileFormat = 0;
    int maxLevel = -1;
    int mode = 0;
    int maxHLevels = -1;
    std::vector<std::array<int, 5>> hLevels;
    TexMapArea area;
    // Level sizes 0..39 and the number of halvings down to 1 x 1.
    int levelWidth[40] = {};
    int levelHeight[40] = {};
    int levelCount = 0;
    // One box per segment in index order; empty boxes unless "[BBOXES]".
    std::vector<BBox3D> segmentBoxes;
    bool hasBoxes = false;
};

// The texture readers' reading of a description (the segmented reader, or
// with `hierarchical` the hierarchical one). Messages go to standard error;
// false when the file cannot be opened or a check fails.
bool readMpfHeader(const std::string& name, const std::string& baseDirectory, bool hierarchical,
                   MpfHeader& out);
// The segmented texture's writer; the file is replaced atomically.
bool writeMpf(const MpfHeader& header, const std::string& path);

// "<letters>": 'a' + c / 26, 'a' + c % 26, 'a' + r / 26, 'a' + r % 26, 'a' + level.
std::string segmentName(int column, int row, int level);
// Extension of segment files: ".epf" when enciphered, else by the file format.
std::string segmentExtension(int fileFormat, bool enciphered);
// Path up to and including the last '/', ':' or '\\' of `path`, then `name`.
std::string siblingPath(const std::string& path, const std::string& name);

// The description written by the texture converter.
struct ConverterDescription {
    std::string baseName;
    std::string password;  // empty: none
    bool encipher = false;
    int resolution[2] = {0, 0};  // R
    int size[2] = {0, 0};        // S
    bool stretched = false;
    int parts[2] = {0, 0};
    int maxLevel = 0;
    int fileFormat = 0;
    bool withBoxes = false;
};
bool writeConverterDescription(const ConverterDescription& d, const std::string& path);
