// The Exif writer on hand-built files whose layout is worked out byte by
// byte: where the new segment, entry and directory go, which offsets move,
// and that a file the writer cannot rewrite soundly gives its error and no
// output at all.
#include "photos/ExifWriter.h"
#include "photos/GeoImage.h"
#include "photos/Geotag.h"
#include "tests/photos/PhotoFixtures.h"
#include "tests/support/TestData.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

using namespace photofix;

namespace {

// The result of one run of the writer. outputExists is kept apart from ok so that a file left
// behind by a failed run is noticed, and error starts at -1, a value none of the tests expects.
struct Written {
    bool ok = false;
    int error = -1;
    Bytes out;
    bool outputExists = false;
};

// 33° 15' S, 71° 30' W, and the altitude when given.
Written writeWith(const Bytes& input, const char* name = "in.jpg", std::optional<double> altitude = std::nullopt,
                  int* dropped = nullptr)
{
    test::TempDir dir;
    const std::string in = dir.file(name);
    const std::string out = dir.file("out");
    test::writeFile(in, str(input));
    TagTable table;
    buildGeotagTable(table, toLongitude(-71.5), toLatitude(-33.25), altitude);
    ExifWriter writer;
    Written w;
    w.ok = writer.write(in, out, table);
    w.error = writer.lastError();
    if (dropped) *dropped = writer.droppedTags();
    w.outputExists = std::filesystem::exists(out);
    if (w.outputExists) w.out = bytes(test::readFile(out));
    // Checked here, so every test that goes through writeWith() also proves that its input file
    // was left alone, in failures too.
    EXPECT_EQ(test::readFile(in), str(input)) << "the input is never changed";
    return w;
}

// Offset of the first Exif segment's marker.
size_t exifSegmentAt(const Bytes& jpeg)
{
    // Walks from segment to segment, starting behind the two bytes of SOI. A length counts its own
    // two bytes but not the marker, so a segment at 2 with length 16 is followed by one at 2 + 2 +
    // 16 = 20. The loop needs 10 bytes, marker, length and signature, which is also why callers
    // add 10 to reach the TIFF data. A file without an Exif segment just gives the place where the
    // walk ended.
    size_t pos = 2;
    while (pos + 10 <= jpeg.size() && !(jpeg[pos + 1] == 0xE1 && jpeg[pos + 4] == 'E'))
        pos += 2 + (size_t(jpeg[pos + 2]) << 8 | jpeg[pos + 3]);
    return pos;
}

size_t segmentLength(const Bytes& jpeg, size_t at) { return size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]; }

void expectPosition(const Bytes& file, bool tiff = false)
{
    TagTable tags;
    ExifReader reader;
    // readData() is given both JPEG and TIFF bytes; `tiff` changes nothing but the message. The
    // values are magnitudes with the hemisphere in ref. A failed ASSERT leaves this helper only,
    // and the calling test goes on.
    reader.readData(file.data(), file.size(), tags);
    EXPECT_EQ(reader.lastError(), ExifReader::NoError) << (tiff ? "TIFF" : "JPEG");
    GpsCoordinate lat, lon;
    ASSERT_TRUE(ExifReader::getTagValue(tags, TagTable::Gps, 2, lat));
    ASSERT_TRUE(ExifReader::getTagValue(tags, TagTable::Gps, 4, lon));
    EXPECT_EQ(lat.ref, 'S');
    EXPECT_EQ(lon.ref, 'W');
    EXPECT_NEAR(lat.value, 33.25, 1e-9);
    EXPECT_NEAR(lon.value, 71.5, 1e-9);
}

}  // namespace

TEST(PhotosExifWriter, NewExifSegmentGoesAfterTheAppSegments)
{
    const Bytes jpeg = withSegments(qtJpeg(), {app2Segment()});
    const size_t tables = imageDataStart(jpeg);
    const Written w = writeWith(jpeg);
    ASSERT_TRUE(w.ok) << w.error;
    // SOI, APP0 and APP2 as they were, then the new segment: IFD0 with
    // Software (8 bytes), X and Y resolution (8 each), the resolution unit,
    // the chroma positioning and the GPS pointer (2 + 72 + 4 + 24 = 102
    // bytes), the GPS directory (114): 8 + 102 + 114 bytes of TIFF data,
    // length 232.
    ASSERT_GT(w.out.size(), tables + 232 + 2);
    EXPECT_TRUE(std::equal(jpeg.begin(), jpeg.begin() + static_cast<long>(tables), w.out.begin()));
    EXPECT_EQ(w.out[tables], 0xFF);
    EXPECT_EQ(w.out[tables + 1], 0xE1);
    // The length is 224 bytes of TIFF data plus 8 for the length field and the signature. The 114
    // of the GPS directory are 2 + 5 x 12 + 4 = 66 for the tags 0 to 4, and 2 x 24 for two
    // coordinates of three rationals each.
    EXPECT_EQ(segmentLength(w.out, tables), 232u);
    EXPECT_EQ(str(Bytes(w.out.begin() + static_cast<long>(tables) + 4, w.out.begin() + static_cast<long>(tables) + 10)),
              std::string("Exif\0\0", 6));
    // 234 is the length 232 plus the two marker bytes. From there on the output must equal the
    // rest of the input up to its end.
    EXPECT_TRUE(std::equal(jpeg.begin() + static_cast<long>(tables), jpeg.end(),
                           w.out.begin() + static_cast<long>(tables) + 234, w.out.end()));
    expectPosition(w.out);
    TagTable tags;
    ExifReader reader;
    reader.readData(w.out.data(), w.out.size(), tags);
    const int software = ExifReader::findTag(tags, TagTable::IFD0, 305);
    ASSERT_GE(software, 0);
    EXPECT_EQ(ExifReader::tagText(tags, TagTable::IFD0, software), "Vistaro");
    const auto text = [&](int tag) {
        return ExifReader::tagText(tags, TagTable::IFD0, ExifReader::findTag(tags, TagTable::IFD0, tag));
    };
    EXPECT_EQ(text(282), "72/1");
    EXPECT_EQ(text(283), "72/1");
    EXPECT_EQ(text(296), "inches");
    EXPECT_EQ(text(531), "centered");
}

TEST(PhotosExifWriter, GpsPointerKeepsIfd0SortedAndOffsetsMove)
{
    // The new pointer 34853 has to land between 34665 and 40000, as a TIFF directory is sorted by
    // tag. `growth` is what the TIFF data gains.
    struct Case {
        const char* what;
        Tiff tiff;
        std::vector<uint16_t> tags;  // IFD0 afterwards
        size_t growth;
    };
    const std::vector<Case> cases = {
        {"tags after 34665 (LE)", exifWithTags(LittleEndian, true), {271, 272, 34665, 34853, 40000, 50000}, 126},
        {"tags after 34665 (BE)", exifWithTags(BigEndian, true), {271, 272, 34665, 34853, 40000, 50000}, 126},
        {"34665 last", exifWithTags(LittleEndian, false), {271, 272, 34665, 34853}, 126},
        {"odd data length", describedTiff(965), {270, 34853}, 127},
        {"even data length", describedTiff(966), {270, 34853}, 126},
    };
    // Growth is 12 bytes for the pointer's entry and 114 for the GPS directory, 126 in all. The
    // directory begins at an even offset: data of odd length is still odd after adding 12, so one
    // byte of padding makes it 127.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes jpeg = withSegments(qtJpeg(), {exifSegment(c.tiff.b)});
        const Written w = writeWith(jpeg);
        ASSERT_TRUE(w.ok) << w.error;
        const size_t at = exifSegmentAt(w.out);
        EXPECT_EQ(segmentLength(w.out, at), c.tiff.b.size() + 8 + c.growth);
        EXPECT_EQ(w.out.size(), jpeg.size() + c.growth);
        // Takes everything from the TIFF header to the end of the file, so offsets inside the Exif
        // data can be used as indexes.
        Tiff out(c.tiff.order);
        out.b.assign(w.out.begin() + static_cast<long>(at) + 10, w.out.end());
        ASSERT_EQ(out.u16At(8), c.tags.size());
        for (size_t i = 0; i < c.tags.size(); ++i) EXPECT_EQ(out.u16At(8 + 2 + 12 * i), c.tags[i]) << i;
        // Values behind the new entry moved by 12: Make/description at its
        // new offset, and the Exif directory's date found through it.
        const uint32_t firstValue = c.tiff.u32At(8 + 2 + 8);
        // Byte 18 is the first entry's value field, which holds an offset here because the text is
        // too long for four bytes. If it were not moved, the text would be read 12 bytes too
        // early.
        EXPECT_EQ(out.u32At(8 + 2 + 8), firstValue + 12);
        TagTable tags;
        ExifReader reader;
        reader.readData(w.out.data(), w.out.size(), tags);
        if (c.tags[0] == 271) {
            EXPECT_EQ(ExifReader::tagText(tags, TagTable::IFD0, ExifReader::findTag(tags, TagTable::IFD0, 271)),
                      "Glidora");
            int dt[6];
            ASSERT_TRUE(ExifReader::getDateTime(tags, TagTable::Exif, 36867, dt));
            EXPECT_EQ(dt[0], 2012);
            EXPECT_EQ(dt[5], 59);
        }
        expectPosition(w.out);
    }
}

TEST(PhotosExifWriter, CompleteGpsDirectoryIsPatchedInPlace)
{
    // Tags 0 to 6 at hand-worked places: the references' value fields at 68
    // and 92, the altitude reference's at 116, the rationals at 136 to 184,
    // the altitude at 184.
    for (ByteOrder o : {LittleEndian, BigEndian}) {
        SCOPED_TRACE(o);
        // The GPS directory is at 46 and its entries begin at 48, so entry 1 starts at 60 with its
        // value at 68, entry 3 has it at 92 and entry 5 at 116. Seven entries end at 132, and
        // after the link the values start at 136: two coordinates of 24 bytes, then the altitude
        // at 184.
        const Bytes jpeg = withSegments(qtJpeg(), {exifSegment(completeGps(o).b)});
        const Written w = writeWith(jpeg, "in.jpg", -12.5);
        ASSERT_TRUE(w.ok) << w.error;
        ASSERT_EQ(w.out.size(), jpeg.size());
        const size_t base = exifSegmentAt(jpeg) + 10;
        for (size_t i = 0; i < jpeg.size(); ++i)
            if (jpeg[i] != w.out[i]) {
                // For a byte before the TIFF data the unsigned difference wraps to a huge number;
                // the test for i >= base catches that case. A change anywhere outside the listed
                // fields fails.
                const size_t t = i - base;
                EXPECT_TRUE(i >= base && (t == 68 || t == 92 || t == 116 || (t >= 136 && t < 192))) << "byte " << t;
            }
        EXPECT_EQ(w.out[base + 68], 'S');
        EXPECT_EQ(w.out[base + 92], 'W');
        EXPECT_EQ(w.out[base + 116], 1);  // below sea level
        Tiff out(o);
        out.b.assign(w.out.begin() + static_cast<long>(base), w.out.end());
        // -12.5 is stored as the magnitude 1250/100; the sign is in the altitude reference, 1 for
        // below sea level.
        EXPECT_EQ(out.u32At(184), 1250u);
        EXPECT_EQ(out.u32At(188), 100u);
        expectPosition(w.out);
    }
    // Without the altitude's tags, a directory of tags 0 to 4 keeps its size.
    Tiff noAltitude = completeGps(LittleEndian);
    // With the count lowered from 7 to 5 the link is expected at 46 + 2 + 60 = 108, where entry 5
    // used to begin. The bytes behind it stay in the file but belong to no entry.
    writeU16[LittleEndian](noAltitude.b.data() + 46, 5);
    writeU32[LittleEndian](noAltitude.b.data() + 46 + 2 + 60, 0);  // the link behind the five
    const Bytes jpeg = withSegments(qtJpeg(), {exifSegment(noAltitude.b)});
    const Written w = writeWith(jpeg);
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(w.out.size(), jpeg.size());
    expectPosition(w.out);
}

TEST(PhotosExifWriter, TheOldPositionLeavesNoTagBehind)
{
    // A GPS directory as a camera writes it: the version 2.3, the position
    // with its altitude, the time and date of the fix, and two tags that
    // are no part of the position (satellites, map datum).
    Tiff t(BigEndian);
    // IFD0 takes 2 + 12 + 4 bytes from 8 on, so the GPS directory is at 26; its eleven entries
    // take 138 bytes, which puts the first value at 164. The offsets in the entries below follow
    // from the lengths: 24 bytes each for latitude, longitude and time, 8 for the altitude.
    t.u16(1);
    t.entry(34853, 4, 1, 26);
    t.u32(0);
    t.u16(11);  // GPS at 26, values from 164
    t.entryBytes(0, 1, 4, {2, 3, 0, 0});
    t.entryBytes(1, 2, 2, {'N', 0});
    t.entry(2, 5, 3, 164);
    t.entryBytes(3, 2, 2, {'E', 0});
    t.entry(4, 5, 3, 188);
    t.entryBytes(5, 1, 1, {0});
    t.entry(6, 5, 1, 212);
    t.entry(7, 5, 3, 220);
    t.entryBytes(8, 2, 3, {'0', '7', 0});
    t.entry(18, 2, 7, 244);
    t.entry(29, 2, 11, 252);
    t.u32(0);
    t.rationals({52, 1, 31, 1, 0, 1});
    t.rationals({13, 1, 24, 1, 0, 1});
    t.rationals({55, 1});
    t.rationals({10, 1, 11, 1, 12, 1});
    t.text("WGS-84");
    t.pad(252);
    t.text("2019:11:02");
    const auto gpsTags = [](const Bytes& file) {
        TagTable tags;
        ExifReader reader;
        reader.readData(file.data(), file.size(), tags);
        std::map<int, std::string> out;
        for (const auto& tag : tags.list(TagTable::Gps)) out[tag->tag] = tag->text();
        return out;
    };
    using Tags = std::map<int, std::string>;
    Bytes file = withSegments(qtJpeg(), {exifSegment(t.b)});
    // Without a height: the altitude, the time and the date are gone.
    Written w = writeWith(file);
    ASSERT_TRUE(w.ok) << w.error;
    // Tags 5, 6, 7 and 29 belong to the old position and would describe the new one wrongly, while
    // 8 and 18 stay. 33.25 degrees becomes 33, 15 and 0 seconds, the seconds in hundredths.
    EXPECT_EQ(gpsTags(w.out), (Tags{{0, "Nicht interpretierbar"},
                                    {1, "S"},
                                    {2, "33/1 15/1 0/100 "},
                                    {3, "W"},
                                    {4, "71/1 30/1 0/100 "},
                                    {8, "07"},
                                    {18, "WGS-84"}}));
    TagTable tags;
    ExifReader reader;
    reader.readData(w.out.data(), w.out.size(), tags);
    // The tag's own text() has no reading for the version bytes, so they are checked through
    // tagText(): the 2 3 0 0 of the input has become 2 2 0 0.
    EXPECT_EQ(ExifReader::tagText(tags, TagTable::Gps, ExifReader::findTag(tags, TagTable::Gps, 0)), "2 2 0 0");
    // With a height: the altitude and its reference; then once more with
    // another height, in place.
    file = w.out;
    // This file has no altitude any more, so tags 5 and 6 have to be added; 1234.5 is stored as
    // 123450/100.
    w = writeWith(file, "in.jpg", 1234.5);
    ASSERT_TRUE(w.ok) << w.error;
    Tags expected = gpsTags(file);
    expected[5] = "Nicht interpretierbar";
    expected[6] = "123450/100";
    EXPECT_EQ(gpsTags(w.out), expected);
    file = w.out;
    w = writeWith(file, "in.jpg", 17.0);
    ASSERT_TRUE(w.ok) << w.error;
    // Both altitude tags exist by now, so another height overwrites them and the size stays the
    // same.
    EXPECT_EQ(w.out.size(), file.size());
    expected[6] = "1700/100";
    EXPECT_EQ(gpsTags(w.out), expected);
    expectPosition(w.out);
}

TEST(PhotosExifWriter, TiffStripsMoveByTwelveAndKeepTheirPixels)
{
    for (ByteOrder o : {LittleEndian, BigEndian}) {
        SCOPED_TRACE(o);
        const Tiff in = stripTiff(o);
        const Written w = writeWith(in.b, "bild.tif");
        ASSERT_TRUE(w.ok) << w.error;
        Tiff out(o);
        out.b = w.out;
        // 228 bytes + the entry (12) = 240, even: the GPS directory at 240.
        ASSERT_EQ(out.b.size(), 240u + 114u);
        // 13 entries have become 14, the pointer last at 8 + 2 + 12 x 13 = 166. The directory now
        // ends at 182, where the first value follows, and each offset checked below is 12 higher
        // than in the input.
        EXPECT_EQ(out.u16At(8), 14);
        EXPECT_EQ(out.u16At(166), 34853);
        EXPECT_EQ(out.u32At(166 + 8), 240u);
        EXPECT_EQ(out.u32At(8 + 2 + 12 * 2 + 8), 182u);  // BitsPerSample
        EXPECT_EQ(out.u32At(8 + 2 + 12 * 5 + 8), 204u);  // StripOffsets
        EXPECT_EQ(out.u32At(8 + 2 + 12 * 9 + 8), 188u);  // XResolution
        EXPECT_EQ(out.u32At(8 + 2 + 12 * 10 + 8), 196u); // YResolution
        const QImage before = QImage::fromData(in.b.data(), static_cast<int>(in.b.size()), "TIFF");
        const QImage after = QImage::fromData(out.b.data(), static_cast<int>(out.b.size()), "TIFF");
        ASSERT_FALSE(before.isNull());
        // Compares a known pixel first, so that two pictures decoded equally wrong do not pass as
        // equal. The comparison of the whole images then shows that the strip offsets still lead
        // to the same pixel data.
        EXPECT_EQ(before.pixel(1, 0), qRgb(20, 235, 37));
        EXPECT_EQ(before, after);
        expectPosition(out.b, true);
    }
}

TEST(PhotosExifWriter, GpsDirectoryThatCannotHoldThePositionIsRebuilt)
{
    Tiff narrowLatitude = completeGps(LittleEndian);
    // Entry 2 of the directory at 46 starts at 72, and its count is 4 bytes further. A coordinate
    // needs three rationals, so a field with two has no room to be patched; the same goes for
    // entry 4 below, whose type becomes SHORT.
    writeU32[LittleEndian](narrowLatitude.b.data() + 46 + 2 + 24 + 4, 2);  // tag 2: RATIONAL count 2
    Tiff shortLongitude = completeGps(BigEndian);
    writeU16[BigEndian](shortLongitude.b.data() + 46 + 2 + 48 + 2, 3);  // tag 4: SHORT
    struct Case {
        const char* what;
        Tiff tiff;
    };
    for (const Case& c : {Case{"tags 2 and 4 missing", gpsWithoutCoordinates()},
                          Case{"latitude of two rationals", narrowLatitude},
                          Case{"longitude of shorts", shortLongitude}}) {
        SCOPED_TRACE(c.what);
        const Bytes jpeg = withSegments(qtJpeg(), {exifSegment(c.tiff.b)});
        const Written w = writeWith(jpeg);
        ASSERT_TRUE(w.ok) << w.error;
        // The old directory stays where it was; the pointer names the new
        // one at the (even) end of the data.
        const size_t at = exifSegmentAt(w.out);
        // The pointer entry exists already, so nothing moves by 12: the data is rounded up to an
        // even length and grows by the 114 bytes of the new directory.
        const size_t g = c.tiff.b.size() + c.tiff.b.size() % 2;
        EXPECT_EQ(segmentLength(w.out, at), g + 8 + 114);
        Tiff out(c.tiff.order);
        out.b.assign(w.out.begin() + static_cast<long>(at) + 10, w.out.end());
        size_t entry = 8 + 2;
        while (entry < 8 + 2 + 12u * out.u16At(8) && out.u16At(entry) != 34853) entry += 12;
        EXPECT_EQ(out.u32At(entry + 8), g);
        TagTable tags;
        ExifReader reader;
        reader.readData(w.out.data(), w.out.size(), tags);
        // The new directory holds the tags 0 to 4 in order and nothing else; the altitude tags of
        // the two damaged directories are not carried over.
        ASSERT_EQ(tags.list(TagTable::Gps).size(), 5u);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(tags.list(TagTable::Gps)[static_cast<size_t>(i)]->tag, i);
        expectPosition(w.out);
    }
}

TEST(PhotosExifWriter, RefusesFilesItCannotRewriteSoundly)
{
    const Bytes jfif = qtJpeg();
    const auto jpegWith = [&](const Bytes& tiff) { return withSegments(jfif, {exifSegment(tiff)}); };
    Tiff farIfd0 = exifWithTags(LittleEndian, true);
    // Each of these moves one offset out of the data: the header's offset of IFD0 at byte 4, the
    // Exif pointer in the third entry of IFD0, the GPS pointer in the second.
    writeU32[LittleEndian](farIfd0.b.data() + 4, 5000);
    Tiff farExif = exifWithTags(LittleEndian, true);
    writeU32[LittleEndian](farExif.b.data() + 8 + 2 + 24 + 8, 60000);
    Tiff farGps = completeGps(LittleEndian);
    writeU32[LittleEndian](farGps.b.data() + 8 + 2 + 12 + 8, 0x7FFFFFF0);
    Tiff badMagic = stripTiff(LittleEndian);
    badMagic.b[2] = 43;
    Bytes cutTiff = stripTiff(BigEndian).b;
    // The 228 bytes are cut to 180. IFD0 with its 13 entries ends at 170 and is still whole, so
    // the damage shows only when the values are checked.
    cutTiff.resize(180);
    const Bytes exifJpeg = jpegWith(completeGps(LittleEndian).b);
    Bytes cutInExif(exifJpeg.begin(), exifJpeg.begin() + static_cast<long>(exifSegmentAt(exifJpeg)) + 60);
    QImage png(4, 4, QImage::Format_RGB32);
    png.fill(Qt::red);
    QByteArray pngBytes;
    {
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
    }

    // `name` is just the name of the input file. The errors are written as plain numbers, so a
    // reordering of the enumerators would be noticed here.
    struct Case {
        const char* what;
        Bytes file;
        const char* name;
        int error;
        const char* text;
    };
    // The same kind of damage gives different errors by its container: 5 inside a JPEG's Exif
    // segment, 6 or 9 in a TIFF file, 4 for the JPEG structure itself. A sound first Exif segment
    // does not excuse a damaged second one. A segment's length field has 16 bits, so data that
    // fits before can be too long once the position is added.
    const Case cases[] = {
        {"PNG", Bytes(pngBytes.begin(), pngBytes.end()), "bild.png", 3, "Unbekanntes Dateiformat"},
        {"GPS directory of 0 entries", jpegWith(emptyGps().b), "a.jpg", 10, "Korrupte GPS Information"},
        {"IFD0 outside", jpegWith(farIfd0.b), "a.jpg", 5, "Korruptes JPEG-APP1 Header (TIFF)"},
        {"Exif directory outside", jpegWith(farExif.b), "a.jpg", 5, "Korruptes JPEG-APP1 Header (TIFF)"},
        {"GPS directory outside", jpegWith(farGps.b), "a.jpg", 5, "Korruptes JPEG-APP1 Header (TIFF)"},
        {"damaged second Exif segment",
         withSegments(jfif, {exifSegment(completeGps(LittleEndian).b), exifSegment(farIfd0.b)}), "a.jpg", 5,
         "Korruptes JPEG-APP1 Header (TIFF)"},
        {"segment would pass 65535 bytes", jpegWith(describedTiff(65400).b), "a.jpg", 5,
         "Korruptes JPEG-APP1 Header (TIFF)"},
        {"cut in the APP0 segment", Bytes(jfif.begin(), jfif.begin() + 12), "a.jpg", 4, "Korruptes JPEG Format"},
        {"cut in the Exif segment", cutInExif, "a.jpg", 4, "Korruptes JPEG Format"},
        {"segment of length 0", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0xFF, 0xDB}, "a.jpg", 4, "Korruptes JPEG Format"},
        {"no marker", {0xFF, 0xD8, 0x12, 0xE0}, "a.jpg", 4, "Korruptes JPEG Format"},
        {"TIFF magic 43", badMagic.b, "a.tif", 6, "Korruptes TIFF Header"},
        {"TIFF cut before its values", cutTiff, "a.tif", 9, "Korruptes TIFF Format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Written w = writeWith(c.file, c.name);
        EXPECT_FALSE(w.ok);
        EXPECT_EQ(w.error, c.error);
        EXPECT_EQ(ExifWriter::errorText(w.error), QString::fromUtf8(c.text));
        EXPECT_FALSE(w.outputExists);
    }
    EXPECT_EQ(ExifWriter::errorText(8), QString::fromUtf8("Fehler beim Schreien der Datei"));
}

TEST(PhotosExifWriter, WriteFailureAndMissingInput)
{
    test::TempDir dir;
    TagTable table;
    buildGeotagTable(table, toLongitude(8.5), toLatitude(47.25));
    ExifWriter writer;
    EXPECT_FALSE(writer.write(dir.file("fehlt.jpg"), dir.file("out.jpg"), table));
    EXPECT_EQ(writer.lastError(), ExifWriter::CannotOpenInput);
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.jpg")));

    test::writeFile(dir.file("a.jpg"), str(qtJpeg()));
    // Input and output are the same path. Opening it for writing would empty the source, so the
    // writer refuses, and the file must still have its old content.
    EXPECT_FALSE(writer.write(dir.file("a.jpg"), dir.file("a.jpg"), table));
    EXPECT_EQ(writer.lastError(), ExifWriter::CannotOpenOutput);
    EXPECT_EQ(test::readFile(dir.file("a.jpg")), str(qtJpeg()));

    // On Linux this device can be opened but every write reports a full disk. It must still exist
    // afterwards: removing the unfinished output may not delete a device.
    if (std::filesystem::exists("/dev/full")) {  // every write fails: no space
        EXPECT_FALSE(writer.write(dir.file("a.jpg"), "/dev/full", table));
        EXPECT_EQ(writer.lastError(), ExifWriter::WriteFailed);
        EXPECT_TRUE(std::filesystem::exists("/dev/full"));
    }
}

TEST(PhotosExifWriter, EntriesPointingOutsideAreDropped)
{
    // Make's value far behind the data; a thumbnail cut off (IFD1: its
    // offset and length); the maker note of the reader's regression seed.
    Tiff farValue = exifWithTags(BigEndian, true);
    writeU32[BigEndian](farValue.b.data() + 8 + 2 + 8, 9999);
    Tiff thumb(LittleEndian);
    thumb.u16(1);
    thumb.entryBytes(271, 2, 3, {'G', 'l', 0});
    thumb.u32(26);
    // IFD0 with one entry ends at 26, and its link names IFD1 there. Tags 513 and 514 are the
    // thumbnail's offset and length; one is of no use without the other, so both are dropped and
    // counted, while 259 stays.
    thumb.u16(3);  // IFD1 at 26
    thumb.entryShort(259, 6);
    thumb.entry(513, 4, 1, 50000);
    thumb.entry(514, 4, 1, 300);
    thumb.u32(0);
    Tiff deadLink = exifWithTags(LittleEndian, true);  // the Exif directory at 82 links to 60000
    // The Exif directory has one entry, so its link is at 82 + 2 + 12 = 96. A link is no tag,
    // hence 0 dropped for this case.
    writeU32[LittleEndian](deadLink.b.data() + 82 + 2 + 12, 60000);
    const Bytes seed = bytes(test::readFile(test::dataPath("photos/makernote-outside.jpg")));
    struct Case {
        const char* what;
        Bytes file;
        int dropped, list, gone, kept;  // a tag dropped and one kept in `list`
    };
    const Case cases[] = {
        {"value outside", withSegments(qtJpeg(), {exifSegment(farValue.b)}), 1, TagTable::IFD0, 271, 272},
        {"thumbnail outside", withSegments(qtJpeg(), {exifSegment(thumb.b)}), 2, TagTable::IFD1, 513, 259},
        {"maker note outside", seed, 1, TagTable::Exif, 37500, 36867},
        {"link behind the Exif directory outside", withSegments(qtJpeg(), {exifSegment(deadLink.b)}), 0,
         TagTable::Exif, -1, 36867},
        {"control", withSegments(qtJpeg(), {exifSegment(exifWithTags(BigEndian, true).b)}), 0, TagTable::IFD0,
         -1, 271},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int dropped = -1;
        const Written w = writeWith(c.file, "in.jpg", std::nullopt, &dropped);
        // Dropping entries does not make the run fail; the count is the one sign of it that the
        // caller gets.
        ASSERT_TRUE(w.ok) << w.error;
        EXPECT_EQ(dropped, c.dropped);
        TagTable tags;
        ExifReader reader;
        reader.readData(w.out.data(), w.out.size(), tags);
        EXPECT_EQ(reader.lastError(), ExifReader::NoError);
        // -1 stands for the cases in which no tag has to disappear.
        if (c.gone >= 0) {
            EXPECT_LT(ExifReader::findTag(tags, c.list, c.gone), 0);
        }
        EXPECT_GE(ExifReader::findTag(tags, c.list, c.kept), 0);
        expectPosition(w.out);
        // What is left points only into itself: dropping finds nothing more.
        std::vector<uint8_t> tiff(w.out.begin() + static_cast<long>(exifSegmentAt(w.out)) + 10,
                                  w.out.begin() + static_cast<long>(exifSegmentAt(w.out) + 2 +
                                                                    segmentLength(w.out, exifSegmentAt(w.out))));
        TagTable table;
        buildGeotagTable(table, toLongitude(-71.5), toLatitude(-33.25));
        int again = -1;
        // Works on the bytes in memory, taken from the output's Exif segment without its marker,
        // length and signature. A second pass that still dropped something would mean the first
        // had left an entry pointing outside.
        EXPECT_EQ(ExifWriter::rewriteTiff(tiff, table, &again), ExifWriter::NoError);
        EXPECT_EQ(again, 0);
    }
}
