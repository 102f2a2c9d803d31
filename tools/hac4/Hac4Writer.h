#pragma once
// Writes HAC4 training files ("AFRO" raw data files of the cycle computer) for
// the demo generator, the tests and the fuzz seeds, in the three layouts the
// reader knows: 1 the hexadecimal text file, 2 the binary file with a
// hexadecimal check value, 3 the binary file with a check word. Beside sound
// files it writes broken ones on request: wrong check values, records that
// wrap around the end of the ring, any BCD date, partial records and link
// words that point at the end record itself.
//
// Header only and free of Qt, so that every user includes it without linking
// more. Records are 16 bytes, stored as eight little-endian 16-bit words.
//
//   hac4::Image image(2);
//   hac4::Training t;
//   t.start = {6, 1, 8, 30};                      // 1 June, 08:30
//   t.full.assign(8, hac4::block(hac4::sample(3, 1, 1)));
//   hac4::appendTraining(image, t);
//   image.write("/tmp/train.dat");

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace hac4 {

using Record = std::array<std::uint8_t, 16>;
using Block = std::array<std::uint16_t, 6>;

// Record kinds (formats 2 and 3 compare the whole byte, format 1 its upper
// four bits, so these serve all three).
inline constexpr std::uint8_t kStart = 0xAA, kFull = 0xBB, kPartial = 0xCC, kEnd = 0xDD;

// Device codes at word 128.
inline constexpr std::uint16_t kDeviceHexA = 0xB734;    // format 1, first record at 152
inline constexpr std::uint16_t kDeviceHexB = 0xB735;    // format 1, first record at 152
inline constexpr std::uint16_t kDeviceHexOld = 0x1234;  // format 1, any other code: first record at 144
inline constexpr std::uint16_t kDeviceBinary = 0xC831;  // format 2

// One 16-bit sample: distance steps of 10 m (0..63), an altitude step
// (-32..31, stored as 6-bit two's complement) and a pulse step (-8..7, 4 bits).
inline std::uint16_t sample(int distanceSteps, int altitudeStep, int pulseStep) {
    return static_cast<std::uint16_t>((distanceSteps & 0x3F) | ((altitudeStep & 0x3F) << 6) |
                                      ((pulseStep & 0x0F) << 12));
}

// Six equal samples.
inline Block block(std::uint16_t s) { return Block{s, s, s, s, s, s}; }

// Two BCD digits.
inline std::uint8_t bcd(int v) { return static_cast<std::uint8_t>((((v / 10) % 10) << 4) | (v % 10)); }
// Four BCD digits (a year).
inline std::uint16_t bcd4(int v) {
    return static_cast<std::uint16_t>((((v / 1000) % 10) << 12) | (((v / 100) % 10) << 8) |
                                      (((v / 10) % 10) << 4) | (v % 10));
}

inline void putWord(Record& r, int byte, std::uint16_t w) {
    r[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(w & 0xFF);
    r[static_cast<std::size_t>(byte + 1)] = static_cast<std::uint8_t>(w >> 8);
}

struct Start {
    int month = 1, day = 1, hour = 0, minute = 0;
    // Bits 0-1 of byte 1 (formats 2 and 3): 0 -> 2 s, 1 -> 5 s, 2 -> 10 s, 3 -> 20 s.
    int intervalCode = 3;
    int altitude = 0;  // bytes 12-13, signed
    int pulse = 0;     // bytes 14-15 signed (formats 1, 2); format 3 reads byte 14 alone
    // Raw BCD bytes instead of the numbers above when >= 0 (impossible dates).
    int rawMonth = -1, rawDay = -1;
};

inline Record startRecord(const Start& s, std::uint16_t link) {
    Record r{};
    r[0] = kStart;
    r[1] = static_cast<std::uint8_t>(s.intervalCode & 3);
    putWord(r, 2, link);
    r[4] = bcd(s.minute);
    r[5] = bcd(s.hour);
    r[6] = s.rawDay >= 0 ? static_cast<std::uint8_t>(s.rawDay) : bcd(s.day);
    r[7] = s.rawMonth >= 0 ? static_cast<std::uint8_t>(s.rawMonth) : bcd(s.month);
    putWord(r, 12, static_cast<std::uint16_t>(s.altitude));
    putWord(r, 14, static_cast<std::uint16_t>(s.pulse));
    return r;
}

// A full or partial record: byte 1 (signed channel), byte 2, byte 3 and six samples.
inline Record dataRecord(std::uint8_t kind, const Block& samples, int byte1 = 0, int byte2 = 0,
                         int byte3 = 0) {
    Record r{};
    r[0] = kind;
    r[1] = static_cast<std::uint8_t>(byte1);
    r[2] = static_cast<std::uint8_t>(byte2);
    r[3] = static_cast<std::uint8_t>(byte3);
    for (int k = 0; k < 6; ++k) putWord(r, 4 + 2 * k, samples[static_cast<std::size_t>(k)]);
    return r;
}

inline Record endRecord(std::uint16_t link) {
    Record r{};
    r[0] = kEnd;
    putWord(r, 2, link);
    return r;
}

// The memory image of one file: its words as the reader numbers them
// (format 1: the 16384 values; format 2: the 32840 words after the 6 header
// bytes; format 3: the words from the start of the file).
class Image {
public:
    explicit Image(int layout, std::uint16_t deviceCode = 0) : layout_(layout) {
        words.assign(layout == 1 ? 16384u : layout == 2 ? 32840u : 32772u, 0);
        if (layout == 1) setDeviceCode(deviceCode ? deviceCode : kDeviceHexA);
        if (layout == 2) setDeviceCode(deviceCode ? deviceCode : kDeviceBinary);
        setYear(2008);
        cursor = firstRecord();
    }

    int layout() const { return layout_; }
    int firstRecord() const {
        if (layout_ == 1) return words[128] == kDeviceHexA || words[128] == kDeviceHexB ? 152 : 144;
        return layout_ == 2 ? 160 : 1027;
    }
    int ringEnd() const { return layout_ == 1 ? 16384 : layout_ == 2 ? 32768 : 32771; }
    void setDeviceCode(std::uint16_t code) {
        if (layout_ != 3) words[128] = code;
        cursor = firstRecord();
    }
    void setYear(int year) {
        if (layout_ == 1) words[142] = bcd4(year);
        if (layout_ == 2) words[130] = bcd4(year);
    }

    void put(int wordIndex, const Record& r) {
        for (int j = 0; j < 8; ++j)
            words[static_cast<std::size_t>(wordIndex + j)] = static_cast<std::uint16_t>(
                r[static_cast<std::size_t>(2 * j)] | (r[static_cast<std::size_t>(2 * j + 1)] << 8));
    }
    // Puts the record at the cursor and moves it on, back to the first
    // record at the end of the ring; the record's word index.
    int append(const Record& r) {
        const int at = cursor;
        put(at, r);
        cursor += 8;
        if (cursor + 8 > ringEnd()) cursor = firstRecord();
        return at;
    }
    // The index of the last record slot of the ring.
    int lastRecord() const { return firstRecord() + ((ringEnd() - firstRecord()) / 8 - 1) * 8; }

    // The check value as the reader computes it.
    std::uint16_t checkValue() const {
        std::uint32_t sum = 0;
        if (layout_ == 3) {
            for (std::size_t k = 3; k <= 32770; ++k) sum += words[k];
        } else {
            for (std::uint16_t w : words) sum += w;
        }
        return static_cast<std::uint16_t>(sum);
    }

    // The file's bytes.
    std::string bytes() const {
        const std::uint16_t check = static_cast<std::uint16_t>(checkValue() + checkOffset);
        std::string out;
        if (layout_ == 1) {
            out = "AFRO";
            out += fifthByte ? static_cast<char>(fifthByte) : 'H';
            for (std::uint16_t w : words) out += hex(w) + ' ';
            out += hex(check) + '\n';
        } else if (layout_ == 2) {
            out = "AFRO";
            out += '\x02';
            out += '\0';
            for (std::uint16_t w : words) out += le(w);
            out += hex(check);
        } else {
            for (std::uint16_t w : words) out += le(w);
            out.replace(0, 6, std::string("AFRO\x03\0", 6));
            out.replace(2 * 32771, 2, le(check));
        }
        return out;
    }

    bool write(const std::string& path) const {
        const std::string b = bytes();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
        return std::fclose(f) == 0 && ok;
    }

    std::vector<std::uint16_t> words;
    int cursor = 0;
    // Added to the check value when written (non-zero: a broken check).
    int checkOffset = 0;
    // Format 1: lower-case hexadecimal digits; the fifth byte (0: 'H').
    bool lowerCaseHex = false;
    std::uint8_t fifthByte = 0;

private:
    std::string hex(std::uint16_t w) const {
        char buf[8];
        std::snprintf(buf, sizeof buf, lowerCaseHex ? "%04x" : "%04X", static_cast<unsigned>(w));
        return std::string(buf, 4);
    }
    static std::string le(std::uint16_t w) {
        return std::string{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)};
    }

    int layout_;
};

// One training as it goes into the ring: start record, full records, an
// optional partial record and the end record.
struct Training {
    Start start;
    std::vector<Block> full;
    // Full-record bytes 1-3 (same for every record), or per record when set.
    int byte1 = 0, byte2 = 0, byte3 = 0;
    std::vector<std::array<int, 3>> fullBytes;
    bool hasPartial = false;
    Block partial{};
    // The partial record's byte 1, 2 and 3; the reader takes its length from
    // byte 3 (format 1 devices A and B, format 2), byte 2 (format 1 old
    // devices, format 3 as a signed number).
    int partialByte1 = 0, partialByte2 = 0, partialByte3 = 0;
    // No end record (the training stays open).
    bool noEnd = false;
    // The end record's link word points at the end record itself.
    bool badLink = false;
};

// Sets the partial record's length in the byte the layout reads it from.
inline void setPartialLength(Training& t, const Image& image, int seconds) {
    t.hasPartial = true;
    const bool byte2 = image.layout() == 3 || (image.layout() == 1 && image.firstRecord() == 144);
    (byte2 ? t.partialByte2 : t.partialByte3) = seconds & 0xFF;
}

// Appends the training's records at the image's cursor; the word index of
// its end record (of its last record when it has none). Sound link words:
// the start record's names its own index, the end record's the start's.
inline int appendTraining(Image& image, const Training& t) {
    const int startAt = image.cursor;
    int last = image.append(startRecord(t.start, static_cast<std::uint16_t>(startAt)));
    for (std::size_t i = 0; i < t.full.size(); ++i) {
        const std::array<int, 3> b =
            i < t.fullBytes.size() ? t.fullBytes[i] : std::array<int, 3>{t.byte1, t.byte2, t.byte3};
        last = image.append(dataRecord(kFull, t.full[i], b[0], b[1], b[2]));
    }
    if (t.hasPartial)
        last = image.append(dataRecord(kPartial, t.partial, t.partialByte1, t.partialByte2, t.partialByte3));
    if (t.noEnd) return last;
    const int endAt = image.cursor;
    return image.append(endRecord(static_cast<std::uint16_t>(t.badLink ? endAt : startAt)));
}

}  // namespace hac4
