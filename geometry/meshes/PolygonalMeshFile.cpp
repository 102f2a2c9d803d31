// The topology sections of the mesh file: element list, border-element list
// and the neighbour information of both, in text and binary form.
//
// Neighbour numbers in the file: 0 .. m-1 a regular element, -1 .. -k a border
// element, -(k+1) no neighbour. Edge numbers: e, or -(e+1) for an edge with
// flag 1.
//
// Everything read is checked before use: counts against the bytes the file
// still holds, vertex indices against the mesh, neighbour numbers against the
// lists and edge numbers against the neighbour's vertex count. Lines are read
// into a bounded buffer; a longer line is an error, never a second line.

#include "geometry/meshes/PolygonalMesh.h"

#include "geometry/core/KexError.h"
#include "geometry/core/KexUtils.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Origin labels for KexError. The text and binary readers share the helpers above, but the text
// reader's end-of-file messages carry the readAscii label even when a section reader hits the end,
// while other section errors name the section.
const char* const readWhere = "PolygonalMesh::read()";
const char* const readAsciiWhere = "PolygonalMesh::readAscii()";
const char* const readBinaryWhere = "PolygonalMesh::readBinary()";

constexpr int maxLineLength = 100000;   // characters of a raw section line
constexpr int maxLineValues = 50000;    // integers taken from one line
constexpr int blockValues = 1000;       // binary values moved at a time
// Counts from a stream of unknown size are taken up to this bound only.
constexpr long long unknownSizeLimit = 1LL << 24;

// Bytes between the stream position and the end of a regular file; -1 when
// the stream has no known size.
long long bytesLeft(FILE* f)
{
    // fstat needs the descriptor behind the stream. Pipes and terminals have no meaningful size,
    // so anything but a regular file gives -1 and callers fall back to a fixed bound.
    const int fd = fileno(f);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    // ftell gives the logical position of the stream. The offset of the descriptor would already
    // be ahead of it by whatever stdio has buffered.
    const long pos = std::ftell(f);
    if (pos < 0)
        return -1;
    // A position beyond the end of the file counts as 0 bytes left, so a negative result keeps its
    // one meaning of unknown size.
    return std::max<long long>(static_cast<long long>(st.st_size) - pos, 0);
}

// A count read from the file is acceptable when it is not negative and the
// rest of the file can hold that many items of at least `bytesPerItem` bytes.
bool countFits(FILE* f, long long count, long long bytesPerItem)
{
    if (count < 0)
        return false;
    const long long left = bytesLeft(f);
    if (left < 0)
        return count <= unknownSizeLimit;
    // Dividing the bytes left avoids the overflow that count * bytesPerItem could cause. With 101
    // bytes left and 2 bytes per item, counts up to 50 pass. bytesPerItem must not be 0; the
    // callers here pass 2 and 4.
    return count <= left / bytesPerItem;
}

C_Str upperFirstWord(const C_Str& line)
{
    // Works on a copy of the first word, so the line keeps its keyword and countBehindKeyword can
    // still skip it afterwards.
    C_Str word = line.getWord();
    word.toUpper();
    return word;
}

// The integer behind the keyword of a section line; false when there is none.
bool countBehindKeyword(C_Str line, int& count)
{
    // The line is a by-value parameter, so cutting off the keyword leaves the caller's line whole
    // for later keyword tests.
    line.extractWord();
    Kexbool ok = 0;
    const long value = line.extractLong(ok);
    // long may be wider than int, so the range is tested before the value is narrowed. On failure
    // count keeps the value the caller gave it.
    if (!ok || value < INT32_MIN || value > INT32_MAX)
        return false;
    count = static_cast<int>(value);
    return true;
}

// ---------------------------------------------------------------- text lines

enum class LineResult { Values, NoValues, End, TooLong, TooMany, Bad };

// The section readers' raw line reader: skips blank lines and lines whose
// first non-blank character is '#', and takes the integers at the start of
// the line into `values` (at most maxLineValues).
class SectionLines {
public:
    // The two extra characters hold the newline and the terminating zero, so a line of exactly
    // maxLineLength characters still fits.
    explicit SectionLines(FILE* f) : file(f), buffer(static_cast<size_t>(maxLineLength) + 2) {}

    LineResult next(std::vector<int>& values)
    {
        values.clear();
        for (;;) {
            if (!std::fgets(buffer.data(), static_cast<int>(buffer.size()), file))
                return LineResult::End;
            const size_t len = std::strlen(buffer.data());
            // Without a newline in the buffer the line was cut, unless the file simply ends there;
            // a last line without a newline is accepted. Reading on after a cut would take the
            // rest of the line for a new element.
            if (len > 0 && buffer[len - 1] != '\n' && !std::feof(file))
                return LineResult::TooLong;
            const char* p = buffer.data();
            const char* end = p + len;
            while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
                ++p;
            if (p == end || *p == '#')
                continue;
            return parse(p, end, values);
        }
    }

private:
    // Collects integers until the first text that is not one. " 4 -7 +12 abc" gives 4, -7, 12, and
    // "5x 6" gives just 5. The text that stops the scan is not reported, so trailing words act as
    // a remark.
    static LineResult parse(const char* p, const char* end, std::vector<int>& values)
    {
        for (;;) {
            while (p < end && (*p == ' ' || *p == '\t'))
                ++p;
            const char* q = p;
            if (q < end && (*q == '-' || *q == '+'))
                ++q;
            // Requires a digit behind the optional sign, so "+-5" or a lone "-" ends the integers
            // here. from_chars below can then fail for range reasons alone.
            if (q == end || *q < '0' || *q > '9')
                break;  // the first text that is not an integer
            // Tested before the value is stored: exactly maxLineValues integers pass, and one more
            // makes the line an error.
            if (values.size() >= static_cast<size_t>(maxLineValues))
                return LineResult::TooMany;
            int v = 0;
            // from_chars accepts a leading minus but no plus, so a plus is stepped over.
            const char* from = *p == '+' ? p + 1 : p;
            const auto r = std::from_chars(from, end, v);
            if (r.ec != std::errc())
                return LineResult::Bad;  // out of range
            values.push_back(v);
            p = r.ptr;
            if (p < end && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
                break;  // glued text ends the integers
        }
        return values.empty() ? LineResult::NoValues : LineResult::Values;
    }

    FILE* file;
    std::vector<char> buffer;
};

// ---------------------------------------------------------------- writing

// Buffered output that remembers whether any write failed.
class Out {
public:
    explicit Out(FILE* f) : file(f) { text.reserve(1 << 16); }
    // A flush from the destructor cannot report failure, so the writers call flush() themselves
    // and use its result.
    ~Out() { flush(); }

    // The size test sits here and not in putInt, so numbers must be followed by a put() sooner or
    // later, as both line writers do. Otherwise the text would grow without being written.
    void put(const char* s)
    {
        text += s;
        maybeFlush();
    }
    void putInt(int v)
    {
        char b[16];
        // to_chars adds no terminating zero, so the text is appended by its end pointer. The
        // longest int has 11 characters and fits the 16.
        const auto r = std::to_chars(b, b + sizeof b, v);
        text.append(b, r.ptr);
    }
    void maybeFlush()
    {
        // Flushing 256 characters before the reserved 65536 keeps short pieces from making the
        // string grow.
        if (text.size() > (1u << 16) - 256)
            flush();
    }
    bool flush()
    {
        if (!text.empty()) {
            // A short write sets ok to false for good; later successful writes do not restore it.
            // The text is dropped either way.
            if (std::fwrite(text.data(), 1, text.size(), file) != text.size())
                ok = false;
            text.clear();
        }
        return ok;
    }

    FILE* file;
    std::string text;
    bool ok = true;
};

// Binary int32 output in blocks.
class BinOut {
public:
    explicit BinOut(FILE* f) : file(f) { block.reserve(blockValues); }
    void put(std::int32_t v)
    {
        block.push_back(v);
        if (block.size() == static_cast<size_t>(blockValues))
            flush();
    }
    bool flush()
    {
        if (!block.empty()) {
            if (std::fwrite(block.data(), sizeof(std::int32_t), block.size(), file) != block.size())
                ok = false;
            block.clear();
        }
        return ok;
    }
    FILE* file;
    std::vector<std::int32_t> block;
    bool ok = true;
};

// Binary int32 input in blocks, byte-reversed when the file asks for it. It
// never reads past the `total` values of its section.
class BinIn {
public:
    // total counts the integers still belonging to the topology block. Because get() caps its
    // reads at this number, the stream stands right behind the block at the end, where the next
    // section of the file begins.
    BinIn(FILE* f, bool s, long long total) : file(f), swap(s), remaining(total), block(blockValues) {}
    bool get(std::int32_t& v)
    {
        // Refills when the block is used up; pos and have both start at 0, so the first call reads
        // too. A short read still hands out what arrived, and get() fails on the next refill that
        // brings nothing.
        if (pos == have) {
            const size_t want = static_cast<size_t>(std::min<long long>(remaining, blockValues));
            have = want ? std::fread(block.data(), sizeof(std::int32_t), want, file) : 0;
            pos = 0;
            remaining -= static_cast<long long>(have);
            if (have == 0)
                return false;
        }
        v = block[pos++];
        if (swap)
            swapBytes(&v, 4);
        return true;
    }

private:
    FILE* file;
    bool swap;
    long long remaining;
    std::vector<std::int32_t> block;
    size_t pos = 0;
    size_t have = 0;
};

// Stored neighbour and edge numbers of one reference.
void encodeRef(const EdgeRef& r, int k, int& n, int& e)
{
    const MeshEl* nb = r.elem;
    // Relies on numberForWriting having just numbered both lists with the same k. With k = 3,
    // border elements are -1 to -3, and a missing or deleted neighbour becomes -4, which the
    // reader finds outside its border list.
    n = nb && !nb->deleted ? nb->number : -(k + 1);
    // The shift by one lets edge 0 carry the flag: edge 0 with flag 1 is stored as -1, edge 2 with
    // flag 1 as -3, and edge 2 with flag 0 as 2.
    e = r.flag == 1 ? -(r.edge + 1) : r.edge;
}

// The edge number and flag of a stored edge value; false when it overflows.
bool decodeEdge(int stored, int& edge, int& flag)
{
    if (stored < 0) {
        // Widened before negating, since -INT32_MIN does not fit an int. The smallest stored value
        // gives edge 2147483647, so a decoded edge is not negative and callers need to test the
        // upper bound alone.
        edge = static_cast<int>(-static_cast<long long>(stored) - 1);
        flag = 1;
    } else {
        edge = stored;
        flag = 0;
    }
    return true;
}

}  // namespace

// ================================================================ writers

void PolygonalMesh::numberForWriting(int& m, int& k)
{
    m = 0;
    k = 0;
    for (int i = 0; i < elements.count; ++i) {
        MeshEl* e = static_cast<MeshEl*>(elements.items[i]);
        if (isLive(e))
            e->number = m++;
    }
    for (int i = 0; i < borderElements.count; ++i) {
        MeshEl* e = static_cast<MeshEl*>(borderElements.items[i]);
        if (isLive(e))
            e->number = -(++k);
    }
}

// Writes the four sections in the order readAscii expects, with m and k repeated in the neighbour
// headers because the reader compares them. Returns 1 on success and 0 on a null file or a failed
// write.
int PolygonalMesh::writeAscii(FILE* file)
{
    if (!file)
        return 0;
    int m = 0, k = 0;
    numberForWriting(m, k);
    Out out(file);
    auto vertexLines = [&](const PointerArray& list, bool extra) {
        for (int i = 0; i < list.count && out.ok; ++i) {
            const MeshEl* e = static_cast<const MeshEl*>(list.items[i]);
            if (!isLive(e))
                continue;
            out.put("   ");
            for (int j = 0; j < e->vertexCount(); ++j) {
                out.put(" ");
                out.putInt(e->getVertex(j));
                out.put(" ");
            }
            out.put("\n");
            // writeExtra writes straight to the file, past the buffer. The buffered line has to go
            // out first, or the extra data would land in front of its own element.
            if (extra && (!out.flush() || !e->writeExtra(file)))
                out.ok = false;
        }
    };
    auto neighbourLines = [&](const PointerArray& list, bool extra) {
        for (int i = 0; i < list.count && out.ok; ++i) {
            const MeshEl* e = static_cast<const MeshEl*>(list.items[i]);
            if (!isLive(e))
                continue;
            out.put("    ");
            for (int j = 0; j < e->vertexCount(); ++j) {
                int n = 0, s = 0;
                encodeRef(e->getNeighbour(j), k, n, s);
                out.putInt(n);
                out.put(" ");
                out.putInt(s);
                out.put("  ");
            }
            out.put("\n");
            if (extra && (!out.flush() || !e->writeExtra(file)))
                out.ok = false;
        }
    };
    // Element classes that write extra data need it right behind their line.
    bool anyExtra = false;
    // One element of another class is enough to switch extra data on for the whole element list.
    // For plain meshes this avoids a flush after each line.
    for (int i = 0; i < elements.count && !anyExtra; ++i) {
        const MeshEl* e = static_cast<const MeshEl*>(elements.items[i]);
        anyExtra = isLive(e) && e->typeInfo() != MeshEl3::classTypeInfo() &&
                   e->typeInfo() != MeshEl4::classTypeInfo() && e->typeInfo() != MeshElN::classTypeInfo();
    }

    out.put("\n\n  MESHELEMENTS ");
    out.putInt(m);
    out.put("\n");
    vertexLines(elements, anyExtra);
    out.put("  ENDMESHELEMENTS\n");
    out.put("\n  BORDERELEMENTS ");
    out.putInt(k);
    out.put("\n");
    vertexLines(borderElements, false);
    out.put("  ENDBORDER\n");
    out.put("\n  NEIGHBOURINFOS ");
    out.putInt(m);
    out.put("\n");
    neighbourLines(elements, anyExtra);
    out.put("  ENDNEIGHBOURINFOS\n");
    out.put("\n  BORDERNEIGHBOURINFOS ");
    out.putInt(k);
    out.put("\n");
    neighbourLines(borderElements, false);
    out.put("  ENDBORDER\n");
    // ferror also catches stream errors that did not pass through the buffer's own ok flag.
    return out.flush() && !std::ferror(file) ? 1 : 0;
}

// Writes, as int32 in the machine's byte order: magic, m, k, u, sumE, sumB; element vertex counts
// if u is 0; element indices; border counts; border indices; neighbour and edge pairs of both
// lists; magic again. readBinary depends on this exact order.
int PolygonalMesh::writeBinary(FILE* file)
{
    if (!file)
        return 0;
    int m = 0, k = 0;
    numberForWriting(m, k);
    long long sumE = 0, sumB = 0;
    int shared = -1;
    for (int i = 0; i < elements.count; ++i) {
        const MeshEl* e = static_cast<const MeshEl*>(elements.items[i]);
        if (!isLive(e))
            continue;
        const int c = e->vertexCount();
        sumE += c;
        // Finds a vertex count common to the live elements. Counts 3, 3 keep 3, while 3, 4 drop to
        // 0, and a later 3 does not bring it back. A mesh without live elements stays at -1, which
        // becomes u = 0 below.
        shared = shared == -1 ? c : shared == c ? c : 0;
    }
    for (int i = 0; i < borderElements.count; ++i) {
        const MeshEl* e = static_cast<const MeshEl*>(borderElements.items[i]);
        if (isLive(e))
            sumB += e->vertexCount();
    }
    // The sums go into int32 header fields, so a larger total is refused before anything is
    // written.
    if (sumE > INT32_MAX || sumB > INT32_MAX) {
        KexError(4, "PolygonalMesh::writeBinary()", "Mesh too large for the binary form");
        return 0;
    }
    const int u = shared > 0 ? shared : 0;
    BinOut out(file);
    const std::int32_t head[6] = {binaryMagic, m, k, u, static_cast<std::int32_t>(sumE),
                                  static_cast<std::int32_t>(sumB)};
    for (std::int32_t v : head)
        out.put(v);
    auto forLive = [&](const PointerArray& list, auto&& fn) {
        for (int i = 0; i < list.count; ++i) {
            const MeshEl* e = static_cast<const MeshEl*>(list.items[i]);
            if (isLive(e))
                fn(e);
        }
    };
    if (u == 0)
        forLive(elements, [&](const MeshEl* e) { out.put(e->vertexCount()); });
    forLive(elements, [&](const MeshEl* e) {
        for (int j = 0; j < e->vertexCount(); ++j)
            out.put(e->getVertex(j));
    });
    forLive(borderElements, [&](const MeshEl* e) { out.put(e->vertexCount()); });
    forLive(borderElements, [&](const MeshEl* e) {
        for (int j = 0; j < e->vertexCount(); ++j)
            out.put(e->getVertex(j));
    });
    // k is captured by the encoder, so numberForWriting must have run before this point.
    auto pairs = [&](const MeshEl* e) {
        for (int j = 0; j < e->vertexCount(); ++j) {
            int n = 0, s = 0;
            encodeRef(e->getNeighbour(j), k, n, s);
            out.put(n);
            out.put(s);
        }
    };
    forLive(elements, pairs);
    forLive(borderElements, pairs);
    out.put(binaryMagic);
    return out.flush() && !std::ferror(file) ? 1 : 0;
}

// ================================================================ text reader

int PolygonalMesh::readElementSection(FILE* file, int count, bool border)
{
    const char* where = border ? "PolygonalMesh::readBorderElList()" : "PolygonalMesh::readMeshElList()";
    PointerArray& list = border ? borderElements : elements;
    for (int i = list.count - 1; i >= 0; --i)  // normally empty: the reader cleared the mesh
        deleteMeshEl(static_cast<MeshEl*>(list.items[i]));
    list.count = 0;
    // Setting the last entry first obtains room for all count entries in one step; the loops below
    // then write to items directly. Entries stay null until their line is read.
    if (count > 0 && !list.setAt(count - 1, nullptr)) {
        KexError(7, where, "Out of memory");
        return MESH_READ_NO_MEMORY;
    }
    for (int i = 0; i < count; ++i)
        list.items[i] = nullptr;
    list.count = std::max(count, 0);

    SectionLines lines(file);
    std::vector<int> values;
    for (int i = 0;; ++i) {
        const LineResult r = lines.next(values);
        if (r == LineResult::End) {
            KexError(4, readAsciiWhere, "Read error: end of file");
            return MESH_READ_EOF;
        }
        if (r == LineResult::TooMany) {
            KexError(4, where, "More than %d vertices in mesh element", maxLineValues);
            return MESH_READ_STRUCTURE;
        }
        if (r == LineResult::TooLong || r == LineResult::Bad) {
            KexError(4, where, "Illegal line in mesh element list");
            return MESH_READ_STRUCTURE;
        }
        // Text ends the section whatever the word is. Fewer lines than announced are accepted:
        // with 5 announced and 3 read, entries 3 and 4 remain null.
        if (r == LineResult::NoValues)
            return MESH_READ_OK;  // the closing line
        if (i >= count) {
            KexError(4, where, "More mesh elements than announced (%d)", count);
            return MESH_READ_STRUCTURE;
        }
        const int n = static_cast<int>(values.size());
        // Indices are tested before the element is created, so a rejected line leaves no element
        // behind that would have to be freed.
        for (int v : values)
            if (!acceptsVertexIndex(v)) {
                KexError(4, where, "Illegal vertex index %d in mesh element %d", v, i);
                return MESH_READ_STRUCTURE;
            }
        MeshEl* e = nullptr;
        if (border) {
            // Border elements are created as MeshElN even with 3 or 4 vertices, which is why the
            // condition for the setVertex loop below tests border first.
            e = newMeshElN(n);
        } else if (n == 3) {
            e = newMeshEl3(values[0], values[1], values[2]);
        } else if (n == 4) {
            e = newMeshEl4(values[0], values[1], values[2], values[3]);
        } else {
            e = newMeshElN(n);
        }
        if (!e) {
            KexError(7, where, "Out of memory");
            return MESH_READ_NO_MEMORY;
        }
        if (border || (n != 3 && n != 4))
            for (int j = 0; j < n; ++j)
                e->setVertex(j, values[static_cast<size_t>(j)]);
        e->number = i;
        if (border)
            e->isBorder = 1;
        list.items[i] = e;
    }
}

int PolygonalMesh::readNeighbourSection(FILE* file, int count, bool border)
{
    const char* where =
        border ? "PolygonalMesh::readBorderNeighbourInfos()" : "PolygonalMesh::readNeighbourInfos()";
    PointerArray& list = border ? borderElements : elements;
    SectionLines lines(file);
    std::vector<int> values;
    for (int i = 0;; ++i) {
        const LineResult r = lines.next(values);
        if (r == LineResult::End) {
            KexError(4, readAsciiWhere, "Read error: end of file");
            return MESH_READ_EOF;
        }
        if (r == LineResult::TooMany || r == LineResult::TooLong || r == LineResult::Bad) {
            KexError(4, where, "Illegal line of neighbour infos");
            return MESH_READ_STRUCTURE;
        }
        if (r == LineResult::NoValues)
            return MESH_READ_OK;
        if (i >= count) {
            KexError(4, where, "More neighbour infos than announced (%d)", count);
            return MESH_READ_STRUCTURE;
        }
        // Line i belongs to entry i, so a line for a null entry is consumed and counted without
        // effect.
        MeshEl* e = i < list.count ? static_cast<MeshEl*>(list.items[i]) : nullptr;
        if (!e)
            continue;  // the element's line was missing
        // Values beyond the element's edges and an odd last value are ignored. Five integers for a
        // triangle give two pairs, and its third edge gets no reference.
        const int pairs = std::min(e->vertexCount(), static_cast<int>(values.size() / 2));
        for (int j = 0; j < pairs; ++j) {
            const int n = values[static_cast<size_t>(2 * j)];
            MeshEl* nb = nullptr;
            // For regular elements -1 means border entry 0, -2 entry 1 and so on. A border element
            // may refer to regular elements alone, so negative numbers leave its edge without a
            // neighbour.
            if (n < 0 && !border) {
                const long long b = -static_cast<long long>(n) - 1;
                if (b < borderElements.count)
                    nb = static_cast<MeshEl*>(borderElements.items[b]);
            } else if (n >= 0 && n < elements.count) {
                nb = static_cast<MeshEl*>(elements.items[n]);
            }
            if (!nb)
                continue;
            int edge = 0, flag = 0;
            decodeEdge(values[static_cast<size_t>(2 * j + 1)], edge, flag);
            // The edge index is later used on the neighbour, not on this element, so the
            // neighbour's vertex count is the limit.
            if (edge >= nb->vertexCount()) {
                KexError(4, where, "Illegal neighbour edge %d of element %d", edge, i);
                return MESH_READ_STRUCTURE;
            }
            e->setNeighbour(j, EdgeRef(edge, nb, flag));
        }
    }
}

int PolygonalMesh::readMeshElList(FILE* file, int m)
{
    return readElementSection(file, m, false);
}

int PolygonalMesh::readBorderElList(FILE* file, int k)
{
    return readElementSection(file, k, true);
}

int PolygonalMesh::readNeighbourInfos(FILE* file, int m)
{
    return readNeighbourSection(file, m, false);
}

int PolygonalMesh::readBorderNeighbourInfos(FILE* file, int k)
{
    return readNeighbourSection(file, k, true);
}

// Clears the mesh, then reads the element section, which is mandatory, and the other three, whose
// absence is reported but tolerated. Element lists come before neighbour lists because references
// are resolved to pointers at once. Failures after the first header go through failed(), which
// drops the partly read mesh.
int PolygonalMesh::readAscii(FILE* file)
{
    clear();
    int result = MESH_READ_OK;
    auto failed = [&](int code) {
        clear();
        return code;
    };
    C_Str line;
    if (!readDataLine(file, line)) {
        KexError(4, readAsciiWhere, "Read error: end of file");
        return MESH_READ_EOF;
    }
    int m = 0;
    if (upperFirstWord(line) != "MESHELEMENTS") {
        KexError(4, readWhere, "Mesh elements not found!");
        return MESH_READ_STRUCTURE;
    }
    // every element line needs at least two characters
    if (!countBehindKeyword(line, m) || !countFits(file, m, 2)) {
        KexError(4, readWhere, "Illegal number of mesh elements");
        return MESH_READ_STRUCTURE;
    }
    if ((result = readMeshElList(file, m)) != MESH_READ_OK)
        return failed(result);

    // Remembers where the next header line starts. That line is read before it is known whether it
    // belongs to the topology, and the final fseek goes back to it if it does not.
    long position = std::ftell(file);
    if (!readDataLine(file, line)) {
        KexError(4, readAsciiWhere, "Read error: end of file");
        return failed(MESH_READ_EOF);
    }
    int k = 0;
    if (upperFirstWord(line) == "BORDERELEMENTS") {
        if (!countBehindKeyword(line, k) || !countFits(file, k, 2)) {
            KexError(4, readWhere, "Illegal number of border elements");
            return failed(MESH_READ_STRUCTURE);
        }
        if ((result = readBorderElList(file, k)) != MESH_READ_OK)
            return failed(result);
        position = std::ftell(file);
        if (!readDataLine(file, line)) {
            KexError(4, readAsciiWhere, "Read error: end of file");
            return failed(MESH_READ_EOF);
        }
    } else {
        // Reading goes on with k = 0, and the same line is tested as the next keyword. Border
        // references of the elements then find no entry and stay empty.
        KexError(4, readWhere, "Border elements not found!");
    }

    if (upperFirstWord(line) == "NEIGHBOURINFOS") {
        int count = -1;
        // The section must announce as many lines as the element section did, since lines are
        // matched to elements by position.
        if (!countBehindKeyword(line, count) || count != m) {
            KexError(4, readWhere, "Illegal number of neighbour infos");
            return failed(MESH_READ_STRUCTURE);
        }
        if ((result = readNeighbourInfos(file, m)) != MESH_READ_OK)
            return failed(result);
        position = std::ftell(file);
        if (!readDataLine(file, line)) {
            KexError(4, readAsciiWhere, "Read error: end of file");
            return failed(MESH_READ_EOF);
        }
    } else {
        KexError(4, readWhere, "NeighbourInfos of elements not found!");
    }

    if (upperFirstWord(line) == "BORDERNEIGHBOURINFOS") {
        int count = -1;
        if (!countBehindKeyword(line, count) || count != k) {
            KexError(4, readWhere, "Illegal number of neighbour infos");
            return failed(MESH_READ_STRUCTURE);
        }
        if ((result = readBorderNeighbourInfos(file, k)) != MESH_READ_OK)
            return failed(result);
        // No line was read ahead here, so the stream already stands behind the closing line.
        return MESH_READ_OK;
    }
    KexError(4, readWhere, "NeighbourInfos of border elements not found!");
    // the frame reads the line again
    if (position < 0 || std::fseek(file, position, SEEK_SET) != 0) {
        KexError(4, readWhere, "Cannot reposition the mesh file");
        return failed(MESH_READ_STRUCTURE);
    }
    return MESH_READ_OK;
}

// ================================================================ binary reader

int PolygonalMesh::readBinary(FILE* file)
{
    std::int32_t magic = 0;
    if (!file || std::fread(&magic, 4, 1, file) != 1) {
        KexError(4, readBinaryWhere, "Read error: end of file");
        return MESH_READ_EOF;
    }
    bool swap = false;
    // The writer uses its own byte order. If the magic matches only after reversing its bytes, the
    // rest of the block is reversed as well.
    if (magic != binaryMagic) {
        swapBytes(&magic, 4);
        if (magic != binaryMagic) {
            KexError(4, readBinaryWhere, "Read error: bad magic number");
            return MESH_READ_BAD_MAGIC;
        }
        swap = true;
    }
    std::int32_t head[5];
    if (std::fread(head, 4, 5, file) != 5) {
        KexError(4, readBinaryWhere, "Read error: end of file");
        return MESH_READ_EOF;
    }
    if (swap)
        swapBytesArray(head, 4, 5);
    // Widened to 64 bits so that m * u and the sum below cannot overflow for any int32 header.
    const long long m = head[0], k = head[1], u = head[2], E = head[3], B = head[4];
    // The announced sizes must be consistent and backed by the file.
    const long long values = (u == 0 ? m : 0) + E + k + B + 2 * E + 2 * B + 1;
    if (m < 0 || k < 0 || u < 0 || E < 0 || B < 0 || (u > 0 && E != m * u) || (m == 0 && E != 0) ||
        (k == 0 && B != 0) || !countFits(file, values, 4)) {
        KexError(4, readBinaryWhere, "Read error: illegal counts");
        return MESH_READ_STRUCTURE;
    }

    // Cleared only once the header has passed, so a bad magic or bad counts leave the previous
    // topology in place, unlike in readAscii.
    clear();
    auto failed = [&](int code) {
        clear();
        return code;
    };
    auto endOfFile = [&]() {
        KexError(4, readBinaryWhere, "Read error: end of file");
        return failed(MESH_READ_EOF);
    };
    const bool sized = bytesLeft(file) >= 0;
    // The announced count is used in full when the file size backs it. For a stream of unknown
    // size the step is limited to 65536, and it is at least 1 even for an empty list.
    elements.growStep = static_cast<int>(std::max(1LL, sized ? m : std::min(m, 1LL << 16)));
    borderElements.growStep = static_cast<int>(std::max(1LL, sized ? k : std::min(k, 1LL << 16)));

    BinIn in(file, swap, values);
    std::int32_t v = 0;
    std::vector<std::int32_t> counts;
    // Fills the shared counts vector, replacing what the previous list left there. readElements
    // must therefore follow directly for the same list.
    auto readCounts = [&](long long n, long long sum, const char* what) -> int {
        counts.clear();
        long long total = 0;
        for (long long i = 0; i < n; ++i) {
            if (!in.get(v))
                return MESH_READ_EOF;
            if (v < 0) {
                KexError(4, readBinaryWhere, "Read error: illegal vertex count in %s", what);
                return MESH_READ_STRUCTURE;
            }
            total += v;
            counts.push_back(v);
        }
        // The sum must match the header, because the number of indices read afterwards would
        // otherwise differ from the total and shift the sections behind them.
        if (total != sum) {
            KexError(4, readBinaryWhere, "Read error: vertex counts of %s do not add up", what);
            return MESH_READ_STRUCTURE;
        }
        return MESH_READ_OK;
    };
    auto readElements = [&](long long n, bool border) -> int {
        PointerArray& list = border ? borderElements : elements;
        for (long long i = 0; i < n; ++i) {
            const int c = border || u == 0 ? counts[static_cast<size_t>(i)] : static_cast<int>(u);
            // The zeros are placeholders; the loop below sets the real indices after testing them.
            MeshEl* e = !border && c == 3   ? newMeshEl3(0, 0, 0)
                        : !border && c == 4 ? newMeshEl4(0, 0, 0, 0)
                                            : newMeshElN(c);
            if (!e) {
                KexError(4, readBinaryWhere, "Out of memory");
                return MESH_READ_NO_MEMORY;
            }
            e->number = static_cast<int>(i);
            if (border)
                e->isBorder = 1;
            if (!list.append(e)) {
                // The element did not get into the list, so the clear() in failed() would not
                // reach it. Once appended, it is left to the list on later errors.
                deleteMeshEl(e);
                KexError(4, readBinaryWhere, "Out of memory");
                return MESH_READ_NO_MEMORY;
            }
            for (int j = 0; j < c; ++j) {
                if (!in.get(v))
                    return MESH_READ_EOF;
                if (!acceptsVertexIndex(v)) {
                    KexError(4, readBinaryWhere, "Read error: illegal vertex index %d", v);
                    return MESH_READ_STRUCTURE;
                }
                e->setVertex(j, v);
            }
        }
        return MESH_READ_OK;
    };
    // Runs after both lists are complete, since a pair may refer to a later element or to a border
    // element. Entries need no null test here: readElements appends just the elements it managed
    // to create.
    auto readPairs = [&](bool border) -> int {
        const PointerArray& list = border ? borderElements : elements;
        for (int i = 0; i < list.count; ++i) {
            MeshEl* e = static_cast<MeshEl*>(list.items[i]);
            for (int j = 0; j < e->vertexCount(); ++j) {
                std::int32_t n = 0, s = 0;
                if (!in.get(n) || !in.get(s))
                    return MESH_READ_EOF;
                MeshEl* nb = nullptr;
                if (n < 0 && !border) {
                    const long long b = -static_cast<long long>(n) - 1;
                    if (b < borderElements.count)
                        nb = static_cast<MeshEl*>(borderElements.items[b]);
                } else if (n >= 0 && n < elements.count) {
                    nb = static_cast<MeshEl*>(elements.items[n]);
                }
                if (!nb)
                    continue;
                int edge = 0, flag = 0;
                decodeEdge(s, edge, flag);
                if (edge >= nb->vertexCount()) {
                    KexError(4, readBinaryWhere, "Read error: illegal neighbour edge %d", edge);
                    return MESH_READ_STRUCTURE;
                }
                e->setNeighbour(j, EdgeRef(edge, nb, flag));
            }
        }
        return MESH_READ_OK;
    };

    int r = MESH_READ_OK;
    // The lambdas report their own errors except end of file, which endOfFile() reports for all of
    // them. Both paths clear the mesh.
    if (u == 0 && (r = readCounts(m, E, "elements")) != MESH_READ_OK)
        return r == MESH_READ_EOF ? endOfFile() : failed(r);
    if ((r = readElements(m, false)) != MESH_READ_OK)
        return r == MESH_READ_EOF ? endOfFile() : failed(r);
    if ((r = readCounts(k, B, "border elements")) != MESH_READ_OK)
        return r == MESH_READ_EOF ? endOfFile() : failed(r);
    if ((r = readElements(k, true)) != MESH_READ_OK)
        return r == MESH_READ_EOF ? endOfFile() : failed(r);
    if ((r = readPairs(false)) != MESH_READ_OK)
        return r == MESH_READ_EOF ? endOfFile() : failed(r);
    if ((r = readPairs(true)) != MESH_READ_OK)
        return r == MESH_READ_EOF ? endOfFile() : failed(r);
    if (!in.get(v))
        return endOfFile();
    // get() has already corrected the byte order, so the closing magic is compared directly. A
    // mismatch means the block did not end where the header's counts said.
    if (v != binaryMagic) {
        KexError(4, readBinaryWhere, "Read error: bad magic number");
        return failed(MESH_READ_BAD_MAGIC);
    }
    return MESH_READ_OK;
}
