/*
 * Converts label positions to and from their fixed-size records and packs lists of records into
 * one blob. decode walks the blob with a moving offset and hands each slice to deserialize, while
 * encode calls serialize and puts the framing around each result. The integer shifts make the
 * stored order little-endian whatever the byte order of the host.
 */
#include "features/NamePosition.h"

#include <algorithm>
#include <cstring>

namespace {

float readFloat(const std::uint8_t* p) {
    const std::uint32_t bits = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                               std::uint32_t(p[3]) << 24;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Positions hold doubles but the record holds floats, so a round trip keeps only about seven
// significant digits.
void writeFloat(std::uint8_t* p, double value) {
    const float f = static_cast<float>(value);
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> SimpleNamePosition::serialize() const {
    std::vector<std::uint8_t> out(kRecordSize, 0);
    writeFloat(&out[1], anchor_.x);
    writeFloat(&out[5], anchor_.y);
    writeFloat(&out[9], direction_.x);
    writeFloat(&out[13], direction_.y);
    // Only the low eight bits are stored: codes 0 to 255 survive, 256 would come back as 0.
    out[17] = static_cast<std::uint8_t>(alignment_);
    return out;
}

bool SimpleNamePosition::deserialize(const std::uint8_t* data, int size) {
    // Every check comes before the first assignment, so a rejected record leaves the position
    // unchanged.
    if (!data || size != kRecordSize || data[0] != 0) return false;
    anchor_ = P2D(readFloat(data + 1), readFloat(data + 5));
    direction_ = V2D(readFloat(data + 9), readFloat(data + 13));
    alignment_ = data[17];
    return true;
}

namespace namepositions {

std::vector<SimpleNamePosition> decode(const std::uint8_t* data, int size, int subType, int osmId) {
    std::vector<SimpleNamePosition> out;
    if (!data || size < 5 || data[0] != 0) return out;
    const std::int32_t count = static_cast<std::int32_t>(std::uint32_t(data[1]) | std::uint32_t(data[2]) << 8 |
                                                         std::uint32_t(data[3]) << 16 |
                                                         std::uint32_t(data[4]) << 24);
    // The count is signed, so four bytes of 0xFF read as -1 and give an empty list.
    if (count <= 0) return out;
    // Every entry takes at least its two header bytes: no more entries than
    // the blob can hold are reserved.
    out.reserve(size_t(std::min<std::int64_t>(count, (size - 5) / 2)));
    int pos = 5;
    for (std::int32_t i = 0; i < count && pos + 2 <= size; ++i) {
        if (data[pos] != 1) break;
        const int length = data[pos + 1];
        pos += 2;
        // A cut-off entry ends the walk, and the entries decoded before it are still returned.
        if (pos + length > size) break;
        SimpleNamePosition p;
        p.deserialize(data + pos, length);  // a foreign record stays at zero
        p.setSubType(subType);
        p.setOsmId(osmId);
        out.push_back(p);
        pos += length;
    }
    return out;
}

std::vector<std::uint8_t> encode(const std::vector<const NamePosition*>& positions) {
    std::vector<std::uint8_t> out(5, 0);
    const std::uint32_t n = static_cast<std::uint32_t>(positions.size());
    for (int i = 0; i < 4; ++i) out[size_t(1 + i)] = static_cast<std::uint8_t>(n >> (8 * i));
    for (const NamePosition* p : positions) {
        // A null pointer still takes an entry of 18 zero bytes, which keeps the count written
        // above true.
        const std::vector<std::uint8_t> record = p ? p->serialize() : std::vector<std::uint8_t>(18, 0);
        out.push_back(1);
        out.push_back(static_cast<std::uint8_t>(record.size()));
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}

}  // namespace namepositions
