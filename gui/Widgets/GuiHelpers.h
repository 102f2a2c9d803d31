#pragma once
// Free functions that many windows share: the program-wide wait cursor,
// file-name suffixes, the attribution stamp on exported view pictures and
// coordinate texts (the camera jumps are in gui/Views/CameraJumps.h). GUI
// thread only.

#include "geometry/core/BBox2D.h"

#include <QImage>
#include <QPixmap>
#include <QString>

// The wait cursor (setWaitCursor, unsetWaitCursor) is the geo objects' one:
// a flag, not a nesting count.
#include "LCGeoObj/ViewHooks.h"

// Appends `ext` (with its dot, ".vxt") unless `path` already ends with it,
// compared without case.
void ensureFileExtension(QString& path, const QString& ext);

// A picture or data file of the program ("data/globe.tif"; backslashes are
// taken as separators): below the program folder first, then the current
// product's installation and 2D data folders; never the working folder.
// Empty when none has it.
QString programDataFile(const QString& name);

// The data attribution of the current product: which 0 the product's text,
// 1 the current 2D data set's, 2 the current 3D data set's (empty without a
// product).
QString dataAttributionText(int which);
// A copy of a view picture with the data attribution in white with a black
// outline at its lower-left corner. which: 0 the product's attribution text,
// 1 the current 2D data set's, 2 the current 3D data set's.
QPixmap renderTextPixmap(const QPixmap& picture, int which);
// The same with a given text.
QPixmap renderTextPixmap(const QPixmap& picture, const QString& text);

// An angle as degrees, minutes and seconds, each floored: 7.5 -> "7°30'0''".
QString formatDegreesMinutesSeconds(double angle);
// The coordinate texts of a map position (Gauss-Krüger grid coordinates of
// the product's zone) in a display mode: 1 whole grid numbers, 2 geographic
// degrees, minutes and seconds, any other UTM zone 32.
void formatCoordinateTexts(QString& first, QString& second, double x, double y, int mode, int gkZone);

// Raw RGB pictures (rows top to bottom, `bytesPerPixel` per pixel, red
// first) as an opaque 32-bit image or a pixmap. A buffer shorter than the
// size needs gives a null image.
QImage rgbBufferToImage(const unsigned char* data, qsizetype size, int width, int height, int bytesPerPixel);
QPixmap rgbBufferToPixmap(const unsigned char* data, qsizetype size, int width, int height,
                          int bytesPerPixel);
