#pragma once
// The GPS position a camera or a geotagging program recorded in a picture
// (JPEG or TIFF): latitude and longitude of the GPS directory, south and west
// negative, and the time the picture was taken.
//
//   double lon, lat;
//   QDateTime taken;
//   if (readPicturePosition("IMG_0042.jpg", lon, lat, &taken)) ...

#include <QDateTime>

#include <string>

// False when the picture cannot be read, has no GPS directory, or lacks a
// valid latitude or longitude; an Exif directory is not needed. *taken (when
// given) gets DateTimeOriginal of the Exif directory, else DateTime of IFD0,
// else an invalid time.
bool readPicturePosition(const std::string& file, double& longitude, double& latitude, QDateTime* taken = nullptr);
