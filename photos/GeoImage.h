#pragma once
// Photos to be geotagged: each image file with its capture time, its tags as
// read when it was added and the position it has or is given. The list keeps
// its images in ascending capture time (the caller sorts after adding) and
// writes the positions into the files.
//
//   GeoImageList images;
//   images.addImage("/fotos/IMG_0001.jpg");
//   images.sortByTime();
//   PathMapper(images).mapImages(line);
//   images.saveAll(askOverwrite);

#include "photos/ExifReader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct GeoImage {
    QDateTime captureTime;  // UTC
    QString path;           // as chosen, '/' separators
    QString name;           // the part of path after the last '/'
    std::unique_ptr<TagTable> tags;
    GpsCoordinate longitude;
    GpsCoordinate latitude;
    // Metres above sea level, when the picture or the line has a height.
    std::optional<double> altitude;
    // The line point before the image's time after a mapping; -1 before a
    // mapping and for images the mapping left out.
    int pointIndex = -1;
    // Seconds between the two line points that enclose the image.
    float segmentSeconds = 0.0f;
};

class GeoImageList {
    Q_DECLARE_TR_FUNCTIONS(GeoImageList)
public:
    // The answers of the overwrite question: "Ja", "Ja, alle", "Nein",
    // "Nein, alle".
    enum OverwriteAnswer { Yes = 0, YesAll = 1, No = 2, NoAll = 3 };
    // Asks whether a file with GPS data is overwritten (text as shown).
    using OverwriteQuestion = std::function<int(const QString& text)>;

    // False when an image with exactly that path is in the list already.
    // Reads the tags (an unreadable file gives an empty table), the capture
    // time and the position.
    bool addImage(const QString& path);
    // Removes the first image with that path.
    void removeImage(const QString& path);
    // Ascending capture time; images of equal time keep their order.
    void sortByTime();

    int size() const { return static_cast<int>(images_.size()); }
    bool empty() const { return images_.empty(); }
    GeoImage& at(int i) { return images_[static_cast<size_t>(i)]; }
    const GeoImage& at(int i) const { return images_[static_cast<size_t>(i)]; }

    void setLongitude(int index, const GpsCoordinate& c);
    void setLatitude(int index, const GpsCoordinate& c);
    // "-" for a missing value, else coordinateText.
    QString longitudeText(int index) const;
    QString latitudeText(int index) const;

    // Writes every image's position into its file, in list order. An image
    // whose file holds GPS data already is written only when `ask` says so
    // ("Ja, alle" and "Nein, alle" answer the rest of the list); images
    // without a position are skipped.
    void saveAll(const OverwriteQuestion& ask);

private:
    std::vector<GeoImage> images_;
};

// Degrees, minutes and seconds, each without decimals, and the reference
// letter: 48° 7' 30"  N.
QString coordinateText(const GpsCoordinate& c);

// The capture time of an image: the first of the Exif dates 36867 and 36868
// and the IFD0 date 306 that holds a valid date and time, else the file's
// last-write time, else 1990-01-01 01:01:01; always UTC.
QDateTime imageCaptureTime(const TagTable& tags, const QString& path);
// The date and time of one date tag (EXIF form "2012:07:15 14:03:59") taken
// as UTC; invalid when the tag is missing or holds no valid date and time.
QDateTime tagTime(const TagTable& tags, int list, int tag);

// A signed longitude or latitude as a coordinate: 'E' (or 'N') for values
// above 0, else 'W' (or 'S') with the magnitude.
GpsCoordinate toLongitude(double x);
GpsCoordinate toLatitude(double y);
