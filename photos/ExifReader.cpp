/*
 * Turns the bytes of a JPEG or TIFF image into lists of decoded tags and answers questions from
 * them. A JPEG file is first cut down to the bytes that matter; the memory parser then finds the
 * TIFF data, and parseTiff follows its directories and appends their tags to the table. Parsing
 * only appends, so a table used again must be cleared first. The lookups leave the table unchanged
 * and take the first tag with a number.
 */
#include "photos/ExifReader.h"

#include "photos/TagDescriptions.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <utility>

const char* TagTable::listName(int list)
{
    static const char* const names[ListCount] = {"IFD0", "IFD1", "Exif", "Gps", "Unknown"};
    return list >= 0 && list < ListCount ? names[list] : "";
}

// Null for a list or index out of range. The table keeps ownership: the pointer survives further
// appends, but not clear() or the end of the table.
const TiffTag* TagTable::tag(int l, int index) const
{
    if (l < 0 || l >= ListCount || index < 0 || index >= static_cast<int>(list(l).size())) return nullptr;
    return list(l)[static_cast<size_t>(index)].get();
}

void TagTable::clear()
{
    for (auto& l : lists_) l.clear();
}

namespace {

constexpr uint16_t kExifPointer = 34665;
constexpr uint16_t kGpsPointer = 34853;

// Clearing bit 0x20 maps a lower-case letter to its capital, 'x' (0x78) to 'X' (0x58), so "Exif"
// and "EXIF" both match.
bool isExifHeader(const uint8_t* payload, size_t size)
{
    if (size < 6) return false;
    static const char letters[] = "EXIF";
    for (int i = 0; i < 4; ++i)
        if ((payload[i] & 0xDF) != letters[i]) return false;
    return payload[4] == 0 && payload[5] == 0;
}

}  // namespace

// Works through a queue of directories that starts with IFD0. Offsets count from data, so for a
// JPEG it must be the start of the TIFF header inside the segment. A directory that does not fit
// gives false for the whole data, while tags read before it stay in the table.
bool ExifReader::parseTiff(const uint8_t* data, size_t size, TagTable& table)
{
    ByteOrder order;
    if (!tiffByteOrder(data, size, order)) return false;

    struct Pending {
        uint32_t offset;
        int list;
    };
    std::vector<Pending> queue{{readU32[order](data + 4), TagTable::IFD0}};
    // Each list is read from one directory only: a second pointer to a list
    // (or a pointer cycle) is not followed.
    bool queued[TagTable::ListCount] = {true, false, false, false, false};
    // Unknown is not queued, so a directory chained behind any but IFD0 is dropped here. With four
    // lists left, each queued once, the loop ends after at most four directories.
    const auto enqueue = [&](uint32_t offset, int list) {
        if (list == TagTable::Unknown || queued[list]) return;
        queued[list] = true;
        queue.push_back({offset, list});
    };

    for (size_t next = 0; next < queue.size(); ++next) {
        // A copy, because enqueue may grow the queue and move its elements.
        const Pending dir = queue[next];
        const uint64_t at = dir.offset;
        if (at + 2 > size) return false;
        const uint64_t n = readU16[order](data + at);
        // The position of the link to the next directory, whose 4 bytes must fit too: 3 entries at
        // offset 8 give 8 + 2 + 36 = 46, so 50 bytes are needed. The 64-bit sums cannot wrap with
        // a 32-bit offset and at most 65535 entries.
        const uint64_t end = at + 2 + 12 * n;
        if (end + 4 > size) return false;
        const uint32_t following = readU32[order](data + end);
        if (following != 0) enqueue(following, dir.list == TagTable::IFD0 ? TagTable::IFD1 : TagTable::Unknown);
        for (uint64_t e = 0; e < n; ++e) {
            const uint8_t* entry = data + at + 2 + 12 * e;
            const uint16_t tagNo = readU16[order](entry);
            const uint16_t type = readU16[order](entry + 2);
            const uint32_t count = readU32[order](entry + 4);
            const uint32_t value = readU32[order](entry + 8);
            if (tagNo == kExifPointer) {
                enqueue(value, TagTable::Exif);
                continue;
            }
            if (tagNo == kGpsPointer) {
                enqueue(value, TagTable::Gps);
                continue;
            }
            const int typeSize = tiffTypeSize(type);
            // A tag keeps at most 65535 values; longer value lists (which a
            // JPEG segment cannot hold) are left out rather than cut short.
            if (typeSize <= 0 || count > 0xFFFF) continue;
            const uint64_t bytes = uint64_t(typeSize) * count;
            // Up to 4 bytes of values stand in the entry itself. They are read from the raw field,
            // not from value: the big-endian bytes 00 01 00 00 hold the SHORT 1, but as a 32-bit
            // number they give 65536.
            const uint8_t* source = entry + 8;
            if (bytes > 4) {
                // A value outside the data (a maker note behind the end of
                // the segment) costs only its own tag.
                if (uint64_t(value) + bytes > size) continue;
                source = data + value;
            }
            std::unique_ptr<TiffTag> tag(createTiffTag(type, static_cast<int>(count), tagNo));
            if (!tag) continue;
            tag->read(order, source);
            table.list(dir.list).push_back(std::move(tag));
        }
    }
    return true;
}

// Scans JPEG segments up to the first marker that starts neither an APPn nor a comment segment;
// data that ends before such a marker counts as damaged. Several Exif segments go into the same
// table, the tags of the first in front.
bool ExifReader::readData(const uint8_t* data, size_t size, TagTable& table)
{
    error_ = NoError;
    if (size < 2) {
        error_ = UnknownFormat;
        return false;
    }
    if (data[0] == 0xFF && data[1] == 0xD8) {
        size_t pos = 2;
        for (;;) {
            if (pos >= size || data[pos] != 0xFF) {
                error_ = DamagedJpeg;
                return false;
            }
            while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
            if (pos >= size) {
                error_ = DamagedJpeg;
                return false;
            }
            const uint8_t code = data[pos++];
            const bool segment = (code >= 0xE0 && code <= 0xEF) || code == 0xFE;
            if (!segment) break;  // the first table, frame or scan marker
            if (pos + 2 > size) {
                error_ = DamagedJpeg;
                return false;
            }
            // Big-endian whatever the TIFF byte order, and it counts its own two bytes: 00 10
            // means 14 bytes of payload.
            const size_t length = size_t(data[pos]) << 8 | data[pos + 1];
            if (length < 2 || pos + length > size) {
                error_ = DamagedJpeg;
                return false;
            }
            if (code == 0xE1 && isExifHeader(data + pos + 2, length - 2)) {
                // The TIFF data starts 8 bytes after the start of the length.
                if (length < 8 || !parseTiff(data + pos + 8, length - 8, table)) {
                    error_ = DamagedExif;
                    return false;
                }
            }
            pos += length;
        }
    } else if ((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M')) {
        if (!parseTiff(data, size, table)) {
            error_ = DamagedTiff;
            return false;
        }
    } else {
        error_ = UnknownFormat;
        return false;
    }
    // A picture with GPS tags but no Exif tags also gives false, with NoError, so a caller after
    // the position alone must ask lastError(), as readsBack in ExifWriter.cpp does.
    return !table.list(TagTable::Exif).empty();
}

// Leaves the verdict on a JPEG's segments to readData: a broken or truncated file ends the copy
// early, and readData then meets the gap and sets DamagedJpeg. A TIFF is loaded whole, since its
// offsets may point anywhere in the file.
bool ExifReader::read(const std::string& fileName, TagTable& table)
{
    error_ = NoError;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        error_ = CannotOpen;
        return false;
    }
    uint8_t head[2];
    if (!in.read(reinterpret_cast<char*>(head), 2)) {
        error_ = UnknownFormat;
        return false;
    }
    std::vector<uint8_t> data(head, head + 2);
    if (head[0] == 0xFF && head[1] == 0xD8) {
        // The segments before the first other marker, as readData parses
        // them; only Exif segments keep their payload, the others are
        // passed on as empty segments (their length was checked here).
        in.seekg(0, std::ios::end);
        const std::streamoff total = in.tellg();
        in.seekg(2);
        std::vector<uint8_t> payload;
        for (;;) {
            int c = in.get();
            if (c != 0xFF) {
                if (c != EOF) data.push_back(static_cast<uint8_t>(c));
                break;
            }
            while (c == 0xFF) c = in.get();
            if (c == EOF) break;
            // However many fill bytes stood here, one 0xFF goes on. The marker that ends the loop
            // is copied as well, as readData needs it to finish without an error.
            data.push_back(0xFF);
            data.push_back(static_cast<uint8_t>(c));
            if (!((c >= 0xE0 && c <= 0xEF) || c == 0xFE)) break;
            uint8_t len[2];
            if (!in.read(reinterpret_cast<char*>(len), 2)) break;
            const size_t length = size_t(len[0]) << 8 | len[1];
            const std::streamoff here = in.tellg();
            if (length < 2 || here < 0 || here + std::streamoff(length - 2) > total) {
                data.insert(data.end(), len, len + 2);  // readData reports it
                break;
            }
            payload.resize(length - 2);
            if (!in.read(reinterpret_cast<char*>(payload.data()), std::streamsize(payload.size()))) break;
            if (c == 0xE1 && isExifHeader(payload.data(), payload.size())) {
                data.insert(data.end(), len, len + 2);
                data.insert(data.end(), payload.begin(), payload.end());
            } else {
                data.push_back(0);
                data.push_back(2);
            }
        }
    } else if ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M')) {
        in.seekg(0, std::ios::end);
        const std::streamoff total = in.tellg();
        if (total < 0 || uint64_t(total) > MaxTiffBytes) {
            error_ = DamagedTiff;
            return false;
        }
        data.resize(static_cast<size_t>(total));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(data.data()), total)) {
            error_ = DamagedTiff;
            return false;
        }
    } else {
        error_ = UnknownFormat;
        return false;
    }
    return readData(data.data(), data.size(), table);
}

int ExifReader::findTag(const TagTable& table, int list, int tag)
{
    if (list < 0 || list >= TagTable::ListCount) return -1;
    const auto& l = table.list(list);
    for (size_t i = 0; i < l.size(); ++i)
        if (l[i]->tag == tag) return static_cast<int>(i);
    return -1;
}

std::string ExifReader::tagName(const TagTable& table, int list, int index)
{
    const TiffTag* t = table.tag(list, index);
    if (!t) return "";
    // 0xFFFF marks a tag without description and must be tested before the number is used as an
    // index.
    if (t->descriptionIndex == 0xFFFF) return "Unbekannt (id=" + std::to_string(t->tag) + ")";
    return tagDescriptions()[t->descriptionIndex].name;
}

std::string ExifReader::tagText(const TagTable& table, int list, int index)
{
    const TiffTag* t = table.tag(list, index);
    if (!t || t->descriptionIndex == 0xFFFF) return "";
    const TagDescription& d = tagDescriptions()[t->descriptionIndex];
    return d.interpret ? d.interpret(*t) : t->text();
}

bool ExifReader::getDateTime(const TagTable& table, int list, int tag, int out[6])
{
    const int i = findTag(table, list, tag);
    if (i < 0) return false;
    const std::string text = table.tag(list, i)->text();
    if (text.size() < 19) return false;
    // Start and length of each number in "2012:07:15 14:03:59". The separators are not checked,
    // and a character that is no digit counts as 0, so a blank-padded " 7" still gives 7.
    static const int at[6][2] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};
    for (int k = 0; k < 6; ++k) {
        int v = 0;
        for (int c = 0; c < at[k][1]; ++c) {
            const char ch = text[static_cast<size_t>(at[k][0] + c)];
            v = v * 10 + (ch >= '0' && ch <= '9' ? ch - '0' : 0);
        }
        out[k] = v;
    }
    return true;
}

bool ExifReader::getTagValue(const TagTable& table, int list, int tag, GpsCoordinate& out)
{
    if (tag != 2 && tag != 4) return false;
    const int i = findTag(table, list, tag);
    if (i < 0) return false;
    const TiffTag* t = table.tag(list, i);
    double part[3];
    for (int k = 0; k < 3; ++k) {
        if (t->type == 10) {
            const TiffSRational r = t->srationalAt(k);
            part[k] = r.denominator <= 0 ? r.denominator : static_cast<double>(r.numerator) / r.denominator;
        } else {
            const TiffRational r = t->rationalAt(k);
            part[k] = r.denominator == 0 ? 0.0 : static_cast<double>(r.numerator) / r.denominator;
        }
    }
    // Degrees, minutes and seconds become one decimal value: 48, 30, 36 gives 48 + 0.5 + 0.01 =
    // 48.51. The result is stored only after the range check, so out is unchanged on false.
    const double value = part[0] + part[1] / 60.0 + part[2] / 3600.0;
    // No position lies beyond the poles or the date line.
    if (!std::isfinite(value) || value < 0.0 || value > (tag == 2 ? 90.0 : 180.0)) return false;
    out.value = value;
    const int refIndex = findTag(table, list, tag - 1);
    const TiffTag* ref = refIndex >= 0 ? table.tag(list, refIndex) : nullptr;
    const std::string refText = ref ? ref->text() : std::string();
    out.ref = !refText.empty() ? refText[0] : (tag == 2 ? 'N' : 'E');
    return true;
}

bool ExifReader::getAltitude(const TagTable& table, int list, double& metres)
{
    const int i = findTag(table, list, 6);
    if (i < 0) return false;
    const TiffTag* t = table.tag(list, i);
    const TiffRational r = t->rationalAt(0);
    if (t->type != 5 || t->count < 1 || r.denominator == 0) return false;
    const int refIndex = findTag(table, list, 5);
    const TiffTag* ref = refIndex >= 0 ? table.tag(list, refIndex) : nullptr;
    // Only a reference byte of 1 makes the altitude negative: 4235/10 gives 423.5 without a
    // reference and -423.5 with 1.
    const bool below = ref && ref->bytes() && ref->count >= 1 && ref->bytes()[0] == 1;
    const double value = static_cast<double>(r.numerator) / r.denominator;
    metres = below ? -value : value;
    return true;
}

// 48.51 gives 48 degrees, 0.51 * 60 = 30.6 and so 30 minutes, then 0.6 * 60 = about 36 seconds.
// The seconds are not rounded, so a display that rounds 59.99 shows 60 without a carry into the
// minutes.
Dms degreesToDms(double value)
{
    Dms d;
    d.degrees = static_cast<int>(std::floor(value));
    const double m = (value - d.degrees) * 60.0;
    d.minutes = static_cast<int>(std::floor(m));
    d.seconds = (m - d.minutes) * 60.0;
    return d;
}
