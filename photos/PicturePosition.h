#pragma once
// The GPS position a camera recorded in a picture (JPEG or TIFF): latitude
// and longitude of the GPS directory, south and west negative.
//
//   double lon, lat;
//   if (readPicturePosition("IMG_0042.jpg", lon, lat)) ...

#include <string>

// False when the picture cannot be read, has no Exif or no GPS directory, or
// lacks the latitude or the longitude.
bool readPicturePosition(const std::string& file, double& longitude, double& latitude);
