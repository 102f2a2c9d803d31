#pragma once
// Writing a GPS position into one image file. The new file is written next
// to the picture under a unique temporary name, read back (the position and
// its reference letters, and for a JPEG the image data from the first marker
// after the APPn and COM segments, byte by byte), and then replaces the
// picture with one rename. Until then the picture is untouched; after any
// failure the temporary file is gone and the picture is as it was.
// Failures are reported through the prompt interface.
//
//   writeGeotag("/fotos/a.jpg", toLongitude(8.5), toLatitude(47.4));

#include "photos/ExifReader.h"

#include <QByteArray>
#include <QString>

// False without a message when a coordinate is missing (reference 'I');
// false with a report when writing fails.
bool writeGeotag(const QString& path, const GpsCoordinate& longitude, const GpsCoordinate& latitude);

// As writeGeotag, but a file that holds GPS data already is only written
// when the user agrees ("Frage").
bool writeGeotagToImage(const QString& path, const GpsCoordinate& longitude, const GpsCoordinate& latitude);

// The tag table writeGeotag hands to the writer: "Vistaro" as Software in
// IFD0, the GPS version and both coordinates (seconds in hundredths, cut).
void buildGeotagTable(TagTable& table, const GpsCoordinate& longitude, const GpsCoordinate& latitude);

// For tests: the rename that puts the temporary file over the picture
// (8-bit names); null restores the system's rename.
using GeotagRename = bool (*)(const QByteArray& from, const QByteArray& to);
void setGeotagRename(GeotagRename rename);
