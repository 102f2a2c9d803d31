#pragma once
// The directory entries ("tags") of TIFF data, as they occur in TIFF files and
// in the Exif segment of JPEG files. One object per tag holds the tag's values,
// reads them from and writes them to raw bytes in either byte order, and turns
// them into a generic display text. createTiffTag picks the class for a type
// and a count: values that fit into an entry's 4-byte value field (or, for the
// single-value classes, one value) are kept inline, others in an array.
//
//   std::unique_ptr<TiffTag> t(createTiffTag(5, 3, 2));   // GPS latitude
//   t->read(LittleEndian, bytes);                          // 3 x 8 bytes
//   TiffRational d = t->rationalAt(0);

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum ByteOrder { LittleEndian = 0, BigEndian = 1 };

// Bytes per value of a TIFF type code; 13 counts 0 bytes; -1 for 0 and 14 up.
int tiffTypeSize(int type);

// Reading and writing 16- and 32-bit values, indexed by the byte order.
using Read16 = uint16_t (*)(const uint8_t*);
using Read32 = uint32_t (*)(const uint8_t*);
using Write16 = void (*)(uint8_t*, uint16_t);
using Write32 = void (*)(uint8_t*, uint32_t);
extern const Read16 readU16[2];
extern const Read32 readU32[2];
extern const Write16 writeU16[2];
extern const Write32 writeU32[2];

// The byte order of TIFF data from its header ("II" or "MM", then 42);
// false when the header is damaged or shorter than 8 bytes.
bool tiffByteOrder(const uint8_t* data, size_t size, ByteOrder& order);

struct TiffRational {
    uint32_t numerator = 0, denominator = 0;
};
struct TiffSRational {
    int32_t numerator = 0, denominator = 0;
};

class TiffTag {
public:
    TiffTag(uint16_t type, uint16_t count, uint16_t tag);
    virtual ~TiffTag() = default;

    uint16_t count;             // values; for ASCII the bytes including the NUL
    uint16_t tag;               // the tag number
    uint16_t descriptionIndex;  // row of the description table, 0xFFFF for none
    uint16_t type;              // the TIFF type code

    // Takes count values from `source`, which holds count x the type's size
    // bytes (the caller checks that they are there).
    virtual void read(ByteOrder order, const uint8_t* source) = 0;
    // Writes the count values to `destination` (count x the type's size bytes).
    virtual void write(ByteOrder order, uint8_t* destination) const = 0;
    virtual std::string text() const = 0;

    virtual const uint8_t* bytes() const { return nullptr; }
    virtual const char* ascii() const { return nullptr; }
    virtual uint8_t undefinedAt(int) const { return 0; }
    virtual uint16_t shortAt(int) const { return 0; }
    virtual uint32_t longAt(int) const { return 0; }
    virtual int32_t slongAt(int) const { return 0; }
    virtual TiffRational rationalAt(int) const { return {}; }
    virtual TiffSRational srationalAt(int) const { return {}; }
};

// A new tag of the class for the type and count, with count, tag, type and
// description index set and zero values; null for a type without a class
// (0, 6 SBYTE, 8 SSHORT, 11 and above).
TiffTag* createTiffTag(int type, int count, int tag);

// ------------------------------------------------------------ the classes

namespace tifftag_detail {

// Values of one TIFF type, kept inline (N slots) or in an array (N = 0).
template <typename T, int TypeCode, int N>
class Values : public TiffTag {
public:
    Values(uint16_t count, uint16_t tag) : TiffTag(TypeCode, count, tag) {
        if constexpr (N == 0) values_.resize(count);
    }
    void read(ByteOrder order, const uint8_t* source) override;
    void write(ByteOrder order, uint8_t* destination) const override;
    int held() const {
        if constexpr (N == 0)
            return static_cast<int>(values_.size());
        else
            return count < N ? count : N;
    }
    T at(int i) const { return i >= 0 && i < held() ? values_[static_cast<size_t>(i)] : T{}; }
    // For tests and callers that build tags: sets value i (within count).
    void set(int i, T v) {
        if (i >= 0 && i < held()) values_[static_cast<size_t>(i)] = v;
    }

protected:
    std::conditional_t<N == 0, std::vector<T>, std::array<T, N == 0 ? 1 : N>> values_{};
};

}  // namespace tifftag_detail

#define GLIDORA_TIFF_TAG_CLASS(Name, T, Code, N)                   \
    class Name final : public tifftag_detail::Values<T, Code, N> { \
    public:                                                        \
        Name(uint16_t count, uint16_t tag) : Values(count, tag) {} \
        std::string text() const override;                         \
        GLIDORA_TIFF_TAG_ACCESSOR_##Code                           \
    };

#define GLIDORA_TIFF_TAG_ACCESSOR_1 \
    const uint8_t* bytes() const override { return values_.data(); }
#define GLIDORA_TIFF_TAG_ACCESSOR_2 \
    const char* ascii() const override { return values_.data(); }
#define GLIDORA_TIFF_TAG_ACCESSOR_3 \
    uint16_t shortAt(int i) const override { return at(i); }
#define GLIDORA_TIFF_TAG_ACCESSOR_4 \
    uint32_t longAt(int i) const override { return at(i); }
#define GLIDORA_TIFF_TAG_ACCESSOR_5 \
    TiffRational rationalAt(int i) const override { return at(i); }
#define GLIDORA_TIFF_TAG_ACCESSOR_7 \
    uint8_t undefinedAt(int i) const override { return at(i); }
#define GLIDORA_TIFF_TAG_ACCESSOR_9 \
    int32_t slongAt(int i) const override { return at(i); }
#define GLIDORA_TIFF_TAG_ACCESSOR_10 \
    TiffSRational srationalAt(int i) const override { return at(i); }

GLIDORA_TIFF_TAG_CLASS(TiffTagByte4, uint8_t, 1, 4)
GLIDORA_TIFF_TAG_CLASS(TiffTagByte, uint8_t, 1, 0)
GLIDORA_TIFF_TAG_CLASS(TiffTagAscii4, char, 2, 4)
GLIDORA_TIFF_TAG_CLASS(TiffTagAscii, char, 2, 0)
GLIDORA_TIFF_TAG_CLASS(TiffTagShort2, uint16_t, 3, 2)
GLIDORA_TIFF_TAG_CLASS(TiffTagShort, uint16_t, 3, 0)
GLIDORA_TIFF_TAG_CLASS(TiffTagLong1, uint32_t, 4, 1)
GLIDORA_TIFF_TAG_CLASS(TiffTagLong, uint32_t, 4, 0)
GLIDORA_TIFF_TAG_CLASS(TiffTagRational1, TiffRational, 5, 1)
GLIDORA_TIFF_TAG_CLASS(TiffTagRational, TiffRational, 5, 0)
GLIDORA_TIFF_TAG_CLASS(TiffTagUndefined4, uint8_t, 7, 4)
GLIDORA_TIFF_TAG_CLASS(TiffTagUndefined, uint8_t, 7, 0)
GLIDORA_TIFF_TAG_CLASS(TiffTagSLong1, int32_t, 9, 1)
GLIDORA_TIFF_TAG_CLASS(TiffTagSLong, int32_t, 9, 0)
GLIDORA_TIFF_TAG_CLASS(TiffTagSRational1, TiffSRational, 10, 1)
GLIDORA_TIFF_TAG_CLASS(TiffTagSRational, TiffSRational, 10, 0)

#undef GLIDORA_TIFF_TAG_CLASS
