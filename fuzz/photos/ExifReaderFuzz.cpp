// Picture tags: any bytes read as a JPEG or TIFF file; every tag read gets its
// name and interpreted text, dates and GPS values are looked up.
#include "fuzz/support/Fuzz.h"

#include "photos/ExifReader.h"

#include <string>

namespace {

void put16(std::string& s, uint16_t v)
{
    s += static_cast<char>(v);
    s += static_cast<char>(v >> 8);
}
void put32(std::string& s, uint32_t v)
{
    put16(s, static_cast<uint16_t>(v));
    put16(s, static_cast<uint16_t>(v >> 16));
}
void entry(std::string& s, uint16_t tag, uint16_t type, uint32_t count, uint32_t value)
{
    put16(s, tag);
    put16(s, type);
    put32(s, count);
    put32(s, value);
}

// Little-endian TIFF data: IFD0 with Make and the Exif and GPS pointers,
// an Exif directory with a date and the flash, a GPS directory.
std::string tiffData()
{
    std::string t("II*\0\x08\0\0\0", 8);
    put16(t, 3);                        // IFD0 at 8
    entry(t, 271, 2, 4, 0x00616C47);    // "Gla" + NUL inline
    entry(t, 34665, 4, 1, 50);
    entry(t, 34853, 4, 1, 88);
    put32(t, 0);                        // 8 + 2 + 36 + 4 = 50
    put16(t, 2);                        // Exif at 50
    entry(t, 36867, 2, 20, 200);
    entry(t, 37385, 3, 1, 25);
    put32(t, 0);                        // 50 + 2 + 24 + 4 = 80
    t.append(8, '\0');                  // to 88
    put16(t, 2);                        // GPS at 88
    entry(t, 1, 2, 2, 'S');
    entry(t, 2, 5, 3, 220);
    put32(t, 0);                        // 88 + 2 + 24 + 4 = 118
    t.resize(200, '\0');
    t += std::string("2012:07:15 14:03:59", 20);  // to 220
    for (uint32_t v : {48u, 1u, 7u, 1u, 3000u, 100u}) put32(t, v);
    return t;
}

// The TIFF data of tests/data/photos/makernote-outside.jpg (a regression
// seed): a maker note of 5,000 bytes at offset 60000, far behind the end,
// beside Make, a date and a GPS position that must still be read.
std::string makerNoteOutside()
{
    std::string t("II*\0\x08\0\0\0", 8);
    put16(t, 3);                        // IFD0 at 8
    entry(t, 271, 2, 8, 50);
    entry(t, 34665, 4, 1, 58);
    entry(t, 34853, 4, 1, 108);
    put32(t, 0);
    t += std::string("Glidora", 8);     // to 58
    put16(t, 2);                        // Exif at 58
    entry(t, 36867, 2, 20, 88);
    entry(t, 37500, 7, 5000, 60000);
    put32(t, 0);
    t += std::string("2021:05:04 10:11:12", 20);  // to 108
    put16(t, 5);                        // GPS at 108
    entry(t, 0, 1, 4, 0x0202);
    entry(t, 1, 2, 2, 'N');
    entry(t, 2, 5, 3, 174);
    entry(t, 3, 2, 2, 'E');
    entry(t, 4, 5, 3, 198);
    put32(t, 0);
    for (uint32_t v : {48u, 1u, 45u, 1u, 4319u, 100u, 9u, 1u, 1u, 1u, 2159u, 100u}) put32(t, v);
    return t;
}

std::string jpegWith(const std::string& tiff)
{
    std::string jpeg("\xFF\xD8\xFF\xE0\0\x04JF\xFF\xE1", 10);
    const size_t length = tiff.size() + 8;
    jpeg += static_cast<char>(length >> 8);
    jpeg += static_cast<char>(length);
    return jpeg + std::string("Exif\0\0", 6) + tiff + std::string("\xFF\xDB\0\x02", 4);
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds)
{
    const std::string tiff = tiffData();
    seeds.add("tags.tif", tiff);
    seeds.add("tags.jpg", jpegWith(tiff));
    seeds.add("makernote-outside.jpg", jpegWith(makerNoteOutside()));
}

GLIDORA_FUZZ_TARGET(data, size)
{
    TagTable table;
    ExifReader reader;
    reader.readData(data, size, table);
    for (int list = 0; list < TagTable::ListCount; ++list)
        for (int i = 0; i < static_cast<int>(table.list(list).size()); ++i) {
            (void)ExifReader::tagName(table, list, i);
            (void)ExifReader::tagText(table, list, i);
            (void)table.tag(list, i)->text();
        }
    int dt[6];
    GpsCoordinate c;
    (void)ExifReader::getDateTime(table, TagTable::Exif, 36867, dt);
    (void)ExifReader::getTagValue(table, TagTable::Gps, 2, c);
    (void)ExifReader::getTagValue(table, TagTable::Gps, 4, c);
}
