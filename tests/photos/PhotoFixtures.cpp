/*
 * Builds small TIFF blocks and JPEG files in memory as input for photo metadata tests. The Tiff
 * methods append to one buffer in the chosen byte order, so the builder functions write
 * directories and values strictly front to back. Offsets inside are worked out by hand from the
 * sizes: 2 bytes for an entry count, 12 for each entry and 4 for the link to the next directory.
 * Adding or removing an entry therefore shifts every offset behind it. A finished block can be
 * wrapped by exifSegment and put into a JPEG with withSegments.
 */
#include "tests/photos/PhotoFixtures.h"

#include <QBuffer>
#include <QImage>

namespace photofix {

Tiff::Tiff(ByteOrder o) : order(o)
{
    // The eight header bytes are the order mark, the number 42 and the offset of the first
    // directory. That offset is 8, so the directory has to be the next thing appended.
    b = o == LittleEndian ? Bytes{'I', 'I', 42, 0, 8, 0, 0, 0} : Bytes{'M', 'M', 0, 42, 0, 0, 0, 8};
}

void Tiff::u16(uint16_t v)
{
    uint8_t x[2];
    writeU16[order](x, v);
    b.insert(b.end(), x, x + 2);
}

void Tiff::u32(uint32_t v)
{
    uint8_t x[4];
    writeU32[order](x, v);
    b.insert(b.end(), x, x + 4);
}

// Meant for values that fill all four bytes or for offsets to data stored elsewhere. Shorter
// values go through entryShort or entryBytes.
void Tiff::entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    u16(tag);
    u16(type);
    u32(count);
    u32(value);
}

void Tiff::entryBytes(uint16_t tag, uint16_t type, uint32_t count, std::initializer_list<uint8_t> bytes)
{
    u16(tag);
    u16(type);
    u32(count);
    Bytes field(bytes);
    // Pads the field with zeros to the four bytes an entry must have. Anything beyond four bytes
    // is cut off.
    field.resize(4, 0);
    b.insert(b.end(), field.begin(), field.end());
}

void Tiff::entryShort(uint16_t tag, uint16_t v)
{
    entry(tag, 3, 1, 0);
    // A short sits in the first two bytes of the value field in both byte orders. Big-endian 7 has
    // to be 00 07 00 00; written as a 32-bit value it would be 00 00 00 07 and read back as 0.
    writeU16[order](b.data() + b.size() - 4, v);
}

void Tiff::text(const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    // The terminating zero counts in the entry, so Glidora has a count of 8.
    b.push_back(0);
}

void Tiff::rationals(std::initializer_list<uint32_t> pairs)
{
    for (uint32_t v : pairs) u32(v);
}


Bytes qtJpeg(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) img.setPixel(x, y, qRgb(x * 15, y * 20, (x * y * 7) % 256));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 90);
    return Bytes(data.begin(), data.end());
}

size_t imageDataStart(const Bytes& jpeg)
{
    // Starts behind the two-byte start marker and steps over application and comment segments. The
    // stored length includes its own two bytes but not the marker: a segment at 2 with length 16
    // ends at 20. The lengths must be intact, as withSegments uses the result as an iterator
    // offset.
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF
           && ((jpeg[pos + 1] >= 0xE0 && jpeg[pos + 1] <= 0xEF) || jpeg[pos + 1] == 0xFE))
        pos += 2 + (size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3]);
    return pos;
}

Bytes withSegments(const Bytes& jpeg, const std::vector<Bytes>& segments)
{
    const size_t at = imageDataStart(jpeg);
    Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(at));
    for (const Bytes& s : segments) out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return out;
}

Bytes exifSegment(const Bytes& tiff)
{
    // Two length bytes, six for the Exif signature and the block itself. The field has 16 bits, so
    // the block may have at most 65527 bytes.
    const size_t length = tiff.size() + 8;
    Bytes s{0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
    s.insert(s.end(), tiff.begin(), tiff.end());
    return s;
}

Bytes app2Segment()
{
    // The explicit size keeps the text behind the embedded zero, which would otherwise end the
    // string after seven characters.
    const std::string payload("GLIDORA\0test", 12);
    Bytes s{0xFF, 0xE2, 0, uint8_t(payload.size() + 2)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

Tiff exifWithTags(ByteOrder o, bool tagsAfterExif)
{
    Tiff t(o);
    const uint16_t n = tagsAfterExif ? 5 : 3;
    // With three entries the directory ends at 50, the Exif directory starts at 58 after the eight
    // bytes of text, and the date lies at 76. With five entries these are 74, 82 and 100.
    const uint32_t end = 8 + 2 + 12 * n + 4;
    const uint32_t exifAt = end + 8;
    t.u16(n);
    t.entry(271, 2, 8, end);
    t.entryBytes(272, 2, 3, {'T', '1', 0});
    t.entry(34665, 4, 1, exifAt);
    if (tagsAfterExif) {
        t.entryShort(40000, 7);
        t.entry(50000, 4, 1, 9);
    }
    t.u32(0);
    t.text("Glidora");
    t.u16(1);  // Exif directory
    t.entry(36867, 2, 20, exifAt + 18);
    t.u32(0);
    t.text("2012:07:15 14:03:59");
    return t;
}

Tiff completeGps(ByteOrder o)
{
    Tiff t(o);
    t.u16(2);
    t.entry(271, 2, 8, 38);
    t.entry(34853, 4, 1, 46);
    t.u32(0);
    t.text("Glidora");  // 38..46
    t.u16(7);          // GPS at 46, values from 136
    t.entryBytes(0, 1, 4, {2, 2, 0, 0});
    t.entryBytes(1, 2, 2, {'N', 0});
    t.entry(2, 5, 3, 136);
    t.entryBytes(3, 2, 2, {'E', 0});
    t.entry(4, 5, 3, 160);
    t.entryBytes(5, 1, 1, {0});
    t.entry(6, 5, 1, 184);
    t.u32(0);
    // The latitude is 48 degrees, 7 minutes and 30 seconds, or 48.125; the longitude below is 8.5.
    t.rationals({48, 1, 7, 1, 30, 1});
    t.rationals({8, 1, 30, 1, 0, 1});
    t.rationals({500, 1});
    return t;
}

Tiff emptyGps()
{
    Tiff t(LittleEndian);
    t.u16(1);
    t.entry(34853, 4, 1, 26);
    t.u32(0);
    // The GPS directory exists but has no entries.
    t.u16(0);
    t.u32(0);
    return t;
}

Tiff gpsWithoutCoordinates()
{
    Tiff t(LittleEndian);
    t.u16(1);
    t.entry(34853, 4, 1, 26);
    t.u32(0);
    t.u16(3);
    // Only the version and the hemisphere letters are present; entries 2 and 4, which hold the
    // coordinates in completeGps, are left out.
    t.entryBytes(0, 1, 4, {2, 2, 0, 0});
    t.entryBytes(1, 2, 2, {'N', 0});
    t.entryBytes(3, 2, 2, {'E', 0});
    t.u32(0);
    return t;
}

Tiff allLists()
{
    Tiff t(LittleEndian);
    t.u16(3);  // IFD0 at 8
    t.entryBytes(271, 2, 3, {'G', 'l', 0});
    t.entry(34665, 4, 1, 68);
    t.entry(34853, 4, 1, 86);
    // Links the first directory to a second one at 50, that is 8 + 2 + 3 * 12 + 4.
    t.u32(50);
    t.u16(1);  // IFD1 at 50
    t.entryShort(259, 6);
    t.u32(0);
    t.u16(1);  // Exif at 68
    t.entryShort(41987, 1);
    t.u32(0);
    t.u16(2);  // GPS at 86
    t.entryBytes(1, 2, 2, {'N', 0});
    t.entry(2, 5, 3, 116);
    t.u32(0);
    t.rationals({48, 1, 7, 1, 3000, 100});
    return t;
}

Tiff datedTiff(const std::string& date)
{
    Tiff t(LittleEndian);
    t.u16(1);
    t.entry(34665, 4, 1, 26);
    t.u32(0);
    t.u16(1);
    // A text of up to four bytes, zero included, belongs in the entry itself, so the offset 44
    // only fits dates of four characters or more.
    t.entry(36867, 2, static_cast<uint32_t>(date.size() + 1), 44);
    t.u32(0);
    t.text(date);
    return t;
}

Tiff describedTiff(uint32_t count)
{
    Tiff t(LittleEndian);
    t.u16(1);
    t.entry(270, 2, count, 26);
    t.u32(0);
    // The count includes the terminating zero and must be at least 1, since count - 1 would wrap
    // around at 0.
    t.text(std::string(count - 1, 'x'));
    return t;
}

Tiff stripTiff(ByteOrder o)
{
    Tiff t(o);
    const auto sh = [&](uint16_t tag, uint16_t v) { t.entryShort(tag, v); };
    t.u16(13);
    sh(256, 4);
    sh(257, 3);
    t.entry(258, 3, 3, 170);
    sh(259, 1);
    sh(262, 2);
    t.entry(273, 4, 1, 192);
    sh(277, 3);
    sh(278, 3);
    t.entry(279, 4, 1, 36);
    t.entry(282, 5, 1, 176);
    t.entry(283, 5, 1, 184);
    sh(284, 1);
    sh(296, 2);
    t.u32(0);  // 166
    t.u16(8);  // 170
    t.u16(8);
    t.u16(8);
    t.rationals({72, 1});  // 176
    t.rationals({72, 1});  // 184
    // Twelve pixels of three bytes are the 36 bytes announced for the strip, a picture of 4 by 3.
    for (int i = 0; i < 12; ++i) {  // 192
        t.b.push_back(static_cast<uint8_t>(i * 20));
        t.b.push_back(static_cast<uint8_t>(255 - i * 20));
        t.b.push_back(static_cast<uint8_t>((i * 37) % 256));
    }
    return t;
}

std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace photofix
