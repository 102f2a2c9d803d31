#pragma once
// Image files for the writer and geotagging tests, made at test time: JPEGs
// from Qt with hand-built Exif segments, TIFF files with strips behind IFD0,
// damaged and hostile files. Layouts are worked out by hand, so tests can
// name the byte positions the writer must touch.

#include "photos/TiffTag.h"

#include <cstdint>
#include <string>
#include <vector>

namespace photofix {

using Bytes = std::vector<uint8_t>;

// TIFF data in one byte order: header with IFD0 at 8, then what is added.
struct Tiff {
    explicit Tiff(ByteOrder o);
    ByteOrder order;
    Bytes b;
    void u16(uint16_t v);
    void u32(uint32_t v);
    void entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value);
    // A value field holding bytes (letters, a short) left-justified.
    void entryBytes(uint16_t tag, uint16_t type, uint32_t count, std::initializer_list<uint8_t> bytes);
    void entryShort(uint16_t tag, uint16_t v);
    void text(const std::string& s);  // with its NUL
    void rationals(std::initializer_list<uint32_t> pairs);
    void pad(size_t to) { b.resize(to, 0); }
    uint32_t u32At(size_t at) const { return readU32[order](b.data() + at); }
    uint16_t u16At(size_t at) const { return readU16[order](b.data() + at); }
};

// A small JFIF picture from Qt (APP0, then the tables).
Bytes qtJpeg(int width = 16, int height = 12);
// The JPEG with segments inserted after its APPn and COM segments.
Bytes withSegments(const Bytes& jpeg, const std::vector<Bytes>& segments);
// FF E1, the length, "Exif" and two zero bytes, the TIFF data.
Bytes exifSegment(const Bytes& tiff);
// An APP2 segment with a payload of its own.
Bytes app2Segment();
// Offset of the first marker after the APPn and COM segments.
size_t imageDataStart(const Bytes& jpeg);

// TIFF data of an Exif segment:
// IFD0 271 Make, 272 Model, 34665 Exif, 40000, 50000 (or up to 34665 only);
// the Exif directory holds DateTimeOriginal 2012:07:15 14:03:59.
Tiff exifWithTags(ByteOrder o, bool tagsAfterExif);
// IFD0 with Make and a GPS pointer to a directory with tags 0 to 4
// (48° 7' 30" N, 8° 30' 0" E) and the altitude.
Tiff completeGps(ByteOrder o);
// A GPS pointer to a directory of 0 entries.
Tiff emptyGps();
// A GPS directory with tags 0, 1 and 3 only.
Tiff gpsWithoutCoordinates();
// IFD0 (Make "Gl") with IFD1 (Compression 6) behind it, an Exif directory
// (White Balance 1) and a GPS directory (latitude 48° 7' 30" N only).
Tiff allLists();
// An Exif directory with DateTimeOriginal only ("2012:07:15 14:03:59").
Tiff datedTiff(const std::string& date);
// IFD0 with one ImageDescription of `count` bytes: data of 26 + count bytes.
Tiff describedTiff(uint32_t count);

// An uncompressed 4 x 3 RGB TIFF file whose strip and values lie behind
// IFD0 (IFD0 at 8, 13 entries ending at 166; BitsPerSample at 170, the
// resolutions at 176 and 184, the strip at 192, 36 bytes; 228 bytes).
Tiff stripTiff(ByteOrder o);

std::string str(const Bytes& b);
Bytes bytes(const std::string& s);

}  // namespace photofix
