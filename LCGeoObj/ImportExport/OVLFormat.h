#pragma once
// Overlays of topographic map programs (".ovl", the text variant): numbered
// "[Symbol n]" blocks of key lines (pictures, texts, lines, areas, markers)
// and a trailer describing the overlay and its map. Coordinates are WGS84
// degrees ("XKoord" the longitude, "YKoord" the latitude), colours are
// numbers of a small table (colourCode / codeColour).
//
// Reading: lines are simplified and upper-cased, so keys compare without
// case ("XKoord0" is an XKOORD key) and texts arrive in capitals; the
// picture path keeps its case and is looked up by its file name in the
// overlay's own folder (regular files under the picture cap only). A binary
// ("DOMGVCRD") or packed ("PK") overlay is refused with 23 before anything
// is created; objects are added once the whole file was read. Codes: 21 the
// file cannot be opened or is larger than the cap, 23.
//
// Writing: the selected points and lines as blocks numbered from 1, then the
// trailer with the current product's map name; lines end in CR LF, the last
// one without. A line's colour number carries a "+". Pictures are saved as
// bitmaps beside the overlay (points whose picture file is missing are
// skipped), one file per picture under a name no other
// picture of the same export takes; a picture that cannot be loaded leaves
// no file. Codes: 10 nothing selected, 22 the file cannot be written.

#include "LCGeoObj/ImportExport/BaseFormat.h"
#include "geometry/core/RGBAColor.h"

#include <QByteArray>

class OVLFormat : public BaseFormat {
public:
    OVLFormat();
    bool exportAll(const QString& file) override;
    bool import(const QString& file) override;

    void setMaxBytes(qint64 bytes) { maxBytes_ = bytes; }

    // 1 red (and every colour not listed), 2 green, 3 blue, 4 yellow,
    // 5 black, 6 white, 7 any colour with alpha 0, 8 magenta, 9 cyan.
    static int colourCode(const RGBAColor& colour);
    // The table's colour; red for a number not in it. 7 is white with alpha 0.
    static RGBAColor codeColour(int code);

private:
    qint64 maxBytes_;
};
