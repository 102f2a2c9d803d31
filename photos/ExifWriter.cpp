#include "photos/ExifWriter.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <system_error>

namespace {

constexpr uint16_t kStripOffsets = 273;
constexpr uint16_t kFreeOffsets = 288;
constexpr uint16_t kTileOffsets = 324;
constexpr uint16_t kSubDirectories = 330;
constexpr uint16_t kThumbnailOffset = 513;
constexpr uint16_t kExifPointer = 34665;
constexpr uint16_t kGpsPointer = 34853;
constexpr uint16_t kInteropPointer = 40965;

constexpr size_t kGpsDirectorySize = 114;
// Directories one rewrite follows at most (a chain of directories in a
// hostile file could otherwise be as long as the file).
constexpr size_t kMaxDirectories = 1000;

bool isExifHeader(const uint8_t* payload, size_t size)
{
    if (size < 6) return false;
    static const char letters[] = "EXIF";
    for (int i = 0; i < 4; ++i)
        if ((payload[i] & 0xDF) != letters[i]) return false;
    return payload[4] == 0 && payload[5] == 0;
}

bool isSegmentMarker(int code) { return (code >= 0xE0 && code <= 0xEF) || code == 0xFE; }

// The position to store: reference letters and three rationals each.
struct GpsValues {
    char latRef = 'N';
    char lonRef = 'E';
    TiffRational lat[3];
    TiffRational lon[3];
};

double rationalDegrees(const TiffRational (&r)[3])
{
    double parts[3];
    for (int i = 0; i < 3; ++i)
        parts[i] = r[i].denominator == 0 ? 0.0 : static_cast<double>(r[i].numerator) / r[i].denominator;
    return parts[0] + parts[1] / 60.0 + parts[2] / 3600.0;
}

const TiffTag* firstTag(const TagTable& table, int list, int tag)
{
    const int i = ExifReader::findTag(table, list, tag);
    return i < 0 ? nullptr : table.tag(list, i);
}

// False when the table lacks a latitude or a longitude of three rationals.
bool gpsValues(const TagTable& table, GpsValues& out)
{
    const TiffTag* lat = firstTag(table, TagTable::Gps, 2);
    const TiffTag* lon = firstTag(table, TagTable::Gps, 4);
    if (!lat || !lon || lat->type != 5 || lon->type != 5 || lat->count < 3 || lon->count < 3) return false;
    for (int i = 0; i < 3; ++i) {
        out.lat[i] = lat->rationalAt(i);
        out.lon[i] = lon->rationalAt(i);
    }
    const auto letter = [&](int tag, char fallback) {
        const TiffTag* t = firstTag(table, TagTable::Gps, tag);
        const char* a = t ? t->ascii() : nullptr;
        return a && t->count > 0 && a[0] != 0 ? a[0] : fallback;
    };
    out.latRef = letter(1, 'N');
    out.lonRef = letter(3, 'E');
    return true;
}

// Bounds-checked access to TIFF data in one byte order.
struct Data {
    std::vector<uint8_t>& d;
    ByteOrder o;

    bool fits(uint64_t offset, uint64_t length) const { return offset <= d.size() && length <= d.size() - offset; }
    uint16_t u16(uint64_t at) const { return readU16[o](d.data() + at); }
    uint32_t u32(uint64_t at) const { return readU32[o](d.data() + at); }
    void put16(uint64_t at, uint16_t v) { writeU16[o](d.data() + at, v); }
    void put32(uint64_t at, uint32_t v) { writeU32[o](d.data() + at, v); }
};

struct Entry {
    uint64_t pos;  // of the entry within the data
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value;
};

struct Directory {
    std::vector<Entry> entries;
    uint64_t nextPos = 0;  // of the next-directory link
};

bool readDirectory(const Data& t, uint64_t offset, Directory& dir)
{
    if (!t.fits(offset, 2)) return false;
    const uint64_t n = t.u16(offset);
    if (!t.fits(offset + 2, 12 * n + 4)) return false;
    dir.entries.clear();
    dir.entries.reserve(static_cast<size_t>(n));
    for (uint64_t e = 0; e < n; ++e) {
        const uint64_t at = offset + 2 + 12 * e;
        dir.entries.push_back({at, t.u16(at), t.u16(at + 2), t.u32(at + 4), t.u32(at + 8)});
    }
    dir.nextPos = offset + 2 + 12 * n;
    return true;
}

// The 114-byte GPS directory with tags 0 to 4, appended at offset g (the
// current end of the data, even).
void appendGpsDirectory(Data& t, uint32_t g, const GpsValues& v)
{
    const uint64_t at = t.d.size();
    t.d.resize(at + kGpsDirectorySize, 0);
    const auto entry = [&](uint64_t pos, uint16_t tag, uint16_t type, uint32_t count) {
        t.put16(pos, tag);
        t.put16(pos + 2, type);
        t.put32(pos + 4, count);
    };
    t.put16(at, 5);
    entry(at + 2, 0, 1, 4);
    t.d[at + 10] = 2;
    t.d[at + 11] = 2;
    entry(at + 14, 1, 2, 2);
    t.d[at + 22] = static_cast<uint8_t>(v.latRef);
    entry(at + 26, 2, 5, 3);
    t.put32(at + 34, g + 66);
    entry(at + 38, 3, 2, 2);
    t.d[at + 46] = static_cast<uint8_t>(v.lonRef);
    entry(at + 50, 4, 5, 3);
    t.put32(at + 58, g + 90);
    // next-directory link at 62 stays 0
    for (int i = 0; i < 3; ++i) {
        t.put32(at + 66 + 8 * i, v.lat[i].numerator);
        t.put32(at + 70 + 8 * i, v.lat[i].denominator);
        t.put32(at + 90 + 8 * i, v.lon[i].numerator);
        t.put32(at + 94 + 8 * i, v.lon[i].denominator);
    }
}

// Moves every offset into the data that points at or behind p by 12 bytes,
// in the directories reachable from IFD0 (its chain, the Exif, GPS and
// interoperability directories and sub-directories), before 12 bytes are
// opened at p. Each field is moved once however often it is reached.
class OffsetMover {
public:
    OffsetMover(Data& t, uint64_t p) : t_(t), p_(p) {}

    bool run(uint32_t first)
    {
        std::vector<uint32_t> queue{first};
        std::set<uint32_t> seen;
        for (size_t next = 0; next < queue.size(); ++next) {
            const uint32_t offset = queue[next];
            if (!seen.insert(offset).second) continue;
            if (seen.size() > kMaxDirectories) return false;
            Directory dir;
            if (!readDirectory(t_, offset, dir)) return false;
            for (const Entry& e : dir.entries)
                if (!moveEntry(e, queue)) return false;
            const uint32_t following = t_.u32(dir.nextPos);
            if (following != 0) {
                queue.push_back(following);
                if (!move(dir.nextPos, 4)) return false;
            }
        }
        return true;
    }

private:
    bool moveEntry(const Entry& e, std::vector<uint32_t>& queue)
    {
        const bool pointer = e.tag == kExifPointer || e.tag == kGpsPointer || e.tag == kInteropPointer
                             || e.tag == kSubDirectories;
        const bool offsets = e.tag == kStripOffsets || e.tag == kFreeOffsets || e.tag == kTileOffsets
                             || e.tag == kThumbnailOffset;
        const int typeSize = tiffTypeSize(e.type);
        if (pointer || offsets) {
            int element = e.type == 3 ? 2 : (e.type == 4 || e.type == 13) ? 4 : 0;
            if (pointer && (element != 4 || (e.type == 13 && e.count != 1))) return false;
            if (e.type == 13 && e.count != 1) element = 0;
            if (element != 0) {
                const uint64_t bytes = uint64_t(element) * e.count;
                const uint64_t at = bytes <= 4 ? e.pos + 8 : e.value;
                if (!t_.fits(at, bytes)) return false;
                for (uint64_t i = 0; i < e.count; ++i) {
                    const uint64_t pos = at + element * i;
                    if (pointer) queue.push_back(t_.u32(pos));
                    if (!move(pos, element)) return false;
                }
            }
        }
        if (typeSize > 0 && uint64_t(typeSize) * e.count > 4) {
            if (!t_.fits(e.value, uint64_t(typeSize) * e.count)) return false;
            if (!move(e.pos + 8, 4)) return false;
        }
        return true;
    }

    // The offset stored at pos (2 or 4 bytes) moves when it points at or
    // behind p; it must point into the data.
    bool move(uint64_t pos, int size)
    {
        if (!moved_.insert(pos).second) return true;
        const uint32_t v = size == 2 ? t_.u16(pos) : t_.u32(pos);
        if (v < p_) return true;
        if (v > t_.d.size()) return false;
        const uint64_t moved = uint64_t(v) + 12;
        if (size == 2) {
            if (moved > 0xFFFF) return false;
            t_.put16(pos, static_cast<uint16_t>(moved));
        } else {
            t_.put32(pos, static_cast<uint32_t>(moved));
        }
        return true;
    }

    Data& t_;
    uint64_t p_;
    std::set<uint64_t> moved_;
};

// The position of an existing GPS directory: in place when the entries 1 to
// 4 have the shape that holds the new values, else a new directory with the
// tags 0 to 4 at the end of the data, which the GPS pointer then names.
int updateGps(Data& t, const Entry& pointer, const GpsValues& v)
{
    Directory gps;
    if (!readDirectory(t, pointer.value, gps)) return ExifWriter::DamagedTiff;
    if (gps.entries.empty()) return ExifWriter::DamagedGps;
    const Entry* found[5] = {};
    for (const Entry& e : gps.entries)
        if (e.tag >= 1 && e.tag <= 4 && !found[e.tag]) found[e.tag] = &e;
    const auto letterOk = [&](const Entry* e) { return e && e->type == 2 && e->count >= 1 && e->count <= 4; };
    const auto valueOk = [&](const Entry* e) {
        return e && e->type == 5 && e->count >= 3 && t.fits(e->value, uint64_t(8) * e->count);
    };
    if (letterOk(found[1]) && valueOk(found[2]) && letterOk(found[3]) && valueOk(found[4])) {
        const auto letter = [&](const Entry* e, char c) {
            t.d[e->pos + 8] = static_cast<uint8_t>(c);
            std::fill_n(t.d.begin() + static_cast<std::ptrdiff_t>(e->pos + 9), 3, 0);
        };
        const auto value = [&](const Entry* e, const TiffRational (&r)[3]) {
            for (int i = 0; i < 3; ++i) {
                t.put32(e->value + 8 * i, r[i].numerator);
                t.put32(e->value + 8 * i + 4, r[i].denominator);
            }
        };
        letter(found[1], v.latRef);
        value(found[2], v.lat);
        letter(found[3], v.lonRef);
        value(found[4], v.lon);
        return ExifWriter::NoError;
    }
    if (t.d.size() % 2) t.d.push_back(0);
    const uint64_t g = t.d.size();
    if (g + kGpsDirectorySize > 0xFFFFFFFFu) return ExifWriter::DamagedTiff;
    t.put16(pointer.pos + 2, 4);
    t.put32(pointer.pos + 4, 1);
    t.put32(pointer.pos + 8, static_cast<uint32_t>(g));
    appendGpsDirectory(t, static_cast<uint32_t>(g), v);
    return ExifWriter::NoError;
}

// A new GPS pointer in IFD0, before its first entry with a greater tag, and
// a new GPS directory at the end.
int insertGps(Data& t, uint32_t ifd0, const Directory& dir0, const GpsValues& v)
{
    const size_t n = dir0.entries.size();
    if (n >= 0xFFFF) return ExifWriter::DamagedTiff;
    size_t k = 0;
    while (k < n && dir0.entries[k].tag <= kGpsPointer) ++k;
    const uint64_t p = uint64_t(ifd0) + 2 + 12 * k;
    OffsetMover mover(t, p);
    if (!mover.run(ifd0)) return ExifWriter::DamagedTiff;
    uint64_t g = t.d.size() + 12;
    if (g % 2) ++g;
    if (g + kGpsDirectorySize > 0xFFFFFFFFu) return ExifWriter::DamagedTiff;

    t.put16(ifd0, static_cast<uint16_t>(n + 1));
    uint8_t entry[12];
    writeU16[t.o](entry, kGpsPointer);
    writeU16[t.o](entry + 2, 4);
    writeU32[t.o](entry + 4, 1);
    writeU32[t.o](entry + 8, static_cast<uint32_t>(g));
    t.d.insert(t.d.begin() + static_cast<std::ptrdiff_t>(p), entry, entry + 12);
    if (t.d.size() % 2) t.d.push_back(0);
    appendGpsDirectory(t, static_cast<uint32_t>(g), v);
    return ExifWriter::NoError;
}

// True when the data reads back with exactly the position written.
bool readsBack(const std::vector<uint8_t>& data, const GpsValues& v)
{
    TagTable tags;
    ExifReader reader;
    reader.readData(data.data(), data.size(), tags);
    if (reader.lastError() != ExifReader::NoError) return false;
    GpsCoordinate lat, lon;
    if (!ExifReader::getTagValue(tags, TagTable::Gps, 2, lat) || !ExifReader::getTagValue(tags, TagTable::Gps, 4, lon))
        return false;
    return lat.ref == v.latRef && lon.ref == v.lonRef && std::fabs(lat.value - rationalDegrees(v.lat)) < 1e-9
           && std::fabs(lon.value - rationalDegrees(v.lon)) < 1e-9;
}

// One directory entry of a new Exif segment with its value bytes.
struct NewEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> bytes;
};

void addTags(std::vector<NewEntry>& entries, const TagTable& table, int list)
{
    for (const auto& tag : table.list(list)) {
        const int size = tiffTypeSize(tag->type);
        if (size < 0 || tag->tag == kExifPointer || tag->tag == kGpsPointer) continue;
        NewEntry e{tag->tag, tag->type, tag->count, std::vector<uint8_t>(size_t(size) * tag->count)};
        if (!e.bytes.empty()) tag->write(LittleEndian, e.bytes.data());
        entries.push_back(std::move(e));
    }
}

uint64_t directorySize(const std::vector<NewEntry>& entries)
{
    uint64_t size = 2 + 12 * entries.size() + 4;
    for (const NewEntry& e : entries)
        if (e.bytes.size() > 4) size += e.bytes.size() + (e.bytes.size() % 2);
    return size;
}

// Appends a directory (entries in ascending tag order) at the current end of
// the data, which is even.
void appendDirectory(std::vector<uint8_t>& out, std::vector<NewEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const NewEntry& a, const NewEntry& b) { return a.tag < b.tag; });
    const size_t at = out.size();
    uint64_t valueAt = at + 2 + 12 * entries.size() + 4;
    out.resize(at + 2 + 12 * entries.size() + 4, 0);
    writeU16[LittleEndian](out.data() + at, static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const NewEntry& e = entries[i];
        uint8_t* p = out.data() + at + 2 + 12 * i;
        writeU16[LittleEndian](p, e.tag);
        writeU16[LittleEndian](p + 2, e.type);
        writeU32[LittleEndian](p + 4, e.count);
        if (e.bytes.size() <= 4) {
            std::copy(e.bytes.begin(), e.bytes.end(), p + 8);
        } else {
            writeU32[LittleEndian](p + 8, static_cast<uint32_t>(valueAt));
            valueAt += e.bytes.size() + e.bytes.size() % 2;
        }
    }
    for (const NewEntry& e : entries)
        if (e.bytes.size() > 4) {
            out.insert(out.end(), e.bytes.begin(), e.bytes.end());
            if (out.size() % 2) out.push_back(0);
        }
}

NewEntry pointerEntry(uint16_t tag, uint64_t offset)
{
    NewEntry e{tag, 4, 1, std::vector<uint8_t>(4)};
    writeU32[LittleEndian](e.bytes.data(), static_cast<uint32_t>(offset));
    return e;
}

// Little-endian TIFF data of a new Exif segment: IFD0 with the table's IFD0
// tags and the pointers, then the Exif and the GPS directory.
std::vector<uint8_t> newExifTiff(const TagTable& table)
{
    std::vector<NewEntry> ifd0, exif, gps;
    addTags(ifd0, table, TagTable::IFD0);
    addTags(exif, table, TagTable::Exif);
    addTags(gps, table, TagTable::Gps);
    const bool hasExif = !exif.empty();
    const bool hasGps = !gps.empty();
    const uint64_t ifd0Size = directorySize(ifd0) + 12 * (int(hasExif) + int(hasGps));
    const uint64_t exifAt = 8 + ifd0Size;
    const uint64_t gpsAt = exifAt + (hasExif ? directorySize(exif) : 0);
    if (hasExif) ifd0.push_back(pointerEntry(kExifPointer, exifAt));
    if (hasGps) ifd0.push_back(pointerEntry(kGpsPointer, gpsAt));
    std::vector<uint8_t> out{'I', 'I', 42, 0, 8, 0, 0, 0};
    appendDirectory(out, ifd0);
    if (hasExif) appendDirectory(out, exif);
    if (hasGps) appendDirectory(out, gps);
    return out;
}

// Output of the JPEG copy: every write is checked.
struct Output {
    std::ofstream& out;
    bool put(const void* data, size_t size)
    {
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        return static_cast<bool>(out);
    }
    bool put(std::initializer_list<uint8_t> bytes) { return put(bytes.begin(), bytes.size()); }
};

bool readBytes(std::ifstream& in, void* data, size_t size)
{
    return static_cast<bool>(in.read(static_cast<char*>(data), static_cast<std::streamsize>(size)));
}

}  // namespace

QString ExifWriter::errorText(int code)
{
    static const char* const texts[] = {
        QT_TRANSLATE_NOOP("ExifWriter", "Kein Fehler"),
        QT_TRANSLATE_NOOP("ExifWriter", "Fehler beim Öffnen zum Lesen der Datei"),
        QT_TRANSLATE_NOOP("ExifWriter", "Fehler beim Öffnen zum Schreiben der Datei"),
        QT_TRANSLATE_NOOP("ExifWriter", "Unbekanntes Dateiformat"),
        QT_TRANSLATE_NOOP("ExifWriter", "Korruptes JPEG Format"),
        QT_TRANSLATE_NOOP("ExifWriter", "Korruptes JPEG-APP1 Header (TIFF)"),
        QT_TRANSLATE_NOOP("ExifWriter", "Korruptes TIFF Header"),
        QT_TRANSLATE_NOOP("ExifWriter", "Nicht genügend Speicher"),
        QT_TRANSLATE_NOOP("ExifWriter", "Fehler beim Schreien der Datei"),
        QT_TRANSLATE_NOOP("ExifWriter", "Korruptes TIFF Format"),
        QT_TRANSLATE_NOOP("ExifWriter", "Korrupte GPS Information"),
    };
    if (code < 0 || code > DamagedGps) return QString();
    return QCoreApplication::translate("ExifWriter", texts[code]);
}

int ExifWriter::rewriteTiff(std::vector<uint8_t>& tiff, const TagTable& table)
{
    GpsValues v;
    if (!gpsValues(table, v)) return DamagedGps;
    if (tiff.size() < 8) return DamagedTiffHeader;
    ByteOrder order;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        order = LittleEndian;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        order = BigEndian;
    else
        return DamagedTiffHeader;
    Data t{tiff, order};
    if (t.u16(2) != 42) return DamagedTiffHeader;
    // Offsets are 32 bits; the data must stay addressable after growing.
    if (tiff.size() > 0xFFFFFFFFu - 1024) return DamagedTiff;

    const uint32_t ifd0 = t.u32(4);
    Directory dir0;
    if (!readDirectory(t, ifd0, dir0)) return DamagedTiff;
    const Entry* pointer = nullptr;
    for (const Entry& e : dir0.entries)
        if (e.tag == kGpsPointer) {
            pointer = &e;
            break;
        }
    const int error = pointer ? updateGps(t, *pointer, v) : insertGps(t, ifd0, dir0, v);
    if (error != NoError) return error;
    return readsBack(tiff, v) ? NoError : DamagedTiff;
}

int64_t ExifWriter::jpegImageDataStart(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    uint8_t head[2];
    if (!in || !readBytes(in, head, 2) || head[0] != 0xFF || head[1] != 0xD8) return -1;
    for (;;) {
        int c = in.get();
        if (c != 0xFF) return -1;
        while (c == 0xFF) c = in.get();
        if (c == EOF) return -1;
        if (!isSegmentMarker(c)) return static_cast<int64_t>(in.tellg()) - 2;
        uint8_t len[2];
        if (!readBytes(in, len, 2)) return -1;
        const int length = len[0] << 8 | len[1];
        if (length < 2) return -1;
        if (!in.seekg(length - 2, std::ios::cur)) return -1;
    }
}

bool ExifWriter::write(const std::string& input, const std::string& output, const TagTable& table)
{
    error_ = NoError;
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        error_ = CannotOpenInput;
        return false;
    }
    std::error_code ec;
    if (std::filesystem::exists(output, ec) && std::filesystem::equivalent(input, output, ec)) {
        error_ = CannotOpenOutput;  // writing would destroy the input
        return false;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (!out) {
        error_ = CannotOpenOutput;
        return false;
    }

    const auto fail = [&](int code) {
        error_ = code;
        out.close();
        std::error_code ignored;
        if (std::filesystem::is_regular_file(output, ignored)) std::remove(output.c_str());
        return false;
    };
    Output o{out};

    uint8_t head[2];
    if (!readBytes(in, head, 2)) return fail(UnknownFormat);
    if (head[0] == 0xFF && head[1] == 0xD8) {
        if (!o.put({0xFF, 0xD8})) return fail(WriteFailed);
        bool exifMet = false;
        std::vector<uint8_t> payload;
        for (;;) {
            int code = in.get();
            if (code != 0xFF) return fail(DamagedJpeg);
            while (code == 0xFF) code = in.get();
            if (code == EOF) return fail(DamagedJpeg);
            if (isSegmentMarker(code)) {
                uint8_t len[2];
                if (!readBytes(in, len, 2)) return fail(DamagedJpeg);
                const size_t length = size_t(len[0]) << 8 | len[1];
                if (length < 2) return fail(DamagedJpeg);
                payload.resize(length - 2);
                if (!readBytes(in, payload.data(), payload.size())) return fail(DamagedJpeg);
                const bool exif = code == 0xE1 && isExifHeader(payload.data(), payload.size());
                if (exif && !exifMet) {
                    exifMet = true;
                    std::vector<uint8_t> tiff(payload.begin() + 6, payload.end());
                    const int error = rewriteTiff(tiff, table);
                    if (error != NoError) return fail(error == DamagedGps ? DamagedGps : DamagedExif);
                    // The length field counts itself, "Exif\0\0" and the data.
                    if (tiff.size() + 6 > MaxSegmentPayload) return fail(DamagedExif);
                    const size_t newLength = tiff.size() + 8;
                    if (!o.put({0xFF, 0xE1, uint8_t(newLength >> 8), uint8_t(newLength)}) || !o.put(payload.data(), 6)
                        || !o.put(tiff.data(), tiff.size()))
                        return fail(WriteFailed);
                    continue;
                }
                if (exif) {
                    // A further Exif segment is copied, but only when readers
                    // of the result can parse it.
                    TagTable ignored;
                    ExifReader check;
                    const bool tiff = payload.size() >= 8 && payload[6] == payload[7]
                                      && (payload[6] == 'I' || payload[6] == 'M');
                    if (tiff) check.readData(payload.data() + 6, payload.size() - 6, ignored);
                    if (!tiff || check.lastError() != ExifReader::NoError) return fail(DamagedExif);
                }
                if (!o.put({0xFF, uint8_t(code), len[0], len[1]}) || !o.put(payload.data(), payload.size()))
                    return fail(WriteFailed);
                continue;
            }
            if (!exifMet) {
                GpsValues v;
                if (!gpsValues(table, v)) return fail(DamagedGps);
                const std::vector<uint8_t> tiff = newExifTiff(table);
                if (tiff.size() + 6 > MaxSegmentPayload) return fail(DamagedExif);
                if (!readsBack(tiff, v)) return fail(DamagedGps);
                const size_t length = tiff.size() + 8;
                if (!o.put({0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0})
                    || !o.put(tiff.data(), tiff.size()))
                    return fail(WriteFailed);
            }
            if (!o.put({0xFF, uint8_t(code)})) return fail(WriteFailed);
            std::vector<char> block(BlockSize);
            for (;;) {
                in.read(block.data(), static_cast<std::streamsize>(block.size()));
                const std::streamsize got = in.gcount();
                if (got > 0 && !o.put(block.data(), static_cast<size_t>(got))) return fail(WriteFailed);
                if (in.bad()) return fail(DamagedJpeg);
                if (in.eof()) break;
            }
            break;
        }
    } else if ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M')) {
        in.seekg(0, std::ios::end);
        const std::streamoff total = in.tellg();
        if (total < 0) return fail(DamagedTiff);
        if (uint64_t(total) > ExifReader::MaxTiffBytes) return fail(OutOfMemory);
        std::vector<uint8_t> data;
        try {
            data.resize(static_cast<size_t>(total));
        } catch (const std::bad_alloc&) {
            return fail(OutOfMemory);
        }
        in.seekg(0);
        if (!readBytes(in, data.data(), data.size())) return fail(DamagedTiff);
        const int error = rewriteTiff(data, table);
        if (error != NoError) return fail(error);
        if (!o.put(data.data(), data.size())) return fail(WriteFailed);
    } else {
        return fail(UnknownFormat);
    }
    out.close();
    if (out.fail()) return fail(WriteFailed);
    return true;
}
