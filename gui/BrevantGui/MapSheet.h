#pragma once
// The map sheets of the overview window: small pictures of the installed map
// area (relief, sheet grid, road overview), each described by a text file in
// the product's overview folder:
//
//   line 1   picture file, relative to the folder
//   line 2   detail level
//   line 3-6 x min, y max, x max, y min (2D map coordinates)
//   line 7-8 picture width and height in pixels
//   line 9   kind: 0 relief, 1 sheet grid, 2 road overview
//   line 10  blob archive with the installed regions' masks (may be empty)
//   line 11  tint of installed regions: red green blue opacity (0..1)
//
// The files come from outside: a sheet whose numbers cannot be read, whose
// box or picture size is empty, or whose file names leave the folder is
// passed over with a warning.

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <vector>

#include "geometry/core/Points.h"

struct MapSheet {
    QString picture;
    int level = 0;
    int xMin = 0, yMax = 0, xMax = 0, yMin = 0;
    int width = 0, height = 0;
    int kind = 0;
    QString regionArchive;
    float tint[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    QPixmap pixmap;

    // Whether the sheet can map between pixels and the map: a picture size
    // and a box that are not empty.
    bool isValid() const { return width > 0 && height > 0 && xMax > xMin && yMax > yMin; }
    // The map point of a picture pixel, cut to whole numbers.
    QPoint pixelToMap(double px, double py) const;
    // The picture pixel of a map point.
    QPointF mapToPixel(double x, double y) const;
    bool contains(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};

// Reads one sheet file; false (with the reason in `error`) when it is not a
// usable sheet.
bool readMapSheet(const QString& path, MapSheet& sheet, QString* error = nullptr);
// Every sheet file ("*.txt", hidden ones too, no links) of the folder,
// smallest file first. A missing folder is reported and gives no sheets.
std::vector<MapSheet> readMapSheets(const QString& folder);
// The picture or archive of a sheet below its folder; empty when the name
// is empty or leaves the folder.
QString sheetFilePath(const QString& folder, const QString& name);

// The masks of the installed regions read from the archive: the entry
// "<name>.png" per region name; names without a readable entry are skipped.
std::vector<QImage> readRegionMasks(const QString& archivePath, const QStringList& regionNames);
// Tints every picture pixel that a mask sets (a mask pixel is set when it is
// neither transparent nor black): each of red, green and blue becomes
// old x (1 - opacity) + tint x 255 x opacity, alpha 255.
void markRegions(QImage& picture, const std::vector<QImage>& masks, const float tint[4]);
