// Writing a GPS position into any bytes taken as a JPEG or TIFF file. When
// the writer reports success, the output must read back with exactly the
// position written; a failure must leave no output file.
#include "fuzz/support/Fuzz.h"

#include "photos/ExifWriter.h"
#include "photos/GeoImage.h"
#include "photos/Geotag.h"

#include <cmath>
#include <cstdio>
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

// Little-endian TIFF data: IFD0 with Make, a strip offset and the Exif
// pointer (no GPS pointer: the writer inserts one), an Exif directory with a
// date, then 8 bytes of "pixels".
std::string tiffData()
{
    std::string t("II*\0\x08\0\0\0", 8);
    put16(t, 3);                      // IFD0 at 8
    entry(t, 271, 2, 4, 0x00616C47);  // "Gla" + NUL inline
    entry(t, 273, 4, 1, 100);
    entry(t, 34665, 4, 1, 50);
    put32(t, 0);                      // 8 + 2 + 36 + 4 = 50
    put16(t, 1);                      // Exif at 50
    entry(t, 36867, 2, 20, 68);
    put32(t, 0);                      // 50 + 2 + 12 + 4 = 68
    t += std::string("2012:07:15 14:03:59", 20);  // to 88
    t.resize(100, '\0');
    t += std::string("\x10\x20\x30\x40\x50\x60\x70\x80", 8);
    return t;
}

std::string jpeg(const std::string& exifTiff)
{
    std::string j("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20);
    if (!exifTiff.empty()) {
        const size_t length = exifTiff.size() + 8;
        j += "\xFF\xE1";
        j += static_cast<char>(length >> 8);
        j += static_cast<char>(length);
        j += std::string("Exif\0\0", 6) + exifTiff;
    }
    return j + std::string("\xFF\xDB\0\x04\x01\x02\xFF\xD9", 8);
}

void positionTable(TagTable& table)
{
    buildGeotagTable(table, toLongitude(-70.640625), toLatitude(-33.859375), 1234.5);
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds)
{
    seeds.add("plain.jpg", jpeg(std::string()));
    seeds.add("exif.jpg", jpeg(tiffData()));
    seeds.add("strips.tif", tiffData());
    // What the writer makes of them: a new Exif segment, a GPS directory.
    TagTable table;
    positionTable(table);
    for (const char* name : {"plain.jpg", "exif.jpg"}) {
        const std::string in = seeds.scratch(std::string("in-") + name);
        const std::string out = seeds.scratch(std::string("geotagged-") + name);
        FILE* f = std::fopen(in.c_str(), "wb");
        if (!f) continue;
        const std::string bytes = jpeg(std::string(name) == "exif.jpg" ? tiffData() : std::string());
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        ExifWriter writer;
        if (writer.write(in, out, table)) seeds.addFile(std::string("geotagged-") + name, out);
    }
    // Found here once: a further Exif segment whose Exif directory lies inside
    // the first directory's entries; dropping the entries that point outside
    // it left a segment that no longer read, and the written file was refused
    // by the reader.
    static const char kSharedDirectories[] =
        "\xFF\xD8\xFF\xE0\x00\x10\x4A\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x24\x00\x00\xFF\xE1\x00\x74"
        "\x45\x78\x69\x66\x00\x00\x49\x49\x2A\x00\x08\x00\x00\x00\x03\x00\x0F\x01\x02\x00\x04\x00\x00\x00"
        "\x47\x6C\x61\x00\x11\x01\x04\x00\x01\x00\x00\x00\x64\x00\x00\x00\x69\x87\x04\x00\x01\x00\x00\x00"
        "\x32\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xE0\x00\x10\x4A\x0F\x53\x74\x37\x63\x74\x79\x70\x65"
        "\x49\x63\x45\x00\x00\xFF\xE1\x01\x12\x45\x78\x69\x66\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
        "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xE1\x00\x74\x45\x78\x69\x66"
        "\x00\x00\x49\x49\x2A\x00\x08\x00\x00\x00\x03\x00\x0F\x01\x02\x00\x04\x00\x08\x00\x47\x6C\x61\x00"
        "\x11\x01\x04\x00\x01\x00\x00\x23\x00\x64\x00\x00\x00\x69\x87\x04\x00\x01\x00\x00\x00\x31\x00\xFF"
        "\x04\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x37\x53\x10\xE0\x63\x4A\x74\x74\x79\x70\x65\x49\x63"
        "\x45\x00\x00\xFF\xE1\x01\x12\x45\x78\x69\x66\x00\x00\x00\x00\x00\x00\x00\x26\x00\x00\x00\x00\x00"
        "\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
        "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x03\x20\x31\x40\x31\x65\x2D\x33\x30\x30\x00"
        "\x04\x01\x02\xFF\xD9";
    seeds.add("further-exif-shared-directories.jpg", std::string(kSharedDirectories, sizeof kSharedDirectories - 1));
}

GLIDORA_FUZZ_TARGET(data, size)
{
    static TagTable table;
    if (table.list(TagTable::Gps).empty()) positionTable(table);
    const std::string in = fuzz::writeInput("input.jpg", data, size);
    const std::string out = fuzz::scratchDir() + "/output.jpg";
    std::remove(out.c_str());
    ExifWriter writer;
    if (!writer.write(in, out, table)) {
        if (FILE* left = std::fopen(out.c_str(), "rb")) {
            std::fclose(left);
            __builtin_trap();  // a failed write leaves no output
        }
        return;
    }
    TagTable tags;
    ExifReader reader;
    reader.read(out, tags);
    GpsCoordinate lat, lon;
    if (reader.lastError() != ExifReader::NoError || !ExifReader::getTagValue(tags, TagTable::Gps, 2, lat)
        || !ExifReader::getTagValue(tags, TagTable::Gps, 4, lon) || lat.ref != 'S' || lon.ref != 'W'
        || std::fabs(lat.value - 33.859375) > 1e-9 || std::fabs(lon.value - 70.640625) > 1e-9)
        __builtin_trap();
}
