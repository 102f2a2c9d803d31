#pragma once
// Writing a GPS position into one image file. The position replaces every GPS
// tag of an earlier one: latitude, longitude, the altitude when one is given
// (else an old one is removed), the version; an old time and date of the fix
// are removed. The new file is written next
// to the picture under a unique temporary name, read back (the position and
// its reference letters, and for a JPEG the image data from the first marker
// after the APPn and COM segments, byte by byte), and then replaces the
// picture with one rename. Until then the picture is untouched; after any
// failure the temporary file is gone and the picture is as it was.
// Failures are reported through the prompt interface, and so are entries of
// the picture's Exif data that pointed outside it and were left out.
//
//   writeGeotag("/fotos/a.jpg", toLongitude(8.5), toLatitude(47.4));

#include "photos/ExifReader.h"

#include <QByteArray>
#include <QString>

#include <optional>

// False without a message when a coordinate is missing (reference 'I');
// false with a report when it is no latitude (0 to 90) or longitude (0 to
// 180) or when writing fails. `altitude` in metres above sea level.
bool writeGeotag(const QString& path, const GpsCoordinate& longitude, const GpsCoordinate& latitude,
                 std::optional<double> altitude = std::nullopt);

// As writeGeotag, but a file that holds GPS data already is only written
// when the user agrees ("Frage").
bool writeGeotagToImage(const QString& path, const GpsCoordinate& longitude, const GpsCoordinate& latitude,
                        std::optional<double> altitude = std::nullopt);

// The tag table writeGeotag hands to the writer: "Vistaro" as Software in
// IFD0, the GPS version and both coordinates (seconds in hundredths, cut),
// and a finite altitude in centimetres with its reference (below sea level).
void buildGeotagTable(TagTable& table, const GpsCoordinate& longitude, const GpsCoordinate& latitude,
                      std::optional<double> altitude = std::nullopt);

// For tests: the rename that puts the temporary file over the picture
// (8-bit names); null restores the system's rename.
using GeotagRename = bool (*)(const QByteArray& from, const QByteArray& to);
void setGeotagRename(GeotagRename rename);
