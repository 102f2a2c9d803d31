/*
 * Reads, writes and prints TIFF tag values in either byte order. tiffByteOrder finds the order
 * from the file header, and that order then selects the functions in the four read and write
 * tables. createTiffTag picks a class by type and count, read fills its values from raw bytes, and
 * write and text turn them back into bytes or into readable text. A new tag must be read before
 * its text means anything.
 */
#include "photos/TiffTag.h"

#include "photos/TagDescriptions.h"

#include <cstring>

namespace {

uint16_t read16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint16_t read16BE(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t read32LE(const uint8_t* p)
{
    // Each byte is widened to uint32_t before its shift; as an int, a byte of 0x80 or more shifted
    // by 24 would reach the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t read32BE(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
void write16LE(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void write16BE(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void write32LE(uint8_t* p, uint32_t v)
{
    // The lowest byte goes first: 0x01020304 is stored as 04 03 02 01, and write32BE stores it as
    // 01 02 03 04.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void write32BE(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
}

// One value of each held type from and to raw bytes.
template <typename T>
T readOne(ByteOrder o, const uint8_t* p)
{
    // The branch is chosen at compile time, so each type compiles just its own return. One-byte
    // types ignore the order; signed values are read as unsigned bits and then cast. A rational is
    // two 32-bit numbers, the denominator 4 bytes after the numerator.
    if constexpr (sizeof(T) == 1)
        return static_cast<T>(*p);
    else if constexpr (std::is_same_v<T, uint16_t>)
        return readU16[o](p);
    else if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t>)
        return static_cast<T>(readU32[o](p));
    else if constexpr (std::is_same_v<T, TiffRational>)
        return TiffRational{readU32[o](p), readU32[o](p + 4)};
    else
        return TiffSRational{static_cast<int32_t>(readU32[o](p)), static_cast<int32_t>(readU32[o](p + 4))};
}

template <typename T>
void writeOne(ByteOrder o, uint8_t* p, const T& v)
{
    if constexpr (sizeof(T) == 1)
        *p = static_cast<uint8_t>(v);
    else if constexpr (std::is_same_v<T, uint16_t>)
        writeU16[o](p, v);
    else if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t>)
        writeU32[o](p, static_cast<uint32_t>(v));
    else {
        // Numerator first, as readOne expects. The cast keeps the bits of a negative value, so -1
        // is written as four 0xFF bytes.
        writeU32[o](p, static_cast<uint32_t>(v.numerator));
        writeU32[o](p + 4, static_cast<uint32_t>(v.denominator));
    }
}

// Texts of the value lists.
std::string number(long long v) { return std::to_string(v); }
template <typename R>
std::string ratio(const R& r)
{
    // The fraction is neither reduced nor divided, so 10/600 stays "10/600" and a zero denominator
    // does no harm.
    return number(r.numerator) + "/" + number(r.denominator);
}

// Values separated by blanks, each followed by one ("1 2 3 ").
template <typename Tag, typename F>
std::string eachWithBlank(const Tag& t, F f)
{
    // With no values held the text is empty.
    std::string out;
    for (int i = 0; i < t.held(); ++i) out += f(t.at(i)) + " ";
    return out;
}

std::string asciiText(const char* chars, int n)
{
    // Stops at the first NUL or after n characters, so an unterminated text is not read past its
    // end. 'A', 'B', 0, 'C' gives "AB"; a negative n counts as 0.
    return std::string(chars, strnlen(chars, static_cast<size_t>(n < 0 ? 0 : n)));
}

const char* const kNotInterpretable = "Nicht interpretierbar";

}  // namespace

// ByteOrder is the index into these four tables: entry 0 is little endian and entry 1 big endian,
// and the enum values must agree.
const Read16 readU16[2] = {read16LE, read16BE};
const Read32 readU32[2] = {read32LE, read32BE};
const Write16 writeU16[2] = {write16LE, write16BE};
const Write32 writeU32[2] = {write32LE, write32BE};

bool tiffByteOrder(const uint8_t* data, size_t size, ByteOrder& order)
{
    // A TIFF header takes 8 bytes, and the check comes before any of them is read.
    if (size < 8) return false;
    if (data[0] == 'I' && data[1] == 'I')
        order = LittleEndian;
    else if (data[0] == 'M' && data[1] == 'M')
        order = BigEndian;
    else
        return false;
    // The number 42 is read in the order just found: 2A 00 after "II", 00 2A after "MM". order is
    // already set when this test fails, so use it only after true.
    return readU16[order](data + 2) == 42;
}

int tiffTypeSize(int type)
{
    // Bytes per value, indexed by type code. Three rationals (type 5) take 3 * 8 = 24 bytes. Type
    // 0 and codes outside the table give -1, type 13 gives 0.
    static const int sizes[14] = {-1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 0};
    return type >= 0 && type < 14 ? sizes[type] : -1;
}

// The description row is looked up once here; a tag number without one gets 0xFFFF.
TiffTag::TiffTag(uint16_t type_, uint16_t count_, uint16_t tag_)
    : count(count_), tag(tag_), descriptionIndex(tagDescriptionIndex(tag_)), type(type_)
{
}

namespace tifftag_detail {

template <typename T, int TypeCode, int N>
void Values<T, TypeCode, N>::read(ByteOrder order, const uint8_t* source)
{
    // The distance between values comes from the type's size in the file, not from sizeof(T).
    // source must provide held() * step bytes.
    const size_t step = static_cast<size_t>(tiffTypeSize(TypeCode));
    for (int i = 0; i < held(); ++i) values_[static_cast<size_t>(i)] = readOne<T>(order, source + i * step);
}

template <typename T, int TypeCode, int N>
void Values<T, TypeCode, N>::write(ByteOrder order, uint8_t* destination) const
{
    // destination must have room for step * count bytes, since the whole range is cleared before
    // the values are written.
    const size_t step = static_cast<size_t>(tiffTypeSize(TypeCode));
    // The inline classes hold at most N values; the rest of count is zero.
    std::memset(destination, 0, step * count);
    for (int i = 0; i < held(); ++i) writeOne<T>(order, destination + i * step, values_[static_cast<size_t>(i)]);
}

}  // namespace tifftag_detail

std::string TiffTagByte4::text() const { return kNotInterpretable; }
std::string TiffTagByte::text() const { return kNotInterpretable; }
std::string TiffTagUndefined4::text() const { return kNotInterpretable; }
std::string TiffTagUndefined::text() const { return kNotInterpretable; }
std::string TiffTagAscii4::text() const { return asciiText(values_.data(), held()); }
std::string TiffTagAscii::text() const { return asciiText(values_.data(), held()); }
std::string TiffTagShort2::text() const
{
    // No blank at the end, unlike the list classes: 2 and 1 give "2 1".
    return count > 1 ? number(at(0)) + " " + number(at(1)) : number(at(0));
}
std::string TiffTagShort::text() const { return eachWithBlank(*this, [](uint16_t v) { return number(v); }); }
std::string TiffTagLong1::text() const { return number(at(0)); }
std::string TiffTagLong::text() const { return eachWithBlank(*this, [](uint32_t v) { return number(v); }); }
std::string TiffTagSLong1::text() const { return number(at(0)); }
std::string TiffTagSLong::text() const { return eachWithBlank(*this, [](int32_t v) { return number(v); }); }
std::string TiffTagRational1::text() const { return ratio(at(0)); }
// Three values print as "52/1 30/1 0/1 ", with a blank after the last.
std::string TiffTagRational::text() const
{
    return eachWithBlank(*this, [](const TiffRational& v) { return ratio(v); });
}
std::string TiffTagSRational1::text() const { return ratio(at(0)); }
std::string TiffTagSRational::text() const
{
    return eachWithBlank(*this, [](const TiffSRational& v) { return ratio(v); });
}

// The caller owns the returned object, whose values still have to be read. Types 6, 8 and 11 to 13
// give null, though tiffTypeSize has entries for them.
TiffTag* createTiffTag(int type, int count, int tag)
{
    // Checked before the casts below, which would turn a count of 65536 into 0.
    if (count < 0 || count > 0xFFFF || tag < 0 || tag > 0xFFFF) return nullptr;
    const auto c = static_cast<uint16_t>(count);
    const auto t = static_cast<uint16_t>(tag);
    switch (type) {
    // The cast gives both branches of the conditional a common type, as pointers to two sibling
    // classes have none. Up to four bytes, two shorts or one long fit the 4-byte value field of a
    // TIFF entry; a count of 0 takes the small class here but the list class for types 4, 5, 9 and
    // 10.
    case 1: return count <= 4 ? static_cast<TiffTag*>(new TiffTagByte4(c, t)) : new TiffTagByte(c, t);
    case 2: return count <= 4 ? static_cast<TiffTag*>(new TiffTagAscii4(c, t)) : new TiffTagAscii(c, t);
    case 3: return count <= 2 ? static_cast<TiffTag*>(new TiffTagShort2(c, t)) : new TiffTagShort(c, t);
    case 4: return count == 1 ? static_cast<TiffTag*>(new TiffTagLong1(c, t)) : new TiffTagLong(c, t);
    case 5: return count == 1 ? static_cast<TiffTag*>(new TiffTagRational1(c, t)) : new TiffTagRational(c, t);
    case 7: return count <= 4 ? static_cast<TiffTag*>(new TiffTagUndefined4(c, t)) : new TiffTagUndefined(c, t);
    case 9: return count == 1 ? static_cast<TiffTag*>(new TiffTagSLong1(c, t)) : new TiffTagSLong(c, t);
    case 10:
        return count == 1 ? static_cast<TiffTag*>(new TiffTagSRational1(c, t)) : new TiffTagSRational(c, t);
    default: return nullptr;
    }
}

// The bodies of read and write are in this file, so each combination used elsewhere must be
// instantiated here, after those bodies. The last argument is the inline capacity, 0 for the list
// form. A new type needs both lines.
template class tifftag_detail::Values<uint8_t, 1, 4>;
template class tifftag_detail::Values<uint8_t, 1, 0>;
template class tifftag_detail::Values<char, 2, 4>;
template class tifftag_detail::Values<char, 2, 0>;
template class tifftag_detail::Values<uint16_t, 3, 2>;
template class tifftag_detail::Values<uint16_t, 3, 0>;
template class tifftag_detail::Values<uint32_t, 4, 1>;
template class tifftag_detail::Values<uint32_t, 4, 0>;
template class tifftag_detail::Values<TiffRational, 5, 1>;
template class tifftag_detail::Values<TiffRational, 5, 0>;
template class tifftag_detail::Values<uint8_t, 7, 4>;
template class tifftag_detail::Values<uint8_t, 7, 0>;
template class tifftag_detail::Values<int32_t, 9, 1>;
template class tifftag_detail::Values<int32_t, 9, 0>;
template class tifftag_detail::Values<TiffSRational, 10, 1>;
template class tifftag_detail::Values<TiffSRational, 10, 0>;
