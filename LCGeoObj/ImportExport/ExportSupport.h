#pragma once
// Pieces the exchange formats share: size caps of the readers, the height
// written for a point, the atomic save and the selection of objects.

#include <QByteArray>
#include <QList>
#include <QSaveFile>
#include <QString>

#include "UtilsLib/CappedXmlReader.h"

class LCGeoObject;
class PathPoint;
class POI;

namespace importexport {

// Largest files the readers take; larger ones are refused with code 21.
inline constexpr qint64 kGpxMaxBytes = qint64(256) << 20;
inline constexpr qint64 kCrsMaxBytes = qint64(128) << 20;
inline constexpr qint64 kTcxMaxBytes = qint64(512) << 20;  // read piece by piece
inline constexpr qint64 kOvlMaxBytes = qint64(64) << 20;
inline constexpr qint64 kXolMaxBytes = qint64(64) << 20;
inline constexpr qint64 kLogMaxBytes = qint64(256) << 20;  // refused with code 20
// Pictures named by imported files.
inline constexpr qint64 kPhotoMaxBytes = qint64(64) << 20;

// The error code of a failed capped read: 21 for a cap, `otherwise` else.
int codeOfReadError(const XmlReadResult& result, int otherwise);

// A point's stored height, else the terrain height under it.
double pointHeight(PathPoint& point);
// A point object's stored height, else the terrain height under it.
double poiHeight(const POI& poi);
// The terrain height at a geographic position (0 without a height model).
double terrainHeightAtGeo(double lon, double lat);

// Opens a QSaveFile for writing; false with code 20.
bool openForWriting(QSaveFile& file, int& errorCode);
// Writes the bytes and commits; false with code 22 when that fails or the
// file on disk did not get every byte (the old file then stays).
bool writeAndCommit(QSaveFile& file, const QByteArray& bytes, int& errorCode);
// Commits; false with code 22 when that fails.
bool commit(QSaveFile& file, int& errorCode);

// Milliseconds of a computed time, truncated; values that are not finite or
// beyond ten thousand years (a line whose points lie off the globe) are held
// at that bound instead of overflowing.
qint64 clampedMilliseconds(double ms);

// The text with blanks for CR and LF, for line-based files whose texts must
// not start lines of their own.
QString oneLine(const QString& text);

// The objects selected in GeoObjectManager, containers searched.
QList<LCGeoObject*> selection();

}  // namespace importexport
