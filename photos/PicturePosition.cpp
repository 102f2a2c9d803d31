/*
 * Reads the tags of a picture and turns its GPS latitude and longitude, each with a reference
 * letter, into signed values.
 */
#include "photos/PicturePosition.h"

#include "photos/ExifReader.h"
#include "photos/GeoImage.h"

bool readPicturePosition(const std::string& file, double& longitude, double& latitude, QDateTime* taken)
{
    TagTable tags;
    ExifReader reader;
    reader.read(file, tags);
    if (reader.lastError() != ExifReader::NoError || tags.list(TagTable::Gps).empty()) return false;
    GpsCoordinate lat, lon;
    if (!ExifReader::getTagValue(tags, TagTable::Gps, 2, lat) || !ExifReader::getTagValue(tags, TagTable::Gps, 4, lon))
        return false;
    // A value of 33.5 with ref 'S' becomes -33.5; with another letter the value keeps its sign.
    latitude = lat.ref == 'S' ? -lat.value : lat.value;
    longitude = lon.ref == 'W' ? -lon.value : lon.value;
    if (taken) {
        *taken = tagTime(tags, TagTable::Exif, 36867);
        if (!taken->isValid()) *taken = tagTime(tags, TagTable::IFD0, 306);
    }
    return true;
}
