// The tag classes, the description table and its interpreters, dates and GPS
// values of a tag table (hand-worked values).
#include "photos/ExifReader.h"
#include "photos/TagDescriptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>

namespace {

// Builds a tag through the production factory, with the list's length as its count, so the number
// of values also picks the class: one SHORT gives TiffTagShort2, three give TiffTagShort. Callers
// name V themselves, because a nested list such as {{48, 1}, {7, 1}} gives the compiler nothing to
// deduce it from.
template <typename Tag, typename V>
std::unique_ptr<TiffTag> makeTag(int type, int tagNo, std::initializer_list<V> values)
{
    std::unique_ptr<TiffTag> t(createTiffTag(type, static_cast<int>(values.size()), tagNo));
    auto* typed = dynamic_cast<Tag*>(t.get());
    EXPECT_NE(typed, nullptr) << typeid(Tag).name();
    int i = 0;
    // A wrong class is only recorded as a failure above, so the null pointer has to be kept out of
    // set(); the tag then goes back without its values.
    if (typed)
        for (const V& v : values) typed->set(i++, v);
    return t;
}

// Moves the tag into a fresh table as the only entry of its list, which is why index 0 finds it.
// The list matters as much as the number: tag 0 is interpreted as a GPS tag only when it lies in
// the Gps list.
std::string textOf(std::unique_ptr<TiffTag> tag, int list = TagTable::IFD0)
{
    TagTable table;
    table.list(list).push_back(std::move(tag));
    return ExifReader::tagText(table, list, 0);
}

}  // namespace

// The counts lie on both sides of each switch of class: four bytes still give TiffTagByte4, five
// give TiffTagByte. A count of 0 gets the general class, not the one for a single value.
TEST(PhotosTiffTag, ClassByTypeAndCount)
{
    struct Case {
        int type, count;
        // A reference, since std::type_info can't be copied; the objects that typeid names live
        // until the program ends.
        const std::type_info& cls;
    };
    const Case cases[] = {
        {1, 4, typeid(TiffTagByte4)},        {1, 5, typeid(TiffTagByte)},
        {2, 4, typeid(TiffTagAscii4)},       {2, 20, typeid(TiffTagAscii)},
        {3, 2, typeid(TiffTagShort2)},       {3, 3, typeid(TiffTagShort)},
        {4, 1, typeid(TiffTagLong1)},        {4, 0, typeid(TiffTagLong)},
        {5, 1, typeid(TiffTagRational1)},    {5, 0, typeid(TiffTagRational)},
        {7, 4, typeid(TiffTagUndefined4)},   {7, 9, typeid(TiffTagUndefined)},
        {9, 1, typeid(TiffTagSLong1)},       {9, 0, typeid(TiffTagSLong)},
        {10, 1, typeid(TiffTagSRational1)},  {10, 0, typeid(TiffTagSRational)},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TiffTag> t(createTiffTag(c.type, c.count, 271));
        ASSERT_NE(t, nullptr) << c.type << "/" << c.count;
        // Dereferencing gives the dynamic type, and the comparison is exact. A dynamic_cast would
        // also accept a class derived from the expected one.
        EXPECT_EQ(typeid(*t), c.cls) << c.type << "/" << c.count;
        EXPECT_EQ(t->type, c.type);
        EXPECT_EQ(t->count, c.count);
        EXPECT_EQ(t->descriptionIndex, tagDescriptionIndex(271));
    }
    // Types without a class yield null instead of a generic tag, so whoever calls the factory with
    // a type from a file has to check the result.
    for (int type : {0, 6, 8, 11, 12, 13, 14})
        EXPECT_EQ(createTiffTag(type, 1, 1), nullptr) << type;
    // Two different answers for types without a usable size: 0 for 13 and -1 for 14. A check for
    // just one of them lets the other through.
    EXPECT_EQ(tiffTypeSize(13), 0);
    EXPECT_EQ(tiffTypeSize(14), -1);
}

TEST(PhotosTiffTag, ReadWriteBothOrdersAndAccessors)
{
    // Two SHORTs and three RATIONALs, big- and little-endian.
    const uint8_t shortsBE[] = {0x01, 0x02, 0xFF, 0xFE};
    std::unique_ptr<TiffTag> s(createTiffTag(3, 2, 530));
    s->read(BigEndian, shortsBE);
    // Big-endian 01 02 is 0x0102 = 258, and FF FE stays unsigned: 65534, not -2.
    EXPECT_EQ(s->shortAt(0), 0x0102);
    EXPECT_EQ(s->shortAt(1), 0xFFFE);
    // An index past the count reads as 0, and a rational asked of a SHORT tag has denominator 0.
    // Callers must test the denominator before they divide.
    EXPECT_EQ(s->shortAt(5), 0);
    EXPECT_EQ(s->rationalAt(0).denominator, 0u);
    EXPECT_EQ(s->text(), "258 65534");
    uint8_t back[4];
    s->write(LittleEndian, back);
    const uint8_t shortsLE[] = {0x02, 0x01, 0xFE, 0xFF};
    // Only the bytes within each SHORT change places; the two values keep their order.
    EXPECT_EQ(std::memcmp(back, shortsLE, 4), 0);

    uint8_t rat[24];
    for (int i = 0; i < 3; ++i) {
        // Each RATIONAL takes eight bytes, numerator first and denominator four bytes later, so
        // the third one starts at byte 16 and holds 12/100.
        writeU32[LittleEndian](rat + 8 * i, 10u + i);
        writeU32[LittleEndian](rat + 8 * i + 4, 100u);
    }
    std::unique_ptr<TiffTag> r(createTiffTag(5, 3, 2));
    r->read(LittleEndian, rat);
    EXPECT_EQ(r->rationalAt(2).numerator, 12u);
    // The text of rationals ends in a space, unlike that of the SHORTs above.
    EXPECT_EQ(r->text(), "10/100 11/100 12/100 ");
    std::unique_ptr<TiffTag> l(createTiffTag(4, 1, 256));
    EXPECT_EQ(l->rationalAt(0).numerator, 0u);
    EXPECT_EQ(l->rationalAt(0).denominator, 0u);
}

TEST(PhotosTagDescriptions, TableAndInterpreters)
{
    // A change to the number of table entries must be repeated here. 0xFFFF below is the index for
    // a tag number that has no entry, so it must be checked before indexing the table.
    EXPECT_EQ(tagDescriptionCount(), 135);
    EXPECT_EQ(tagDescriptionIndex(50000), 0xFFFF);

    EXPECT_EQ(textOf(makeTag<TiffTagShort2, uint16_t>(3, 274, {9})), "Reserved (9)");
    EXPECT_EQ(textOf(makeTag<TiffTagShort2, uint16_t>(3, 37384, {16})), "Reserved (16)");
    EXPECT_EQ(textOf(makeTag<TiffTagShort2, uint16_t>(3, 37384, {12})), "Daylight fluorescent (D 5700 \u2013 7100K)");
    EXPECT_EQ(textOf(makeTag<TiffTagShort2, uint16_t>(3, 37383, {255})), "other");
    // The two values are judged as a pair: 2,2 has a name, while 1,1 is printed as reserved.
    EXPECT_EQ(textOf(makeTag<TiffTagShort2, uint16_t>(3, 530, {1, 1})), "Reserved (1,1)");
    EXPECT_EQ(textOf(makeTag<TiffTagShort2, uint16_t>(3, 530, {2, 2})), "YCbCr4:2:0");
    EXPECT_EQ(textOf(makeTag<TiffTagShort2, uint16_t>(3, 37385, {25})), "Flash fired, auto mode");
    EXPECT_EQ(textOf(makeTag<TiffTagShort, uint16_t>(3, 37396, {10, 20, 30})),
              "subject in circle x=10, y=20, diameter=30");
    // The inner NUL separates two strings and becomes a space; the final NUL leaves no trace in
    // the text.
    EXPECT_EQ(textOf(makeTag<TiffTagAscii, char>(2, 33432, {'A', 'n', 'n', '\0', 'B', 'o', 'b', '\0'})), "Ann Bob");
    EXPECT_EQ(textOf(makeTag<TiffTagUndefined4, uint8_t>(7, 40960, {'0', '1', '0', '1'})), "Reserved (0101)");
    EXPECT_EQ(textOf(makeTag<TiffTagUndefined4, uint8_t>(7, 40960, {'0', '1', '0', '0'})),
              "Flashpix Format Version 1.0");
    EXPECT_EQ(textOf(makeTag<TiffTagUndefined4, uint8_t>(7, 37121, {1, 2, 3, 0})), "Y Cb Cr does not exist ");
    EXPECT_EQ(textOf(makeTag<TiffTagUndefined4, uint8_t>(7, 37121, {1, 255, 2, 3})), "Reserved (65535)Cb Cr ");
    // 0/0 gets a text of its own instead of a division. Two lines on, the numerator 0xFFFFFFFF
    // means infinity, although its denominator of 1 would allow an ordinary number.
    EXPECT_EQ(textOf(makeTag<TiffTagRational1, TiffRational>(5, 37382, {{0, 0}})), "Distance unknown");
    EXPECT_EQ(textOf(makeTag<TiffTagRational1, TiffRational>(5, 37382, {{1234, 100}})), "12.34");
    EXPECT_EQ(textOf(makeTag<TiffTagRational1, TiffRational>(5, 37382, {{0xFFFFFFFFu, 1}})), "Infinity");
    // The numerator -1 alone marks the value as unknown; -1/5 is not shown as -0.20.
    EXPECT_EQ(textOf(makeTag<TiffTagSRational1, TiffSRational>(10, 37379, {{-1, 5}})), "Unknown");
    EXPECT_EQ(textOf(makeTag<TiffTagSRational1, TiffSRational>(10, 37379, {{-250, 100}})), "-2.50");
    EXPECT_EQ(textOf(makeTag<TiffTagByte4, uint8_t>(1, 0, {2, 2, 0, 0}), TagTable::Gps), "2 2 0 0");
    // The same GPS tag as above, but stored as a SHORT: the interpreter refuses the unexpected
    // type instead of reading it as bytes.
    EXPECT_EQ(textOf(makeTag<TiffTagShort2, uint16_t>(3, 0, {2}), TagTable::Gps), "Nicht interpretierbar");

    // User comments by their character code.
    const auto comment = [](std::initializer_list<uint8_t> bytes) {
        // The first eight bytes name the character code and the text starts at the ninth.
        return textOf(makeTag<TiffTagUndefined, uint8_t>(7, 37510, bytes));
    };
    // A NUL inside the text turns into a comma, so what follows it is kept.
    EXPECT_EQ(comment({'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'h', 'i', 0, 'x'}), "hi,x");
    EXPECT_EQ(comment({'J', 'I', 'S', 0, 0, 0, 0, 0, 1}), "Nicht interpretierbar: JIS momentan nicht unterstützt");
    EXPECT_EQ(comment({0, 0, 0, 0, 0, 0, 0, 0, 1}), "Nicht interpretierbar: Undefined momentan nicht unterstützt");
    // The unknown code is printed byte by byte in hex without leading zeros, 0x0f as "f"; the text
    // byte after it is left out.
    EXPECT_EQ(comment({'a', 0x0f, 0, 0, 0, 0, 0, 0x10, 1}), "Reserved: Unknown encoder (61 f 0 0 0 0 0 10)");

    TagTable table;
    // Without a description the name falls back to the tag number and the text stays empty.
    table.list(TagTable::IFD0).emplace_back(createTiffTag(3, 1, 50000));
    EXPECT_EQ(ExifReader::tagName(table, TagTable::IFD0, 0), "Unbekannt (id=50000)");
    EXPECT_EQ(ExifReader::tagText(table, TagTable::IFD0, 0), "");
}

TEST(PhotosExifReader, DatesAndGpsValuesOfATable)
{
    TagTable table;
    const auto ascii = [&](int list, int tagNo, const std::string& text) {
        // The count includes the closing NUL, so the buffer needs the byte appended below, or
        // read() would run past its end.
        std::unique_ptr<TiffTag> t(createTiffTag(2, static_cast<int>(text.size()) + 1, tagNo));
        std::vector<uint8_t> raw(text.begin(), text.end());
        raw.push_back(0);
        t->read(LittleEndian, raw.data());
        table.list(list).push_back(std::move(t));
    };
    ascii(TagTable::Exif, 36867, "2012:07:15 14:03:59");
    // One digit short: 18 characters instead of 19. The date is refused as a whole, not taken with
    // 5 seconds.
    ascii(TagTable::Exif, 36868, "2012:07:15 14:03:5");
    int dt[6] = {};
    ASSERT_TRUE(ExifReader::getDateTime(table, TagTable::Exif, 36867, dt));
    EXPECT_EQ(std::vector<int>(dt, dt + 6), (std::vector<int>{2012, 7, 15, 14, 3, 59}));
    EXPECT_FALSE(ExifReader::getDateTime(table, TagTable::Exif, 36868, dt));
    EXPECT_FALSE(ExifReader::getDateTime(table, TagTable::Exif, 306, dt));

    table.list(TagTable::Gps)
        .push_back(makeTag<TiffTagRational, TiffRational>(5, 2, {{48, 1}, {7, 1}, {3000, 100}}));
    GpsCoordinate c;
    ASSERT_TRUE(ExifReader::getTagValue(table, TagTable::Gps, 2, c));
    // 48 + 7/60 + 30/3600 = 48.125, with the seconds stored as 3000/100.
    EXPECT_DOUBLE_EQ(c.value, 48.125);
    EXPECT_EQ(c.ref, 'N');  // no reference tag
    // The reference is appended after the value it belongs to; it is found by tag number, not by
    // position.
    ascii(TagTable::Gps, 1, "S");
    ASSERT_TRUE(ExifReader::getTagValue(table, TagTable::Gps, 2, c));
    EXPECT_EQ(c.ref, 'S');
    // A zero denominator makes its component 0; other tags are refused.
    table.list(TagTable::Gps)
        .push_back(makeTag<TiffTagSRational, TiffSRational>(10, 4, {{151, 1}, {12, 0}, {-5, 0}}));
    ASSERT_TRUE(ExifReader::getTagValue(table, TagTable::Gps, 4, c));
    EXPECT_DOUBLE_EQ(c.value, 151.0 + 0.0 / 60.0 + 0.0 / 3600.0);
    // The longitude has no reference of its own and defaults to east; the latitude's "S" doesn't
    // carry over.
    EXPECT_EQ(c.ref, 'E');
    EXPECT_FALSE(ExifReader::getTagValue(table, TagTable::Gps, 6, c));

    // 0.125 degrees are 7.5 minutes, so 7 whole minutes and 0.5 * 60 = 30 seconds remain.
    const Dms d = degreesToDms(48.125);
    EXPECT_EQ(d.degrees, 48);
    EXPECT_EQ(d.minutes, 7);
    EXPECT_NEAR(d.seconds, 30.0, 1e-9);
}

TEST(PhotosExifReader, PositionsOffTheGlobeAreRefused)
{
    // Degrees, minutes, seconds as unsigned rationals (type 5) or one signed
    // degree value (type 10); tag 2 latitude, tag 4 longitude.
    struct Case {
        const char* what;
        int tag, type;
        // Wide enough for both 0xFFFFFFFF and -10; each branch below narrows it to its own
        // rational type.
        int64_t degrees;
        uint32_t minutes, seconds;
        bool taken;
    };
    // The sum is limited, not its parts: 89 degrees and 60 minutes make exactly 90 and pass, 90
    // degrees and one second don't. Signed -10 would lie on the globe but is refused all the same.
    const Case cases[] = {
        {"latitude 90", 2, 5, 90, 0, 0, true},
        {"latitude 400", 2, 5, 400, 0, 0, false},
        {"one second past the pole", 2, 5, 90, 0, 1, false},
        {"89 degrees and 60 minutes", 2, 5, 89, 60, 0, true},
        {"longitude 180", 4, 5, 180, 0, 0, true},
        {"longitude 4.29e9", 4, 5, 0xFFFFFFFFu, 0, 0, false},
        {"longitude of 4.29e9 minutes", 4, 5, 0, 0xFFFFFFFFu, 0, false},
        {"signed -10 degrees", 2, 10, -10, 0, 0, false},
        {"signed 33 degrees", 2, 10, 33, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TagTable table;
        if (c.type == 5)
            table.list(TagTable::Gps)
                .push_back(makeTag<TiffTagRational, TiffRational>(
                    5, c.tag, {{static_cast<uint32_t>(c.degrees), 1}, {c.minutes, 1}, {c.seconds, 1}}));
        else
            table.list(TagTable::Gps)
                .push_back(makeTag<TiffTagSRational, TiffSRational>(
                    10, c.tag, {{static_cast<int32_t>(c.degrees), 1}, {0, 1}, {0, 1}}));
        GpsCoordinate out;
        EXPECT_EQ(ExifReader::getTagValue(table, TagTable::Gps, c.tag, out), c.taken);
    }
}

TEST(PhotosExifReader, AltitudeWithItsReference)
{
    TagTable table;
    double metres = 0;
    EXPECT_FALSE(ExifReader::getAltitude(table, TagTable::Gps, metres));
    table.list(TagTable::Gps).push_back(makeTag<TiffTagRational1, TiffRational>(5, 6, {{5525, 100}}));
    ASSERT_TRUE(ExifReader::getAltitude(table, TagTable::Gps, metres));
    EXPECT_DOUBLE_EQ(metres, 55.25);  // no reference: above sea level
    // Reference 1 means below sea level and flips the sign of the same 5525/100.
    table.list(TagTable::Gps).push_back(makeTag<TiffTagByte4, uint8_t>(1, 5, {1}));
    ASSERT_TRUE(ExifReader::getAltitude(table, TagTable::Gps, metres));
    EXPECT_DOUBLE_EQ(metres, -55.25);
    // Unlike in a coordinate, where such a part counts as 0, a zero denominator here leaves no
    // altitude at all.
    TagTable zero;
    zero.list(TagTable::Gps).push_back(makeTag<TiffTagRational1, TiffRational>(5, 6, {{7, 0}}));
    EXPECT_FALSE(ExifReader::getAltitude(zero, TagTable::Gps, metres));
}
