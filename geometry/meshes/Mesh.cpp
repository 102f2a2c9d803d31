/*
 * Handles the text frame of a mesh file and leaves what lies between its lines to virtual section
 * methods. The path overloads open the file and pass the stream to the FILE* overloads, which take
 * geometry, then topology, then extended information, in the same order for reading and writing.
 * Reading starts with readHeader(), because the sections need its binary flag. The versions in
 * Mesh itself refuse geometry and topology, so a derived class has to override both before a mesh
 * can be written or read.
 */
#include "geometry/meshes/Mesh.h"

#include "geometry/core/AtomicFile.h"
#include "geometry/core/KexError.h"
#include "geometry/core/KexUtils.h"

#include <cstdio>

namespace {

const char* const writeWhere = "Mesh::write()";
const char* const readWhere = "Mesh::read()";
const char* const headerWhere = "Mesh::readHeader()";

// Works on a copy of the word and leaves the line whole, so a caller can test the keyword and keep
// the line. Upper-casing lets keywords match in either case.
C_Str upperFirstWord(const C_Str& line)
{
    C_Str word = line.getWord();
    word.toUpper();
    return word;
}

// Skips lines up to and including the mesh's ENDMESH line. True when found.
bool skipToEndMesh(FILE* file)
{
    C_Str line;
    while (readDataLine(file, line)) {
        if (upperFirstWord(line) == "ENDMESH")
            return true;
    }
    return false;
}

}  // namespace

Mesh::~Mesh() = default;

Mesh* Mesh::newMesh() const
{
    // Running out of memory gives null here instead of an exception.
    return new (std::nothrow) Mesh();
}

int Mesh::writeTopology(FILE*, int)
{
    return 0;
}

int Mesh::writeGeometry(FILE*, int)
{
    return 0;
}

int Mesh::writeExtendedInfo(FILE*, int)
{
    // Having nothing to add counts as success; 0 would make write() stop before ENDMESH.
    return 1;
}

int Mesh::readTopology(FILE*, int)
{
    return MESH_READ_STRUCTURE;
}

int Mesh::readGeometry(FILE*, int)
{
    return MESH_READ_STRUCTURE;
}

int Mesh::readExtendedInfo(FILE*, int)
{
    // Consumes no line, so with this version read() accepts an EXTENDEDINFO block only when
    // ENDINFO is the next data line.
    return 0;
}

int* Mesh::getElementIndexArray(int&, int*)
{
    return nullptr;
}

int Mesh::write(const char* path, int binary, const char* comment)
{
    if (!path || !*path) {
        KexError(4, writeWhere, "Can't open file %s", path ? path : "(null)");
        return 0;
    }
    // Written beside the target and renamed over it only when complete, so an
    // existing file survives a failed write.
    AtomicFile out(path);
    FILE* file = out.file();
    if (!file) {
        KexError(4, writeWhere, "Can't open file %s", path);
        return 0;
    }
    bool ok = std::fputs("# Mesh file format - HVL/ZEPA\n", file) >= 0;
    if (ok && comment)
        ok = std::fprintf(file, "# %s\n", comment) >= 0;
    ok = ok && std::fputs("\n", file) >= 0;
    int result = 0;
    if (ok) {
        // The stream overload has already reported which part failed; the message further down
        // adds the path.
        result = write(file, binary);
        ok = result != 0;
    }
    // A failed write skips commit(), so an incomplete file does not replace the target.
    if (!ok || !out.commit()) {
        KexError(4, writeWhere, "Can't write file %s", path);
        return 0;
    }
    return result;
}

int Mesh::write(FILE* file, int binary)
{
    if (!file)
        return 0;
    const C_Str name = typeInfo().name();
    if (std::fprintf(file, "MESH %dD%s\n", dimension, binary ? " binary" : " ascii") < 0 ||
        std::fprintf(file, "  MESHTYPE %s\n", name.c_str()) < 0) {
        KexError(4, writeWhere, "Error occured while writing mesh header");
        return 0;
    }
    if (!writeGeometry(file, binary)) {
        KexError(4, writeWhere, "Error occured while writing mesh geometry");
        return 0;
    }
    if (!writeTopology(file, binary)) {
        KexError(4, writeWhere, "Error occured while writing mesh topology");
        return 0;
    }
    const int extended = writeExtendedInfo(file, binary);
    if (!extended) {
        KexError(4, writeWhere, "Error occured while writing extended information");
        return 0;
    }
    // The stream's error flag stays set once raised, so this also catches a failed write inside a
    // section whose method did not report it.
    if (std::fputs("ENDMESH\n", file) < 0 || std::ferror(file)) {
        KexError(4, writeWhere, "Error occured while writing end of mesh");
        return 0;
    }
    // This is whatever writeExtendedInfo() answered, so callers should test for non-zero and not
    // for 1.
    return extended;
}

int Mesh::read(const char* path)
{
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        KexError(4, readWhere, "Can't open mesh file %s", path ? path : "(null)");
        return MESH_READ_NO_FILE;
    }
    const int result = read(file);
    std::fclose(file);
    return result;
}

int Mesh::readHeader(FILE* file, int& dim, int& binary, C_Str& typeName)
{
    // Cleared before the first return so that both outputs are defined on failure; typeName is
    // assigned only on success.
    dim = 0;
    binary = 0;
    C_Str line;
    if (!readDataLine(file, line)) {
        KexError(4, headerWhere, "Read error: end of file");
        return MESH_READ_EOF;
    }
    C_Str word = line.extractWord();
    word.toUpper();
    if (word != "MESH") {
        KexError(4, headerWhere, "Cannot find header of mesh file");
        return MESH_READ_NO_HEADER;
    }
    Kexbool ok = 0;
    dim = line.extractInt(ok);
    // In "MESH 2D binary" the number leaves the D behind, which has to go before the format word
    // can be tested.
    line.extractWord();
    line.rmLeadingBlank();
    // Any word other than BINARY, or no word at all, leaves the ascii setting.
    if (line.length() > 0 && upperFirstWord(line) == "BINARY")
        binary = 1;

    if (!readDataLine(file, line)) {
        KexError(4, headerWhere, "Read error: end of file");
        return MESH_READ_EOF;
    }
    word = line.extractWord();
    word.toUpper();
    if (word != "MESHTYPE") {
        KexError(4, headerWhere, "Cannot find type of mesh");
        return MESH_READ_NO_TYPE;
    }
    line.rmLeadingBlank();
    C_Str name = line.extractWord();
    if (name.length() == 0) {
        KexError(4, headerWhere, "Cannot find type of mesh");
        return MESH_READ_NO_TYPE;
    }
    typeName = name;
    return MESH_READ_OK;
}

int Mesh::read(FILE* file)
{
    int fileDimension = 0;
    int binary = 0;
    C_Str typeName;
    int result = readHeader(file, fileDimension, binary, typeName);
    if (result != MESH_READ_OK)
        return result;

    // A different type name is reported but does not stop the read: geometry and topology are
    // still taken, and only the class-specific extended information is passed over.
    const bool sameType = typeInfo().name() == typeName;
    if (!sameType)
        KexError(1, "PolygonalMesh::read", "Types are not identical");
    // No section has been read at this point, so the mesh keeps its former contents and only the
    // stream moves on.
    if (fileDimension != dimension) {
        KexError(4, "Mesh::read", "Dimensions are not identical");
        skipToEndMesh(file);
        return MESH_READ_STRUCTURE;
    }

    // From here on a failure drops what was read and leaves the stream behind
    // the mesh's ENDMESH line.
    auto fail = [&](int code, bool atEndMesh) {
        // atEndMesh is true when the ENDMESH line is already consumed or the file has ended.
        // Skipping after a consumed ENDMESH would swallow the next mesh of a list.
        if (!atEndMesh)
            skipToEndMesh(file);
        discardAfterFailedRead();
        return code;
    };

    result = readGeometry(file, binary);
    if (result != MESH_READ_OK)
        return fail(result, false);
    result = readTopology(file, binary);
    if (result != MESH_READ_OK)
        return fail(result, false);

    C_Str line;
    if (!readDataLine(file, line)) {
        KexError(4, readWhere, "Read error: end of file");
        return fail(MESH_READ_EOF, true);
    }
    if (upperFirstWord(line) == "EXTENDEDINFO") {
        if (sameType) {
            readExtendedInfo(file, binary);
            if (!readDataLine(file, line)) {
                KexError(4, readWhere, "Read error: end of file");
                return fail(MESH_READ_EOF, true);
            }
            const C_Str word = upperFirstWord(line);
            if (word != "ENDINFO") {
                KexError(4, readWhere, "End of extended information not found!");
                return fail(MESH_READ_STRUCTURE, word == "ENDMESH");
            }
        } else {
            for (;;) {
                if (!readDataLine(file, line)) {
                    KexError(4, readWhere, "Read error: end of file");
                    return fail(MESH_READ_EOF, true);
                }
                if (upperFirstWord(line) == "ENDINFO")
                    break;
            }
        }
        if (!readDataLine(file, line)) {
            KexError(4, readWhere, "Read error: end of file");
            return fail(MESH_READ_EOF, true);
        }
    }
    // Without an extended block this tests the line read right after the topology; with one, the
    // line after ENDINFO.
    if (upperFirstWord(line) != "ENDMESH") {
        KexError(4, readWhere, "End of mesh not found!");
        return fail(MESH_READ_STRUCTURE, false);
    }
    return MESH_READ_OK;
}
