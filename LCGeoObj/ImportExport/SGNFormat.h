#pragma once
// Sign files (".sgn"): INI-style 8-bit text (Windows-1252) with one section
// "[Sign<i>]" of 38 keys per sign, followed by the lines "KACHELKOORD",
// tile column and tile row. Positions are metres within that tile of a
// federal-state edition's grid, which the file does not name: import and
// export ask for it with the chooser WinBundesland (see SignGrid).
//
// Import: every section whose name begins with "Sign" (sections in byte
// order of their names) becomes a text point; codes 21 (cannot be opened,
// larger than kMaxBytes, no tile, or a sign outside the chosen edition's
// zone), 50 (the chooser was cancelled). Nothing is added on failure; no
// signal is emitted.
// Export: every selected point becomes a sign of tile (5, 5); codes 10, 11
// (no point selected, nothing asked), 20 (cannot be created), 50 (chooser
// cancelled, or writing failed). Line breaks in texts are written as
// blanks, so that a text stays one value.

#include <QList>
#include <QString>

#include "LCGeoObj/ImportExport/BaseFormat.h"
#include "geometry/core/RGBAColor.h"

class POI;
class SignGrid;

class SGNFormat : public BaseFormat {
public:
    static constexpr qint64 kMaxBytes = qint64(16) << 20;

    bool exportAll(const QString& file) override;
    bool import(const QString& file) override;

    // One sign as the file holds it.
    struct Sign {
        QString text;
        double x = 0, y = 0;  // P.x, P.y
        double height = 0, distance = 0, alpha = 0;
        RGBAColor textColor, borderColor, frameColor, arrowColor;
    };
    // The file's tile and signs; false with code 21.
    static bool readSigns(const QString& file, int& column, int& row, QList<Sign>& signs, int& code);
    // The tile of the "KACHELKOORD" lines (-1, -1 without one).
    static void scanTile(const QByteArray& bytes, int& column, int& row);
    // Text points of the signs through the grid; false (none made) when a
    // sign lies outside the grid's zone.
    static bool makePoints(const QList<Sign>& signs, const SignGrid& grid, QList<POI*>& points);
    // Writes the points as signs of the grid's tile; false with code 20 or 50.
    static bool writeSigns(const QString& file, const QList<POI*>& points, const SignGrid& grid, int& code);
};
