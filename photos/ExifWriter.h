#pragma once
// Copies a JPEG or TIFF image file to a new file and stores a GPS position in
// it: into the existing GPS directory when there is one, otherwise into a new
// GPS directory linked from the main directory; a JPEG file without Exif data
// gets a new Exif segment after its APPn and COM segments. The position
// replaces every GPS tag of the old one (isPositionTag): those of the table
// are written, the others removed; GPS tags of other kinds stay.
//
//   TagTable values;            // "Gps": tags 1 to 4 (0 may be present)
//   ExifWriter writer;
//   if (!writer.write("a.jpg", "a.jpg.neu", values))
//       report(ExifWriter::errorText(writer.lastError()));
//
// The input is outside data: every offset, count and length is checked
// before it is followed, and a file whose data cannot be rewritten soundly
// is not written at all. Entries whose values lie outside the TIFF data are
// dropped (droppedTags), so that the result points only into itself. JPEG
// files are streamed in blocks of 64 KB (only an Exif segment, at most 64 KB,
// is held whole); TIFF files are read whole, up to ExifReader::MaxTiffBytes. After a failure the output file is removed;
// the input is never changed.

#include "photos/ExifReader.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class ExifWriter {
public:
    enum Error {
        NoError = 0,
        CannotOpenInput = 1,
        CannotOpenOutput = 2,
        UnknownFormat = 3,
        DamagedJpeg = 4,
        DamagedExif = 5,
        DamagedTiffHeader = 6,
        OutOfMemory = 7,
        WriteFailed = 8,
        DamagedTiff = 9,
        DamagedGps = 10,
    };

    // Writes a copy of the input with the position of the table's "Gps" list
    // (tags 1 to 4, and any further tags of the position). A new Exif segment
    // also carries the table's "IFD0" and "Exif" tags and the IFD0 tags every
    // picture must have. False with lastError set on failure; the output file
    // is then gone.
    bool write(const std::string& input, const std::string& output, const TagTable& table);
    int lastError() const { return error_; }
    // Entries the last write left out because their values lay outside the
    // TIFF data.
    int droppedTags() const { return dropped_; }

    // GPS tags that describe one position: the version, latitude, longitude
    // and altitude with their references, the time and the date of the fix.
    static bool isPositionTag(int tag);
    // True when the GPS list of `tags` holds exactly the position of the
    // table: each of its GPS tags with the same values, and no other tag of
    // a position.
    static bool holdsPosition(const TagTable& tags, const TagTable& table);

    // The report text of an error code ("Kein Fehler", ...).
    static QString errorText(int code);

    // Rewrites TIFF data (a TIFF file, or the TIFF data of an Exif segment) in
    // place with the table's position; 0 or an error code (6, 9 or 10).
    // *dropped: the entries left out (values outside the data).
    static int rewriteTiff(std::vector<uint8_t>& tiff, const TagTable& table, int* dropped = nullptr);

    // Offset of the first marker of a JPEG file that is neither an APPn nor
    // a COM segment (the byte 0xFF before its code); -1 when the file is no
    // JPEG or its segments before that marker are damaged.
    static int64_t jpegImageDataStart(const std::string& file);

    // Size of an Exif segment's payload in which the TIFF data must fit.
    static constexpr size_t MaxSegmentPayload = 65535 - 2;
    static constexpr size_t BlockSize = 64 * 1024;

private:
    int error_ = NoError;
    int dropped_ = 0;
};
