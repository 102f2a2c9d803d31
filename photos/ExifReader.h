#pragma once
// Reads the tags of a JPEG or TIFF image file into a TagTable: the main
// directory ("IFD0"), the one after it ("IFD1", as a rule the thumbnail's),
// the Exif directory and the GPS directory; and reads names, texts, capture
// dates and GPS positions from such a table.
//
//   TagTable tags;
//   ExifReader reader;
//   GpsCoordinate lat, lon;
//   if (reader.read("bild.jpg", tags) && ExifReader::getTagValue(tags, TagTable::Gps, 2, lat)
//       && ExifReader::getTagValue(tags, TagTable::Gps, 4, lon)) ...
//
// The file is outside data: every offset, count and length is checked against
// the data before it is followed; a directory is read at most once per list.
// A tag whose value lies outside the data is left out, the others are read.

#include "photos/TiffTag.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The tags of one image file in five lists, in file order.
class TagTable {
public:
    enum List { IFD0 = 0, IFD1 = 1, Exif = 2, Gps = 3, Unknown = 4 };
    static constexpr int ListCount = 5;
    // "IFD0", "IFD1", "Exif", "Gps", "Unknown".
    static const char* listName(int list);

    std::vector<std::unique_ptr<TiffTag>>& list(int l) { return lists_[static_cast<size_t>(l)]; }
    const std::vector<std::unique_ptr<TiffTag>>& list(int l) const { return lists_[static_cast<size_t>(l)]; }
    const TiffTag* tag(int l, int index) const;
    void clear();

private:
    std::array<std::vector<std::unique_ptr<TiffTag>>, ListCount> lists_;
};

// A GPS latitude or longitude: never negative; ref 'N'/'S' or 'E'/'W', 'I'
// when the image has no such value.
struct GpsCoordinate {
    double value = 0.0;
    char ref = 'I';
};

class ExifReader {
public:
    enum Error {
        NoError = 0,
        CannotOpen = 1,
        UnknownFormat = 2,
        DamagedJpeg = 3,
        DamagedExif = 4,
        DamagedTiff = 5
    };

    // Fills the table; true when its Exif list holds at least one tag
    // afterwards. A file without Exif directory gives false with NoError.
    bool read(const std::string& fileName, TagTable& table);
    // The same for image data in memory.
    bool readData(const uint8_t* data, size_t size, TagTable& table);
    int lastError() const { return error_; }

    // Index of the first tag with that number in the list, -1 when none.
    static int findTag(const TagTable& table, int list, int tag);
    // The description's name; "Unbekannt (id=n)" for a tag without one.
    static std::string tagName(const TagTable& table, int list, int index);
    // The description's interpreted text; "" for a tag without description.
    static std::string tagText(const TagTable& table, int list, int index);
    // Year, month, day, hour, minute, second of an EXIF date text
    // ("2012:07:15 14:03:59"); false when the tag is missing or shorter.
    static bool getDateTime(const TagTable& table, int list, int tag, int out[6]);
    // A GPS latitude (tag 2) or longitude (tag 4) of the list with its
    // reference letter (tag 1 or 3; 'N' or 'E' when that is missing). False
    // for a value that is no latitude (0 to 90) or longitude (0 to 180).
    static bool getTagValue(const TagTable& table, int list, int tag, GpsCoordinate& out);
    // The GPS altitude (tag 6, metres) of the list, negative when tag 5 says
    // below sea level; false when it is missing or unreadable.
    static bool getAltitude(const TagTable& table, int list, double& metres);

    // Largest TIFF file read (the whole file is searched for directories).
    static constexpr uint64_t MaxTiffBytes = uint64_t(1) << 31;

private:
    bool parseTiff(const uint8_t* data, size_t size, TagTable& table);
    int error_ = NoError;
};

// Whole degrees, whole minutes and seconds of a non-negative value.
struct Dms {
    int degrees = 0;
    int minutes = 0;
    double seconds = 0.0;
};
Dms degreesToDms(double value);
