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
#include <tuple>

namespace {

constexpr uint16_t kStripOffsets = 273;
constexpr uint16_t kFreeOffsets = 288;
constexpr uint16_t kTileOffsets = 324;
constexpr uint16_t kSubDirectories = 330;
constexpr uint16_t kThumbnailOffset = 513;
constexpr uint16_t kThumbnailLength = 514;
constexpr uint16_t kXResolution = 282;
constexpr uint16_t kYResolution = 283;
constexpr uint16_t kResolutionUnit = 296;
constexpr uint16_t kYCbCrPositioning = 531;
constexpr uint16_t kExifPointer = 34665;
constexpr uint16_t kGpsPointer = 34853;
constexpr uint16_t kInteropPointer = 40965;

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

const TiffTag* firstTag(const TagTable& table, int list, int tag)
{
    const int i = ExifReader::findTag(table, list, tag);
    return i < 0 ? nullptr : table.tag(list, i);
}

// False when the table lacks a latitude or a longitude of three rationals.
bool hasCoordinates(const TagTable& table)
{
    const TiffTag* lat = firstTag(table, TagTable::Gps, 2);
    const TiffTag* lon = firstTag(table, TagTable::Gps, 4);
    return lat && lon && lat->type == 5 && lon->type == 5 && lat->count >= 3 && lon->count >= 3;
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

// Bytes of an entry's values; 0 for a type without a size.
uint64_t valueBytes(const Entry& e)
{
    const int size = tiffTypeSize(e.type);
    return size > 0 ? uint64_t(size) * e.count : 0;
}

bool isPointer(uint16_t tag)
{
    return tag == kExifPointer || tag == kGpsPointer || tag == kInteropPointer || tag == kSubDirectories;
}

// Where the directory offsets of a pointer entry stand (4 bytes each); false
// for a pointer of another type. count 0 when its values lie outside.
bool pointerValues(const Data& t, const Entry& e, uint64_t& at, uint64_t& count)
{
    if (!(e.type == 4 || (e.type == 13 && e.count == 1))) return false;
    const uint64_t bytes = valueBytes(e);
    at = bytes <= 4 ? e.pos + 8 : e.value;
    count = t.fits(at, bytes) ? e.count : 0;
    return true;
}

// The offsets of the directories reachable from IFD0: its chain, the Exif,
// GPS and interoperability directories and sub-directories, each once.
// IFD0, IFD1 and the directories a pointer names must be readable (readers
// take them); a directory chained behind another one that cannot be read is
// not followed, and its link is in `deadLinks` when it points outside the
// data.
bool reachableDirectories(const Data& t, uint32_t first, std::vector<uint32_t>& out,
                          std::vector<uint64_t>* deadLinks = nullptr)
{
    struct Pending {
        uint32_t offset;
        bool required;
        uint64_t linkPos;
    };
    std::vector<Pending> queue{{first, true, 0}};
    std::set<uint32_t> seen;
    for (size_t next = 0; next < queue.size(); ++next) {
        const Pending p = queue[next];
        if (!seen.insert(p.offset).second) continue;
        if (seen.size() > kMaxDirectories) return false;
        Directory dir;
        if (!readDirectory(t, p.offset, dir)) {
            if (p.required) return false;
            if (deadLinks && !t.fits(p.offset, 0)) deadLinks->push_back(p.linkPos);
            continue;
        }
        out.push_back(p.offset);
        for (const Entry& e : dir.entries) {
            if (!isPointer(e.tag)) continue;
            uint64_t at = 0, count = 0;
            if (!pointerValues(t, e, at, count)) return false;
            for (uint64_t i = 0; i < count; ++i) queue.push_back({t.u32(at + 4 * i), true, 0});
        }
        const uint32_t following = t.u32(dir.nextPos);
        if (following != 0) queue.push_back({following, next == 0, dir.nextPos});
    }
    return true;
}

// Removes entry i of the directory at `offset`: the entries behind it and
// the next-directory link move up, the 12 bytes freed at the end become
// zero. Nothing else in the data moves.
void removeEntry(Data& t, uint64_t offset, size_t i)
{
    const uint64_t n = t.u16(offset);
    const auto at = [&](uint64_t k) { return t.d.begin() + static_cast<std::ptrdiff_t>(offset + 2 + 12 * k); };
    std::copy(at(i + 1), at(n) + 4, at(i));
    std::fill(at(n - 1) + 4, at(n) + 4, 0);
    t.put16(offset, static_cast<uint16_t>(n - 1));
}

// Drops the entries whose data lies outside the TIFF data (a maker note
// behind the end of its segment, a thumbnail cut off), so that what is
// written points only into itself. Returns the number dropped.
int dropOutside(Data& t, const std::vector<uint32_t>& directories)
{
    int dropped = 0;
    for (const uint32_t offset : directories) {
        Directory dir;
        if (!readDirectory(t, offset, dir)) continue;
        const auto find = [&](uint16_t tag) {
            for (size_t i = 0; i < dir.entries.size(); ++i)
                if (dir.entries[i].tag == tag) return static_cast<int>(i);
            return -1;
        };
        std::vector<bool> drop(dir.entries.size(), false);
        for (size_t i = 0; i < dir.entries.size(); ++i) {
            const uint64_t bytes = valueBytes(dir.entries[i]);
            drop[i] = bytes > 4 && !t.fits(dir.entries[i].value, bytes);
        }
        // The thumbnail of an Exif segment: its offset and length (LONG).
        const auto single = [&](int i) {
            return i >= 0 && dir.entries[size_t(i)].type == 4 && dir.entries[size_t(i)].count == 1;
        };
        const int thumb = find(kThumbnailOffset), length = find(kThumbnailLength);
        if (single(thumb)) {
            const uint64_t size = single(length) ? dir.entries[size_t(length)].value : 0;
            if (!t.fits(dir.entries[size_t(thumb)].value, size)) {
                drop[size_t(thumb)] = true;
                if (length >= 0) drop[size_t(length)] = true;
            }
        }
        for (size_t i = dir.entries.size(); i-- > 0;)
            if (drop[i]) {
                removeEntry(t, offset, i);
                ++dropped;
            }
    }
    return dropped;
}

// The same for all directories of TIFF data; false when they cannot be
// followed.
bool dropOutside(std::vector<uint8_t>& tiff, int& dropped)
{
    ByteOrder order;
    if (!tiffByteOrder(tiff.data(), tiff.size(), order)) return false;
    Data t{tiff, order};
    std::vector<uint32_t> directories;
    std::vector<uint64_t> deadLinks;
    if (!reachableDirectories(t, t.u32(4), directories, &deadLinks)) return false;
    for (const uint64_t link : deadLinks) t.put32(link, 0);
    dropped = dropOutside(t, directories);
    return true;
}

// Moves every offset into the data that points at or behind p by 12 bytes,
// in the given directories, before 12 bytes are opened at p. Each field is
// moved once however often it is reached.
class OffsetMover {
public:
    OffsetMover(Data& t, uint64_t p) : t_(t), p_(p) {}

    bool run(const std::vector<uint32_t>& directories)
    {
        for (const uint32_t offset : directories) {
            Directory dir;
            if (!readDirectory(t_, offset, dir)) return false;
            for (const Entry& e : dir.entries)
                if (!moveEntry(e)) return false;
            if (t_.u32(dir.nextPos) != 0 && !move(dir.nextPos, 4)) return false;
        }
        return true;
    }

private:
    bool moveEntry(const Entry& e)
    {
        if (isPointer(e.tag)) {
            uint64_t at = 0, count = 0;
            if (!pointerValues(t_, e, at, count)) return false;
            for (uint64_t i = 0; i < count; ++i)
                if (!move(at + 4 * i, 4)) return false;
        } else if (e.tag == kStripOffsets || e.tag == kFreeOffsets || e.tag == kTileOffsets
                   || e.tag == kThumbnailOffset) {
            const int element = e.type == 3 ? 2 : (e.type == 4 || (e.type == 13 && e.count == 1)) ? 4 : 0;
            if (element != 0) {
                const uint64_t bytes = uint64_t(element) * e.count;
                const uint64_t at = bytes <= 4 ? e.pos + 8 : e.value;
                if (!t_.fits(at, bytes)) return false;
                for (uint64_t i = 0; i < e.count; ++i)
                    if (!move(at + element * i, element)) return false;
            }
        }
        const uint64_t bytes = valueBytes(e);
        if (bytes > 4) {
            if (!t_.fits(e.value, bytes)) return false;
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

// One directory entry to be written with its value bytes (in the byte order
// of the data), or an entry copied as it stands: its 4-byte value field,
// which names values that stay where they are.
struct NewEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> bytes;
    bool verbatim = false;

    bool outOfLine() const { return !verbatim && bytes.size() > 4; }
};

void addTags(std::vector<NewEntry>& entries, const TagTable& table, int list, ByteOrder order)
{
    for (const auto& tag : table.list(list)) {
        const int size = tiffTypeSize(tag->type);
        if (size < 0 || tag->tag == kExifPointer || tag->tag == kGpsPointer) continue;
        NewEntry e{tag->tag, tag->type, tag->count, std::vector<uint8_t>(size_t(size) * tag->count)};
        if (!e.bytes.empty()) tag->write(order, e.bytes.data());
        entries.push_back(std::move(e));
    }
}

uint64_t directorySize(const std::vector<NewEntry>& entries)
{
    uint64_t size = 2 + 12 * entries.size() + 4;
    for (const NewEntry& e : entries)
        if (e.outOfLine()) size += e.bytes.size() + (e.bytes.size() % 2);
    return size;
}

// Appends a directory (entries in ascending tag order) at the current end of
// the data, which is even; its values follow it, each at an even offset.
void appendDirectory(std::vector<uint8_t>& out, ByteOrder order, std::vector<NewEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const NewEntry& a, const NewEntry& b) { return a.tag < b.tag; });
    const size_t at = out.size();
    uint64_t valueAt = at + 2 + 12 * entries.size() + 4;
    out.resize(at + 2 + 12 * entries.size() + 4, 0);
    writeU16[order](out.data() + at, static_cast<uint16_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const NewEntry& e = entries[i];
        uint8_t* p = out.data() + at + 2 + 12 * i;
        writeU16[order](p, e.tag);
        writeU16[order](p + 2, e.type);
        writeU32[order](p + 4, e.count);
        if (e.outOfLine()) {
            writeU32[order](p + 8, static_cast<uint32_t>(valueAt));
            valueAt += e.bytes.size() + e.bytes.size() % 2;
        } else {
            std::copy(e.bytes.begin(), e.bytes.end(), p + 8);
        }
    }
    for (const NewEntry& e : entries)
        if (e.outOfLine()) {
            out.insert(out.end(), e.bytes.begin(), e.bytes.end());
            if (out.size() % 2) out.push_back(0);
        }
}

// The GPS entries of a position: the table's, and of the old directory
// every entry that does not describe the position (satellites, speed,
// direction ...), copied as it stands.
std::vector<NewEntry> gpsEntries(const Data& t, const Directory* old, const TagTable& table)
{
    std::vector<NewEntry> entries;
    if (old)
        for (const Entry& e : old->entries)
            if (!ExifWriter::isPositionTag(e.tag))
                entries.push_back({e.tag, e.type, e.count,
                                   std::vector<uint8_t>(t.d.begin() + static_cast<std::ptrdiff_t>(e.pos + 8),
                                                        t.d.begin() + static_cast<std::ptrdiff_t>(e.pos + 12)),
                                   true});
    addTags(entries, table, TagTable::Gps, t.o);
    return entries;
}

// True when the directory holds exactly these entries (tag, type and count,
// in any order), so that the new values fit in the place of the old.
bool sameShape(const Directory& old, const std::vector<NewEntry>& entries)
{
    using Key = std::tuple<uint16_t, uint16_t, uint32_t>;
    std::vector<Key> a, b;
    for (const Entry& e : old.entries) a.emplace_back(e.tag, e.type, e.count);
    for (const NewEntry& e : entries) b.emplace_back(e.tag, e.type, e.count);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

// The position in an existing GPS directory: in place when the directory
// holds exactly the entries of the new position beside the ones kept; else
// a new directory with them at the end of the data, which the GPS pointer
// then names (the old one is left unused).
int updateGps(Data& t, const Entry& pointer, const TagTable& table)
{
    Directory gps;
    if (!readDirectory(t, pointer.value, gps)) return ExifWriter::DamagedTiff;
    if (gps.entries.empty()) return ExifWriter::DamagedGps;
    const std::vector<NewEntry> entries = gpsEntries(t, &gps, table);
    if (sameShape(gps, entries)) {
        for (const NewEntry& n : entries) {
            if (n.verbatim) continue;
            const auto old = std::find_if(gps.entries.begin(), gps.entries.end(),
                                          [&](const Entry& e) { return e.tag == n.tag; });
            if (n.bytes.size() <= 4) {
                std::fill_n(t.d.begin() + static_cast<std::ptrdiff_t>(old->pos + 8), 4, 0);
                std::copy(n.bytes.begin(), n.bytes.end(), t.d.begin() + static_cast<std::ptrdiff_t>(old->pos + 8));
            } else {
                if (!t.fits(old->value, n.bytes.size())) return ExifWriter::DamagedTiff;
                std::copy(n.bytes.begin(), n.bytes.end(), t.d.begin() + static_cast<std::ptrdiff_t>(old->value));
            }
        }
        return ExifWriter::NoError;
    }
    if (t.d.size() % 2) t.d.push_back(0);
    const uint64_t g = t.d.size();
    if (g + directorySize(entries) > 0xFFFFFFFFu) return ExifWriter::DamagedTiff;
    t.put16(pointer.pos + 2, 4);
    t.put32(pointer.pos + 4, 1);
    t.put32(pointer.pos + 8, static_cast<uint32_t>(g));
    appendDirectory(t.d, t.o, entries);
    return ExifWriter::NoError;
}

// A new GPS pointer in IFD0, before its first entry with a greater tag, and
// a new GPS directory at the end.
int insertGps(Data& t, uint32_t ifd0, const Directory& dir0, const std::vector<uint32_t>& directories,
              const TagTable& table)
{
    const size_t n = dir0.entries.size();
    if (n >= 0xFFFF) return ExifWriter::DamagedTiff;
    size_t k = 0;
    while (k < n && dir0.entries[k].tag <= kGpsPointer) ++k;
    const uint64_t p = uint64_t(ifd0) + 2 + 12 * k;
    OffsetMover mover(t, p);
    if (!mover.run(directories)) return ExifWriter::DamagedTiff;
    const std::vector<NewEntry> entries = gpsEntries(t, nullptr, table);
    uint64_t g = t.d.size() + 12;
    if (g % 2) ++g;
    if (g + directorySize(entries) > 0xFFFFFFFFu) return ExifWriter::DamagedTiff;

    t.put16(ifd0, static_cast<uint16_t>(n + 1));
    uint8_t entry[12];
    writeU16[t.o](entry, kGpsPointer);
    writeU16[t.o](entry + 2, 4);
    writeU32[t.o](entry + 4, 1);
    writeU32[t.o](entry + 8, static_cast<uint32_t>(g));
    t.d.insert(t.d.begin() + static_cast<std::ptrdiff_t>(p), entry, entry + 12);
    if (t.d.size() % 2) t.d.push_back(0);
    appendDirectory(t.d, t.o, entries);
    return ExifWriter::NoError;
}

// True when the data reads back with exactly the position of the table.
bool readsBack(const std::vector<uint8_t>& data, const TagTable& table)
{
    TagTable tags;
    ExifReader reader;
    reader.readData(data.data(), data.size(), tags);
    return reader.lastError() == ExifReader::NoError && ExifWriter::holdsPosition(tags, table);
}

NewEntry valueEntry(uint16_t tag, uint16_t type, std::initializer_list<uint32_t> values)
{
    NewEntry e{tag, type, static_cast<uint32_t>(type == 5 ? values.size() / 2 : values.size()), {}};
    for (const uint32_t v : values) {
        const size_t at = e.bytes.size();
        e.bytes.resize(at + (type == 3 ? 2 : 4));
        if (type == 3)
            writeU16[LittleEndian](e.bytes.data() + at, static_cast<uint16_t>(v));
        else
            writeU32[LittleEndian](e.bytes.data() + at, v);
    }
    return e;
}

// Little-endian TIFF data of a new Exif segment: IFD0 with the table's IFD0
// tags, the tags every IFD0 must have (72 dpi, centred chroma samples, where
// the table has none) and the pointers, then the Exif and the GPS directory.
std::vector<uint8_t> newExifTiff(const TagTable& table)
{
    std::vector<NewEntry> ifd0, exif, gps;
    addTags(ifd0, table, TagTable::IFD0, LittleEndian);
    std::vector<NewEntry> required{valueEntry(kXResolution, 5, {72, 1}), valueEntry(kYResolution, 5, {72, 1}),
                                   valueEntry(kResolutionUnit, 3, {2}), valueEntry(kYCbCrPositioning, 3, {1})};
    for (NewEntry& required : required)
        if (ExifReader::findTag(table, TagTable::IFD0, required.tag) < 0) ifd0.push_back(std::move(required));
    addTags(exif, table, TagTable::Exif, LittleEndian);
    addTags(gps, table, TagTable::Gps, LittleEndian);
    const bool hasExif = !exif.empty();
    const bool hasGps = !gps.empty();
    const uint64_t ifd0Size = directorySize(ifd0) + 12 * (int(hasExif) + int(hasGps));
    const uint64_t exifAt = 8 + ifd0Size;
    const uint64_t gpsAt = exifAt + (hasExif ? directorySize(exif) : 0);
    if (hasExif) ifd0.push_back(valueEntry(kExifPointer, 4, {static_cast<uint32_t>(exifAt)}));
    if (hasGps) ifd0.push_back(valueEntry(kGpsPointer, 4, {static_cast<uint32_t>(gpsAt)}));
    std::vector<uint8_t> out{'I', 'I', 42, 0, 8, 0, 0, 0};
    appendDirectory(out, LittleEndian, ifd0);
    if (hasExif) appendDirectory(out, LittleEndian, exif);
    if (hasGps) appendDirectory(out, LittleEndian, gps);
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

bool ExifWriter::isPositionTag(int tag)
{
    // version, latitude, longitude, altitude with their references, the
    // time and the date of the fix
    return (tag >= 0 && tag <= 7) || tag == 29;
}

bool ExifWriter::holdsPosition(const TagTable& tags, const TagTable& table)
{
    for (const auto& want : table.list(TagTable::Gps)) {
        const TiffTag* got = firstTag(tags, TagTable::Gps, want->tag);
        const int size = tiffTypeSize(want->type);
        if (!got || got->type != want->type || got->count != want->count || size < 0) return false;
        std::vector<uint8_t> a(size_t(size) * want->count), b(a.size());
        if (!a.empty()) {
            want->write(LittleEndian, a.data());
            got->write(LittleEndian, b.data());
        }
        if (a != b) return false;
    }
    for (const auto& tag : tags.list(TagTable::Gps))
        if (isPositionTag(tag->tag) && ExifReader::findTag(table, TagTable::Gps, tag->tag) < 0) return false;
    return true;
}

int ExifWriter::rewriteTiff(std::vector<uint8_t>& tiff, const TagTable& table, int* dropped)
{
    if (dropped) *dropped = 0;
    if (!hasCoordinates(table)) return DamagedGps;
    ByteOrder order;
    if (!tiffByteOrder(tiff.data(), tiff.size(), order)) return DamagedTiffHeader;
    Data t{tiff, order};
    // Offsets are 32 bits; the data must stay addressable after growing.
    if (tiff.size() > 0xFFFFFFFFu - 1024) return DamagedTiff;

    const uint32_t ifd0 = t.u32(4);
    std::vector<uint32_t> directories;
    std::vector<uint64_t> deadLinks;
    if (!reachableDirectories(t, ifd0, directories, &deadLinks)) return DamagedTiff;
    for (const uint64_t link : deadLinks) t.put32(link, 0);
    const int outside = dropOutside(t, directories);
    if (dropped) *dropped = outside;
    Directory dir0;
    if (!readDirectory(t, ifd0, dir0)) return DamagedTiff;
    const Entry* pointer = nullptr;
    for (const Entry& e : dir0.entries)
        if (e.tag == kGpsPointer) {
            pointer = &e;
            break;
        }
    const int error = pointer ? updateGps(t, *pointer, table) : insertGps(t, ifd0, dir0, directories, table);
    if (error != NoError) return error;
    return readsBack(tiff, table) ? NoError : DamagedTiff;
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
    dropped_ = 0;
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
                    const int error = rewriteTiff(tiff, table, &dropped_);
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
                    // of the result can parse it, and without the entries that
                    // point outside it.
                    TagTable ignored;
                    ExifReader check;
                    std::vector<uint8_t> tiff(payload.begin() + 6, payload.end());
                    check.readData(tiff.data(), tiff.size(), ignored);
                    int dropped = 0;
                    if (tiff.size() < 8 || tiff[0] != tiff[1] || check.lastError() != ExifReader::NoError
                        || !dropOutside(tiff, dropped))
                        return fail(DamagedExif);
                    // Directories that share their bytes (one reached inside
                    // another's entries) change each other when entries go:
                    // what is written must still read.
                    TagTable again;
                    check.readData(tiff.data(), tiff.size(), again);
                    if (check.lastError() != ExifReader::NoError) return fail(DamagedExif);
                    std::copy(tiff.begin(), tiff.end(), payload.begin() + 6);
                    dropped_ += dropped;
                }
                if (!o.put({0xFF, uint8_t(code), len[0], len[1]}) || !o.put(payload.data(), payload.size()))
                    return fail(WriteFailed);
                continue;
            }
            if (!exifMet) {
                if (!hasCoordinates(table)) return fail(DamagedGps);
                const std::vector<uint8_t> tiff = newExifTiff(table);
                if (tiff.size() + 6 > MaxSegmentPayload) return fail(DamagedExif);
                if (!readsBack(tiff, table)) return fail(DamagedGps);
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
        const int error = rewriteTiff(data, table, &dropped_);
        if (error != NoError) return fail(error);
        if (!o.put(data.data(), data.size())) return fail(WriteFailed);
    } else {
        return fail(UnknownFormat);
    }
    out.close();
    if (out.fail()) return fail(WriteFailed);
    return true;
}
