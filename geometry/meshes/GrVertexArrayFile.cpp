// File forms of the vertex array: the ascii and the binary vertex block, and
// the stand-alone file that wraps one block between a header and "END".
//
// Vertex blocks arrive inside installed and downloaded map data, so the
// readers take every count and dimension as untrusted: they check them
// against what the rest of the file can hold before allocating. Numbers are
// written and read independently of the process locale.

#include "geometry/meshes/GrVertexArray.h"

#include "geometry/core/AtomicFile.h"
#include "geometry/core/C_Str.h"
#include "geometry/core/KexError.h"
#include "geometry/core/KexUtils.h"
#include "geometry/core/NumberText.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

const char* const readAsciiWhere = "GrVertexArray::readAscii()";
const char* const readBinaryWhere = "GrVertexArray::readBinary()";
const char* const readWhere = "GrVertexArray::read()";
const char* const writeWhere = "GrVertexArray::write()";

// Largest dimension accepted from a file. Far above any dimension the kit
// writes, far below what would overflow the record arithmetic.
constexpr int maxFileDimension = 256;

// Records read from a stream of unknown size grow in steps of at most this
// many records, so a count that the data does not back costs no memory.
constexpr int readChunkRecords = 1 << 16;

// Bytes between the stream position and the end of a regular file; -1 when
// the stream has no known size (a pipe, a memory stream).
int64_t bytesLeft(FILE* f) {
    const int fd = fileno(f);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    const long pos = std::ftell(f);
    if (pos < 0) return -1;
    return std::max<int64_t>(int64_t(st.st_size) - pos, 0);
}

float toFloat(double d) {
    if (d > FLT_MAX) return std::numeric_limits<float>::infinity();
    if (d < -FLT_MAX) return -std::numeric_limits<float>::infinity();
    return float(d);
}

// A value that is not a finite number, spelt as the ascii writer spells it
// ("inf", "-inf", "nan", "-nan"), taken from the front of the line. False,
// with the line unchanged, for any other text.
bool extractNonFinite(C_Str& line, float& out) {
    const char* p = line.c_str();
    const char* end = p + std::strlen(p);
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    const char* word = p < end && (*p == '-' || *p == '+') ? p + 1 : p;
    if (end - word < 3 || (strncasecmp(word, "inf", 3) != 0 && strncasecmp(word, "nan", 3) != 0))
        return false;
    float v = 0.0f;
    const std::size_t used = kex::num::scanFloat(std::string_view(p, size_t(end - p)), v);
    if (used == 0 || std::isfinite(v)) return false;
    p += used;
    if (p < end && !std::isspace(static_cast<unsigned char>(*p))) return false;
    line = C_Str(p);
    out = v;
    return true;
}

bool putAll(FILE* f, const std::string& s) { return std::fwrite(s.data(), 1, s.size(), f) == s.size(); }

C_Str upperWord(const C_Str& line) {
    C_Str w = line.getWord();
    w.toUpper();
    return w;
}

bool readInt32(FILE* f, bool swap, int32_t& v) {
    if (std::fread(&v, 4, 1, f) != 1) return false;
    if (swap) swapBytes(&v, 4);
    return true;
}

bool writeInt32(FILE* f, int32_t v) { return std::fwrite(&v, 4, 1, f) == 1; }

}  // namespace

// ---------------------------------------------------------------- shared read steps

void GrVertexArray::setupForRead(int n, int newDimension, int newMode) {
    std::free(values);
    values = nullptr;
    setLayout(newDimension, newMode);
    count = n;
    capacity = 0;
    growStep = 10;
}

bool GrVertexArray::reserveForRead(int i, int total) {
    if (i < capacity) return true;
    const int64_t doubled = std::max<int64_t>(int64_t(capacity) * 2, readChunkRecords);
    const int64_t want = std::min<int64_t>(total, std::max<int64_t>(i + 1, doubled));
    return resize(int(want));
}

// ---------------------------------------------------------------- ascii block

bool GrVertexArray::readVertexAscii(int i, C_Str& line) {
    float* r = record(i);
    const int k = numValues;
    if (k == 2 || k == 6) {
        const char* p = line.c_str();
        const char* end = p + std::strlen(p);
        for (int v = 0; v < k; ++v) {
            const std::size_t used = kex::num::scanFloat(std::string_view(p, size_t(end - p)), r[v]);
            if (used == 0) return false;
            p += used;
        }
        return true;
    }
    for (int v = 0; v < k; ++v) {
        Kexbool ok = 0;
        const double d = line.extractDouble(ok);
        if (ok)
            r[v] = toFloat(d);
        else if (!extractNonFinite(line, r[v]))  // what the writer makes of such a value
            return false;
    }
    return true;
}

int GrVertexArray::readAscii(FILE* f) {
    auto endOfFile = [&](bool reset) {
        KexError(4, readAsciiWhere, "Read error: end of file");
        if (reset) resetToDefault();
        return int(GRVA_READ_EOF);
    };
    C_Str line;
    if (!readDataLine(f, line)) return endOfFile(false);
    if (upperWord(line) != "VERTICES") {
        KexError(4, readAsciiWhere, "Start of vertex block not found");
        return GRVA_READ_NO_KEYWORD;
    }
    line.extractWord();
    Kexbool ok = 0;
    const int n = line.extractInt(ok);

    // The info line says nothing that dimension and mode do not say.
    if (!readDataLine(f, line) || !readDataLine(f, line)) return endOfFile(false);
    int dim = dimension;
    if (line.getWord() == "VERTEXDIM") {
        line.extractWord();
        dim = line.extractInt(ok);
        if (!readDataLine(f, line)) return endOfFile(false);
    } else {
        KexError(1, readAsciiWhere, "Read error: no dimension found");
    }
    if (line.getWord() != "VERTEXMODE") {
        KexError(4, readAsciiWhere, "Read error: no vertex mode found");
        return GRVA_READ_NO_KEYWORD;
    }
    line.extractWord();
    Kexbool modeOk = 0;
    const int m = line.extractInt(modeOk);

    if (n < 0) {
        KexError(4, readAsciiWhere, "Read error: bad vertex count %d", n);
        return GRVA_READ_PARSE;
    }
    if (dim < 1 || dim > maxFileDimension) {
        KexError(4, readAsciiWhere, "Read error: bad dimension %d", dim);
        return GRVA_READ_PARSE;
    }
    // Without a mode no record can be read: a block that declares records
    // fails here, before anything is sized by its count.
    if (!modeOk && n > 0) {
        KexError(4, readAsciiWhere, "Read error: no vertex mode found");
        return GRVA_READ_NO_KEYWORD;
    }

    setupForRead(n, dim, m);
    // Every record needs at least one character and one separator per value.
    const int64_t left = bytesLeft(f);
    if (left >= 0 && int64_t(n) * 2 * numValues > left) return endOfFile(true);
    auto outOfMemory = [&]() {
        KexError(4, readAsciiWhere, "Out of memory");
        resetToDefault();
        return int(GRVA_READ_NO_MEMORY);
    };
    // A stream of known size backs the count (checked above); elsewhere the
    // records grow in bounded steps with what is read.
    if (n > 0 && left >= 0 && !reserveForRead(n - 1, n)) return outOfMemory();

    for (int i = 0; i < n; ++i) {
        if (!reserveForRead(i, n)) return outOfMemory();
        if (!readDataLine(f, line)) return endOfFile(true);
        if (!readVertexAscii(i, line)) {
            KexError(4, readAsciiWhere, "Read error");
            resetToDefault();
            return GRVA_READ_PARSE;
        }
    }
    if (!readDataLine(f, line)) return endOfFile(true);
    if (line.getWord() != "ENDVERTICES") {
        KexError(4, readAsciiWhere, "Read error: no end of vertex list found");
        resetToDefault();
        return GRVA_READ_NO_KEYWORD;
    }
    return GRVA_READ_OK;
}

int GrVertexArray::writeAscii(FILE* f) const {
    if (!f) return 0;
    std::string s = "  VERTICES " + std::to_string(count) + "\n    VERTEXINFO ";
    if (mode & GRV_INTENSITY) s += "intensity ";
    if (mode & GRV_COLOR) s += "color ";
    if (mode & GRV_NORMAL) s += "normal ";
    if (mode & GRV_TEXTURE) s += "textur ";
    if (mode & GRV_ALPHA) s += "alpha ";
    if (mode & GRV_EXTRA) s += "md ";
    s += "\n    VERTEXDIM " + std::to_string(dimension) + "\n    VERTEXMODE " + std::to_string(mode) + "\n";
    bool ok = putAll(f, s);
    for (int i = 0; ok && i < count; ++i) {
        s.assign("    ");
        const float* r = record(i);
        for (int v = 0; v < numValues; ++v) {
            kex::num::appendFixed(s, double(r[v]), 6);  // printf "%f"
            s += "  ";
        }
        s += "\n";
        ok = putAll(f, s);
    }
    ok = ok && std::fputs("  ENDVERTICES\n", f) >= 0 && !std::ferror(f);
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------- binary block

int GrVertexArray::readBinary(FILE* f) {
    auto endOfFile = [&](bool reset) {
        KexError(4, readBinaryWhere, "Read error: end of file");
        if (reset) resetToDefault();
        return int(GRVA_READ_EOF);
    };
    int32_t magic = 0;
    if (std::fread(&magic, 4, 1, f) != 1) return endOfFile(false);
    bool swap = false;
    if (magic != binaryMagic) {
        swapBytes(&magic, 4);
        if (magic != binaryMagic) {
            KexError(4, readBinaryWhere, "Read error: bad magic number");
            return GRVA_READ_BAD_MAGIC;
        }
        swap = true;  // written in the other byte order
    }
    int32_t version = 0;
    if (!readInt32(f, swap, version)) return endOfFile(false);
    if (version != binaryVersion) {
        KexError(4, readBinaryWhere, "Read error: unknown version");
        return GRVA_READ_BAD_VERSION;
    }
    int32_t n = 0, dim = 0, m = 0;
    if (!readInt32(f, swap, n) || !readInt32(f, swap, dim) || !readInt32(f, swap, m)) return endOfFile(false);
    if (n < 0) {
        KexError(4, readBinaryWhere, "Read error: bad vertex count %d", int(n));
        return GRVA_READ_PARSE;
    }
    if (dim < 1 || dim > maxFileDimension) {
        KexError(4, readBinaryWhere, "Read error: bad dimension %d", int(dim));
        return GRVA_READ_PARSE;
    }

    setupForRead(n, dim, m);
    const int64_t left = bytesLeft(f);
    if (left >= 0 && int64_t(n) * numValues * 4 + 4 > left) return endOfFile(true);
    if (n > 0 && left >= 0 && !reserveForRead(n - 1, n)) {
        KexError(4, readBinaryWhere, "Out of memory");
        resetToDefault();
        return GRVA_READ_NO_MEMORY;
    }
    for (int done = 0; done < n;) {
        if (!reserveForRead(done, n)) {
            KexError(4, readBinaryWhere, "Out of memory");
            resetToDefault();
            return GRVA_READ_NO_MEMORY;
        }
        const int chunk = std::min(capacity - done, readChunkRecords);
        const size_t floats = size_t(chunk) * size_t(numValues);
        float* dst = record(done);
        if (std::fread(dst, 4, floats, f) != floats) return endOfFile(true);
        if (swap) swapBytesArray(dst, 4, int(floats));
        done += chunk;
    }
    int32_t closing = 0;
    if (!readInt32(f, swap, closing)) return endOfFile(true);
    if (closing != binaryMagic) {
        KexError(4, readBinaryWhere, "Read error: bad magic number");
        resetToDefault();
        return GRVA_READ_BAD_MAGIC;
    }
    return GRVA_READ_OK;
}

int GrVertexArray::writeBinary(FILE* f) const {
    if (!f) return 0;
    if (!writeInt32(f, binaryMagic) || !writeInt32(f, binaryVersion) || !writeInt32(f, count) ||
        !writeInt32(f, dimension) || !writeInt32(f, mode))
        return 0;
    const size_t floats = count > 0 ? size_t(count) * size_t(numValues) : 0;
    if (floats > 0 && std::fwrite(values, 4, floats, f) != floats) return 0;
    return writeInt32(f, binaryMagic) ? 1 : 0;
}

// ---------------------------------------------------------------- stand-alone file

int GrVertexArray::writeBody(FILE* f, int binary) const {
    if (!f) return 0;
    bool ok = std::fputs(binary ? "GRVERTEXARRAY binary\n" : "GRVERTEXARRAY ascii\n", f) >= 0;
    const int block = ok ? (binary ? writeBinary(f) : writeAscii(f)) : 0;
    if (!block) KexError(4, writeWhere, "Error occured while writing vertex array");
    const bool end = std::fputs("END\n", f) >= 0;  // also after a failed block
    ok = block && end;
    return ok ? 1 : 0;
}

int GrVertexArray::readBody(FILE* f) {
    C_Str line;
    if (!readDataLine(f, line)) {
        KexError(4, readWhere, "Read error: end of file");
        return GRVA_READ_EOF;
    }
    C_Str word = line.extractWord();
    word.toUpper();
    if (word != "GRVERTEXARRAY") {
        KexError(4, readWhere, "Cannot find header of file");
        return GRVA_READ_NO_KEYWORD;
    }
    const int r = upperWord(line) == "BINARY" ? readBinary(f) : readAscii(f);
    if (r != GRVA_READ_OK) return r;
    if (!readDataLine(f, line)) {
        KexError(4, readWhere, "Read error: end of file");
        return GRVA_READ_EOF;
    }
    if (upperWord(line) != "END") {
        KexError(4, readWhere, "End of vertex array not found");
        return GRVA_READ_NO_KEYWORD;
    }
    return GRVA_READ_OK;
}

int GrVertexArray::read(const char* fileName) {
    FILE* f = fileName ? std::fopen(fileName, "rb") : nullptr;
    if (!f) {
        KexError(4, readWhere, "File %s not found", fileName ? fileName : "(null)");
        return GRVA_READ_NO_FILE;
    }
    const int r = readBody(f);
    std::fclose(f);
    return r;
}

int GrVertexArray::write(const char* fileName, int binary, const char* comment) const {
    if (!fileName || !*fileName) {
        KexError(4, writeWhere, "Can't open file %s", fileName ? fileName : "(null)");
        return 0;
    }
    // Written beside the target and renamed over it only when complete, so an
    // existing file survives a failed write. The new file is created with the
    // usual permissions (umask applied) or takes those of the file it replaces.
    AtomicFile out(fileName, AtomicFile::Perms::KeepExisting);
    FILE* f = out.file();
    if (!f) {
        KexError(4, writeWhere, "Can't open file %s", fileName);
        return 0;
    }
    bool ok = std::fputs("# Ulvo file format - HVL/ZEPA\n", f) >= 0;
    if (ok && comment) ok = std::fprintf(f, "# %s\n", comment) >= 0;
    ok = ok && std::fputs("\n", f) >= 0;
    ok = ok && writeBody(f, binary);
    if (!ok || !out.commit()) {
        KexError(4, writeWhere, "Can't write file %s", fileName);
        return 0;
    }
    return 1;
}
