#include "photos/PicturePosition.h"

#include "photos/ExifReader.h"

bool readPicturePosition(const std::string& file, double& longitude, double& latitude)
{
    TagTable tags;
    ExifReader reader;
    if (!reader.read(file, tags) || tags.list(TagTable::Gps).empty()) return false;
    GpsCoordinate lat, lon;
    if (!ExifReader::getTagValue(tags, TagTable::Gps, 2, lat) || !ExifReader::getTagValue(tags, TagTable::Gps, 4, lon))
        return false;
    latitude = lat.ref == 'S' ? -lat.value : lat.value;
    longitude = lon.ref == 'W' ? -lon.value : lon.value;
    return true;
}
