/*
 * Turns the key lines of a pyramid description into an MpfHeader and writes such lines back, for a
 * header or for the texture converter. Reading collects keys in file order, then checks the
 * required ones, fills defaults and derives level sizes; segment boxes come last because their
 * count depends on the parts. The area keys feed TexMapArea, which keeps a projective map from the
 * unit square into normalised C coordinates. Texts are built whole in memory before writeText puts
 * them on disk.
 */
#include "terrain/pyramid/MpfDescription.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "geometry/core/AtomicFile.h"
#include "geometry/core/NumberText.h"
#include "terrain/core/BuiltinKeys.h"
#include "terrain/core/DataPath.h"
#include "terrain/pyramid/KeyFileLexer.h"
#include "terrain/pyramid/MpfFileResource.h"

// ------------------------------------------------------------- TexMapArea

void TexMapArea::setDArea(const P2D in[4]) {
    // The division uses cArea as it stands now, so the C area has to be set first and needs a
    // width and height other than zero.
    P2D p[4];
    const double w = cArea.width(), h = cArea.height();
    for (int i = 0; i < 4; ++i) p[i] = P2D((in[i].x - cArea.min.x) / w, (in[i].y - cArea.min.y) / h);
    corner0 = p[0];
    corner3 = p[3];
    edgeX = p[1] - p[0];
    edgeY = p[2] - p[0];
    dIsParallelogram = corner3 == corner0 + edgeX + edgeY;
    dIsUnitSquare = corner0 == P2D(0, 0) && edgeX == V2D(1, 0) && edgeY == V2D(0, 1) && dIsParallelogram;

    // Square to quadrilateral: (0,0) -> p0, (1,0) -> p1, (0,1) -> p2, (1,1) -> p3.
    const double sx = p[0].x - p[1].x + p[3].x - p[2].x;
    const double sy = p[0].y - p[1].y + p[3].y - p[2].y;
    double a, b, c, d, g = 0, hh = 0;
    // sx and sy measure how far p3 lies from the fourth corner of a parallelogram; near zero the
    // affine terms suffice, and g and hh stay 0.
    if (std::fabs(sx) < 1e-12 && std::fabs(sy) < 1e-12) {
        a = p[1].x - p[0].x;
        b = p[2].x - p[0].x;
        c = p[1].y - p[0].y;
        d = p[2].y - p[0].y;
    } else {
        const double dx1 = p[1].x - p[3].x, dx2 = p[2].x - p[3].x;
        const double dy1 = p[1].y - p[3].y, dy2 = p[2].y - p[3].y;
        // Needs p1, p2 and p3 not to lie on one line. With corners (0,0), (1,0), (0,1), (2,2): sx
        // = sy = 1, den = -3, g = hh = -1/3 and a = d = 2/3. At (1,1) the divisor is then 1/3, so
        // both coordinates come out as 2, the fourth corner.
        const double den = dx1 * dy2 - dx2 * dy1;
        g = (sx * dy2 - dx2 * sy) / den;
        hh = (dx1 * sy - sx * dy1) / den;
        a = p[1].x - p[0].x + g * p[1].x;
        b = p[2].x - p[0].x + hh * p[2].x;
        c = p[1].y - p[0].y + g * p[1].y;
        d = p[2].y - p[0].y + hh * p[2].y;
    }
    const double m[16] = {a, b, 0, p[0].x, c, d, 0, p[0].y, 0, 0, 0, 0, g, hh, 0, 1};
    std::copy(m, m + 16, dToC);
}

P2D TexMapArea::mapUnitSquare(double u, double v) const {
    // The constant term is taken as 1, as setDArea stores it; for a parallelogram g and h are 0
    // and the divisor is 1.
    const double w = dToC[12] * u + dToC[13] * v + 1;
    return P2D((dToC[0] * u + dToC[1] * v + dToC[3]) / w, (dToC[4] * u + dToC[5] * v + dToC[7]) / w);
}

void TexMapArea::setCFrame(const BBox2D& box) {
    cFrame = box;
    updateFrames();
}

void TexMapArea::setDFrame(const BBox2D& box) {
    dFrame = box;
    updateFrames();
}

// Both setters end here and use the other frame's current box, so the final values do not depend
// on the order of the two keys. A C frame of (0,0)-(1,1) with a D frame of (0.25,0.25)-(0.75,0.75)
// gives offset 0.25 and scale 2. Setting the default box still clears framesAreDefault.
void TexMapArea::updateFrames() {
    framesAreDefault = false;
    frameOffset[0] = (dFrame.min.x - cFrame.min.x) / cFrame.width();
    frameOffset[1] = (dFrame.min.y - cFrame.min.y) / cFrame.height();
    frameScale[0] = cFrame.width() / dFrame.width();
    frameScale[1] = cFrame.height() / dFrame.height();
}

// ------------------------------------------------------------------ modes

namespace {

// OpenGL internal-format names with their enum values. Names and values are each unique, so
// modeFromWord and wordOfMode undo each other for the listed formats.
const struct {
    const char* word;
    int value;
} kModes[] = {
    {"GL_RGB4", 0x804F},      {"GL_RGB5", 0x8050},        {"GL_RGBA2", 0x8055},
    {"GL_RGBA4", 0x8056},     {"GL_RGB5_A1", 0x8057},     {"GL_RGB10_A2", 0x8059},
    {"GL_LUMINANCE4", 0x803F}, {"GL_LUMINANCE4_ALPHA4", 0x8043}, {"GL_LUMINANCE6_ALPHA2", 0x8044},
    {"GL_LUMINANCE", 0x1909}, {"GL_RGB", 0x1907},         {"GL_RGBA", 0x1908},
};

}  // namespace

int modeFromWord(const std::string& word) {
    for (const auto& m : kModes)
        if (word == m.word) return m.value;
    return 0;
}

std::string wordOfMode(int mode) {
    for (const auto& m : kModes)
        if (mode == m.value) return m.word;
    return "-";
}

// ----------------------------------------------------------------- names

std::string segmentName(int c, int r, int level) {
    // Column 28, row 3, level 2 gives "bcadc", as 28 is 1 * 26 + 2. The characters stay letters
    // for columns and rows up to 675 and levels up to 25.
    std::string s(5, 'a');
    s[0] = char('a' + c / 26);
    s[1] = char('a' + c % 26);
    s[2] = char('a' + r / 26);
    s[3] = char('a' + r % 26);
    s[4] = char('a' + level);
    return s;
}

std::string segmentExtension(int fileFormat, bool enciphered) {
    if (enciphered) return ".epf";
    switch (fileFormat) {
        case 1: return ".jpc";
        case 2: return ".png";
        case 3: return ".pne";
        case 4: return ".blob";
        default: return ".tiff";
    }
}

std::string siblingPath(const std::string& path, const std::string& name) {
    size_t cut = path.find_last_of("/:\\");
    return cut == std::string::npos ? name : path.substr(0, cut + 1) + name;
}

// ----------------------------------------------------------------- reader

namespace {

// Two base-26 letters per axis in segmentName allow 26 * 26 = 676 values.
constexpr int kMaxSegmentsPerAxis = 676;
constexpr int kMaxHLevels = 64;

bool readDArea(KeyFileLexer& in, MpfHeader& h, bool pixels) {
    P2D p[4];
    for (auto& q : p)
        if (!in.point(q)) return false;
    // y is turned over with the height read so far: at a height of 512, y = 500 becomes 12. [SIZE]
    // therefore has to stand before [PIXEL AREA].
    if (pixels)
        for (auto& q : p) q.y = h.size[1] - q.y;
    h.area.setDArea(p);
    return true;
}

bool readBox(KeyFileLexer& in, BBox2D& box) {
    P2D a, b;
    if (!in.point(a) || !in.point(b)) return false;
    box = BBox2D(a, b);
    return true;
}

}  // namespace

// Resets h first, so a failed call also discards what h held. A non-empty baseDir is put in front
// of names as it is, so it has to end with its separator. With an empty one, a relative base name
// is placed beside the description and an absolute one is kept, while the low-resolution and split
// names get no directory.
bool readMpfHeader(const std::string& name, const std::string& baseDir, bool hierarchical, MpfHeader& h) {
    h = MpfHeader();
    const std::string file = baseDir.empty() ? name : baseDir + name;
    std::string text;
    if (!KeyFileLexer::readFile(file, text)) {
        std::cerr << "Couldn't open mpf file: " << name << std::endl;
        return false;
    }
    KeyFileLexer in(std::move(text), 254);
    std::string line, word, baseWord;
    bool ended = false, boxesFollow = false;
    const auto applyBase = [&](const std::string& w) { return baseDir.empty() ? w : baseDir + w; };
    while (!ended && in.nextLine(line)) {
        if (isCommentLine(line)) continue;
        bool ok = true;
        if (line == "[BASENAME]") {
            ok = in.word(word);
            if (ok) baseWord = normalizeSeparators(word);
        } else if (line == "[PASSWORD]") {
            ok = in.word(word);
            if (ok) h.password = word.size() >= 3 ? word : std::string();
        } else if (line == "[FILE ENCRYPTED]") {
            h.fileEncrypted = true;
            h.password = terrain_keys::pyramidPassword();
        } else if (line == "[RESOLUTION]") {
            ok = in.integer(h.resolution[0]) && in.integer(h.resolution[1]);
        } else if (line == "[SIZE]") {
            ok = in.integer(h.size[0]) && in.integer(h.size[1]);
        } else if (line == "[PARTS]") {
            ok = in.integer(h.parts[0]) && in.integer(h.parts[1]);
        } else if (line == "[C AREA]") {
            ok = readBox(in, h.area.cArea);
        } else if (line == "[D AREA]" || line == "[PIXEL AREA]") {
            ok = readDArea(in, h, line == "[PIXEL AREA]");
        } else if (line == "[C FRAME]" || line == "[D FRAME]") {
            BBox2D box;
            ok = readBox(in, box);
            if (ok) line == "[C FRAME]" ? h.area.setCFrame(box) : h.area.setDFrame(box);
        } else if (line == "[MAXLEVEL]") {
            ok = in.integer(h.maxLevel);
        } else if (line == "[MODE]") {
            ok = in.word(word);
            if (ok) h.mode = modeFromWord(word);
        } else if (line == "[NO MODE]") {
            // The keys tested with !hierarchical are unknown to the hierarchical reader, which
            // passes over them silently because they begin with '['; their value lines draw the
            // warning below.
            h.mode = 0;
        } else if (!hierarchical && line == "[LOWRESPIC]") {
            ok = in.word(word);
            if (ok) h.lowResPicture = applyBase(normalizeSeparators(word));
        } else if (!hierarchical && line == "[CREATELOWRES]") {
            ok = in.integer(h.createLowRes);
        } else if (!hierarchical && line == "[ISDERANGED]") {
            ok = in.integer(h.isDeranged);
        } else if (!hierarchical && line == "[SPLITFILENAMES]") {
            // Four slots exist before reading, so even a partly read list is non-empty and must
            // pass the 1 x 1 check below.
            h.splitNames.assign(4, std::string());
            for (auto& s : h.splitNames) {
                if (!(ok = in.word(word))) break;
                s = applyBase(normalizeSeparators(word));
            }
            if (ok) h.isDeranged = 1;
        } else if (!hierarchical && line == "[OFFSET]") {
            ok = in.integer(h.offset[0]) && in.integer(h.offset[1]);
        } else if (!hierarchical && line == "[FILEFORMAT]") {
            ok = in.integer(h.fileFormat);
        } else if (!hierarchical && line == "[BBOXES]") {
            // The boxes cannot be stored until the parts are checked, so the loop stops with the
            // cursor on the line after the key, and reading resumes there at the end.
            boxesFollow = true;
            ended = true;
            continue;
        } else if (!hierarchical && line == "[NO BBOXES]") {
            ended = true;
            continue;
        } else if (hierarchical && line == "[MAXHLEVELS]") {
            ok = in.integer(h.maxHLevels);
        } else if (hierarchical && line == "[HLEVELS]") {
            // The row count comes from [MAXHLEVELS], which has to come earlier; at its initial -1
            // the clamp gives no rows and the check below fails the header.
            const int n = std::clamp(h.maxHLevels, 0, kMaxHLevels);
            for (int i = 0; i < n && ok; ++i) {
                std::array<int, 5> r{};
                for (int& v : r) ok = ok && in.integer(v);
                if (ok) h.hLevels.push_back(r);
            }
            ended = true;
            continue;
        } else {
            if (line[0] != '[') std::cout << "WARNING: Cannot parse >>" << line << "<< !!" << std::endl;
            continue;
        }
        if (!ok) break;  // a failed read ends the header like the end of the file
        in.endOfValues();
    }

    // The record starts these fields at -1, so a missing key and a negative value are caught
    // alike, while 0 passes.
    if (h.maxLevel < 0) {
        std::cerr << "Error: Couldn't read Max.Mip.Level." << std::endl;
        return false;
    }
    if (h.parts[0] < 0 || h.parts[1] < 0) {
        std::cerr << "Error: Couldn't read # of Parts." << std::endl;
        return false;
    }
    if (h.resolution[0] < 0 || h.resolution[1] < 0) {
        std::cerr << "Error: Couldn't read Resolution." << std::endl;
        return false;
    }
    if (!h.splitNames.empty() && (h.parts[0] != 1 || h.parts[1] != 1)) {
        std::cerr << "Error: Can't read split-files in MPF-texture > 1x1." << std::endl;
        return false;
    }
    if (hierarchical && h.maxHLevels < 0) {
        std::cerr << "Error: Couldn't read Max.HLevels." << std::endl;
        return false;
    }
    // Each axis falls back by itself: a size of 0 x 300 with resolution 512 x 512 becomes 512 x
    // 300.
    for (int a = 0; a < 2; ++a)
        if (h.size[a] == 0) h.size[a] = h.resolution[a];
    if (h.password.size() < 3 && !h.fileEncrypted) h.password.clear();

    h.levelWidth[0] = h.resolution[0];
    h.levelHeight[0] = h.resolution[1];
    // 1000 x 600 gives 500 x 300, then 250 x 150; an axis that reaches 1 stays there while the
    // other goes on halving.
    for (int l = 1; l < 40; ++l) {
        h.levelWidth[l] = std::max(1, h.levelWidth[l - 1] / 2);
        h.levelHeight[l] = std::max(1, h.levelHeight[l - 1] / 2);
    }
    // A base name that is a whole path stays as it is.
    h.baseName = !baseDir.empty() ? baseDir + baseWord
                 : isRelativePath(baseWord) ? siblingPath(file, baseWord)
                                            : baseWord;
    // Counts until the longer side is 1: 1024 x 256 gives 10, 1000 x 600 gives 9.
    for (int w = h.resolution[0], hh = h.resolution[1]; w > 1 || hh > 1; w /= 2, hh /= 2) ++h.levelCount;

    if (!hierarchical) {
        // The cap bounds the allocation to 676 * 676 = 456976 boxes, however large the parts in
        // the file are.
        const int64_t segments =
            int64_t(std::min(h.parts[0], kMaxSegmentsPerAxis)) * std::min(h.parts[1], kMaxSegmentsPerAxis);
        h.segmentBoxes.assign(size_t(segments), BBox3D());
        if (boxesFollow) {
            // Set as soon as the key was seen. If the box lines run out, the remaining segments
            // keep empty boxes and the header still counts as read.
            h.hasBoxes = true;
            for (auto& box : h.segmentBoxes) {
                P3D a, b;
                if (!in.point(a) || !in.point(b)) break;
                box = BBox3D(a, b);
            }
        }
    }
    return true;
}

// ----------------------------------------------------------------- writer

namespace {

// Joins texts (appending avoids a false overlap warning of GCC 12 on
// "literal" + string).
std::string cat(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) out += p;
    return out;
}

std::string point3(const P3D& p) {
    using kex::num::general;
    return cat({"(", general(p.x), ",", general(p.y), ",", general(p.z), ")"});
}

bool writeText(const std::string& path, const std::string& text) {
    AtomicFile file(path.c_str());
    if (!file.file()) return false;
    // The commit is reached only after fwrite has accepted every byte.
    if (std::fwrite(text.data(), 1, text.size(), file.file()) != text.size()) return false;
    return file.commit();
}

}  // namespace

bool writeMpf(const MpfHeader& h, const std::string& path) {
    std::string t;
    const auto line = [&t](const std::string& s) { t += s + "\n"; };
    const auto integer = [](int v) { return kex::num::integer(v); };
    line("# Mipmap-Pyramid-File");
    line("");
    line("[BASENAME]");
    line(h.baseName);
    line("");
    if (!h.lowResPicture.empty()) {
        line("[LOWRESPIC]");
        line(h.lowResPicture);
        line("");
    }
    if (h.fileEncrypted) {
        line("[FILE ENCRYPTED]");
        line("");
    } else if (!h.password.empty()) {
        line("[PASSWORD]");
        line(h.password);
        line("");
    }
    line("[RESOLUTION]");
    line(integer(h.resolution[0]));
    line(integer(h.resolution[1]));
    line("");
    // Left out when it would repeat the resolution, which readMpfHeader fills in for a missing
    // size.
    if ((h.size[0] != 0 || h.size[1] != 0) && (h.size[0] != h.resolution[0] || h.size[1] != h.resolution[1])) {
        line("[SIZE]");
        line(integer(h.size[0]));
        line(integer(h.size[1]));
        line("");
    }
    line("[PARTS]");
    line(integer(h.parts[0]));
    line(integer(h.parts[1]));
    line("");
    line("[MAXLEVEL]");
    line(integer(h.maxLevel));
    line("");
    line("[MODE]");
    line(wordOfMode(h.mode));
    line("");
    line("[BBOXES]");
    // Negative parts, the initial value, count as 0; converted directly to size_t they would
    // become a huge count.
    const size_t segments = size_t(std::max(0, h.parts[0])) * size_t(std::max(0, h.parts[1]));
    for (size_t i = 0; i < segments; ++i) {
        if (i < h.segmentBoxes.size() && !h.segmentBoxes[i].isEmpty()) {
            line(point3(h.segmentBoxes[i].min));
            line(point3(h.segmentBoxes[i].max));
        } else {
            // Boxes are matched to segments by position alone, so a segment without one still
            // needs two lines to keep the later boxes in place.
            line(point3(P3D(0, 0, 0)));
            line(point3(P3D(0, 0, 0)));
        }
    }
    if (!writeText(path, t)) {
        std::cerr << "Couldn't save to mpf file: " << path << std::endl;
        return false;
    }
    return true;
}

bool writeConverterDescription(const ConverterDescription& d, const std::string& path) {
    using kex::num::integer;
    std::string t;
    const auto line = [&t](const std::string& s) { t += s + "\n"; };
    line("# Mipmap-Pyramid-File");
    line("");
    line("[BASENAME]");
    line(d.baseName);
    line("");
    if (!d.password.empty()) {
        if (d.encipher) {
            line("[FILE ENCRYPTED]");
        } else {
            line("[PASSWORD]");
            line(d.password);
        }
        line("");
    }
    line("[RESOLUTION]");
    line(integer(d.resolution[0]));
    line(integer(d.resolution[1]));
    line("");
    const bool sizeDiffers = (d.size[0] != d.resolution[0] && d.size[0] != 0) ||
                             (d.size[1] != d.resolution[1] && d.size[1] != 0);
    if (sizeDiffers) {
        line("[SIZE]");
        line(integer(d.size[0]));
        line(integer(d.size[1]));
    } else {
        // Lines starting with # are skipped by both readers, so these only show the numbers; the
        // size then follows from the resolution.
        line("# [SIZE]");
        line(cat({"# ", integer(d.size[0])}));
        line(cat({"# ", integer(d.size[1])}));
    }
    line("");
    const std::string sw = integer(d.size[0] - 1), sh = integer(d.size[1] - 1);
    // A stretched picture leaves both areas commented out, so the readers keep the unit square for
    // each.
    if (d.stretched) {
        line("# [C AREA]");
        line("# (0.0,0.0)");
        line(cat({"# (", sw, ".0,", sh, ".0)"}));
        line("");
        line("# [D AREA]");
        line("# (0.0,0.0)");
        line(cat({"# (", sw, ".0,0.0)"}));
        line(cat({"# (0.0,", sh, ".0)"}));
        line(cat({"# (", sw, ".0,", sh, ".0)"}));
        line("");
    } else {
        // [C AREA] goes first because setDArea divides by it, and the D corners follow in its
        // order p0, p1, p2, p3. With resolution 1024 and size 1000 the far D corner becomes 999 /
        // 1023, about 0.977.
        line("[C AREA]");
        line("(0,0)");
        line(cat({"(", integer(d.resolution[0] - 1), ",", integer(d.resolution[1] - 1), ")"}));
        line("");
        line("[D AREA]");
        line("(0,0)");
        line(cat({"(", sw, ",0)"}));
        line(cat({"(0,", sh, ")"}));
        line(cat({"(", sw, ",", sh, ")"}));
        line("");
    }
    line("# [C FRAME]");
    line("# (0.0,0.0)");
    line("# (1.0,1.0)");
    line("");
    line("# [D FRAME]");
    line("# (0.0,0.0)");
    line("# (1.0,1.0)");
    line("");
    line("[PARTS]");
    line(integer(d.parts[0]));
    line(integer(d.parts[1]));
    line("");
    line("[MAXLEVEL]");
    line(integer(d.maxLevel));
    line("");
    line("[FILEFORMAT]");
    line(integer(d.fileFormat));
    line("");
    line("[MODE]");
    // modeFromWord does not know this word, so the mode is read as 0.
    line("-");
    line("");
    // The segmented reading in readMpfHeader stops at either key, so this has to be the last one.
    // No box lines are written here.
    line(d.withBoxes ? "[BBOXES]" : "[NO BBOXES]");
    if (!writeText(path, t)) {
        std::cerr << "Couldn't create descriptor-file." << std::endl;
        return false;
    }
    return true;
}
