/*
 * Turns one picture into a grid of segment files, each with successively halved levels, plus a
 * description of the whole set. computeTiling first brings the picture to a multiple of the
 * segment size; each segment is then cut, written and halved until it is small enough. The
 * description comes last, because it needs the highest level reached, so a failed segment ends the
 * run before it is written. Files written up to then stay on disk.
 */
#include "terrain/pictures/TextureConverter.h"

#include <iostream>

#include "terrain/core/DataPath.h"
#include "terrain/pictures/Scramblers.h"
#include "terrain/pictures/TileFiles.h"
#include "terrain/pyramid/MpfDescription.h"

namespace {

bool writeLevel(PicImage& segment, const std::string& name, const PyramidOptions& o) {
    if (o.password && o.encipher) return writeEpfFile(segment, name + ".epf", o.quality, *o.password);
    if (o.password) {
        // Scrambled in place to spare a copy and restored afterwards, even when writing fails: the
        // caller halves this same segment next, and averaging scrambled bytes would ruin the
        // coarser levels.
        scrambleImage(segment, *o.password);
        const bool ok = writeTiffPicture(segment, name + ".tiff");
        unscrambleImage(segment, *o.password);
        return ok;
    }
    return writeTiffPicture(segment, name + ".tiff");
}

// The stem as the description names it: relative to the description's folder
// when it lies in that folder, so that the data set can be moved.
std::string describedStem(const std::string& stem, const std::string& outputName) {
    const std::string folder = folderOf(outputName);
    // Only a leading match is cut off; a stem elsewhere keeps its full path.
    if (!folder.empty() && stem.compare(0, folder.size(), folder) == 0) return stem.substr(folder.size());
    return stem;
}

}  // namespace

bool writeTexturePyramid(PicImage picture, const std::string& stem, const std::string& outputName,
                         const PyramidOptions& o) {
    // A stream without a buffer takes every line and writes none.
    std::ostream nowhere(nullptr);
    std::ostream& out = o.progress ? *o.progress : nowhere;
    out << "Das Bild '" << stem << "' mit einer Groesse von (" << picture.width << "," << picture.height
        << ") Pixel," << std::endl;
    // Keeps the size from before the tiling, since computeTiling may replace the picture.
    int S[2] = {picture.width, picture.height};
    Tiling t = computeTiling(picture, o.stretch, o.segmentSize);
    if (t.columns == 0 || t.rows == 0) {
        out << "Achtung: Verlangte Aufteilung : " << t.columns << " / " << t.rows << std::endl;
        if (t.columns == 0) t.columns = 1;
        if (t.rows == 0) t.rows = 1;
    }
    // A tiling that arrives without segment sizes gets them from the picture itself.
    if (t.segmentWidth <= 0) t.segmentWidth = picture.width / t.columns;
    if (t.segmentHeight <= 0) t.segmentHeight = picture.height / t.rows;
    out << "wird vom Converter auf (" << picture.width << "," << picture.height << ") Pixel gestreckt und"
        << std::endl;
    out << "in (" << t.columns << "," << t.rows << ") Teiltexturen a (" << t.segmentWidth << ","
        << t.segmentHeight << ") Pixel zerlegt." << std::endl;
    // When stretched, the new size counts as the picture's own. When padded, the original is kept:
    // 1000 x 700 with segment size 512 becomes 1024 x 768, but size stays 1000 x 700.
    if (o.stretch) S[0] = picture.width, S[1] = picture.height;
    // Another format number passes only together with a password and enciphering; the refusal
    // comes before any file is written.
    if (o.fileFormat != 0 && !(o.password && o.encipher)) {
        out << "Dateiformat " << o.fileFormat << " wird nicht unterstuetzt." << std::endl;
        return false;
    }

    int maxLevel = 0;
    for (int r = 0; r < t.rows; ++r) {
        for (int c = 0; c < t.columns; ++c) {
            auto segment = cutSegment(picture, c, r, t.columns, t.rows);
            if (!segment) return false;
            out << "Schreibe Segment (" << c << "," << r << ") ... " << std::flush;
            if (!writeLevel(*segment, stem + "." + segmentName(c, r, 0), o)) {
                out << std::endl;
                return false;
            }
            int level = 0;
            // Tests the size after the next halving: 512 x 512 goes down to 32 x 32 as level 4,
            // because 1024 / 4 is no longer above 1000.
            while (int64_t(segment->width) * segment->height / 4 > 1000 && level < 25) {
                auto half = halveImage(*segment);
                if (!half) return false;
                if (o.drawLevel) {
                    // The callback draws on a copy, which is adopted only if it reports success
                    // and kept size and channels. An adopted drawing is also the source of the
                    // next halving, so it shows in the coarser levels too. Level 0 is never
                    // offered to it.
                    PicImage drawn = *half;
                    if (o.drawLevel(c, r, t.columns, t.rows, drawn) && drawn.width == half->width &&
                        drawn.height == half->height && drawn.channels == half->channels)
                        *half = std::move(drawn);
                }
                segment = std::move(half);
                ++level;
                out << level << " " << std::flush;
                if (!writeLevel(*segment, stem + "." + segmentName(c, r, level), o)) {
                    out << std::endl;
                    return false;
                }
            }
            maxLevel = std::max(maxLevel, level);
            out << " - OK." << std::endl;
        }
    }

    out << "Schreibe noch das MPF-File selbst..." << std::endl;
    ConverterDescription d;
    d.baseName = describedStem(stem, outputName);
    if (o.password) d.password = *o.password;
    d.encipher = o.encipher;
    // The resolution covers the full grid including padding, while size holds the picture's own
    // extent, so a reader can tell the two apart.
    d.resolution[0] = t.columns * t.segmentWidth;
    d.resolution[1] = t.rows * t.segmentHeight;
    d.size[0] = S[0];
    d.size[1] = S[1];
    d.stretched = o.stretch;
    d.parts[0] = t.columns;
    d.parts[1] = t.rows;
    d.maxLevel = maxLevel;
    d.fileFormat = o.fileFormat;
    d.withBoxes = !o.boxSourceName.empty();
    if (!writeConverterDescription(d, outputName + ".mpf")) return false;
    out << "Alles Fertig." << std::endl;
    return true;
}
