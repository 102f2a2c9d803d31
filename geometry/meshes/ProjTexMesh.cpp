/*
 * Stores several texture coordinate records per vertex as doubly linked lists inside one
 * C-allocated pool, with indices instead of pointers as links. A vertex's own texture coordinate
 * serves as the list descriptor: x holds the record count and y the index of the head.
 * createTexCoordList must build the pool before records can be added; adding, replacing and
 * deleting then keep chain and descriptor in step, and adding or replacing also re-sorts the list
 * by picture number. Deleted slots stay in the pool until compactTexCoords rebuilds it. The
 * extended-info functions write the lists as text and rebuild them through the same add path.
 */
#include "geometry/meshes/ProjTexMesh.h"

#include "geometry/core/C_Str.h"
#include "geometry/core/KexError.h"
#include "geometry/core/KexUtils.h"
#include "geometry/core/NumberText.h"
#include "geometry/meshes/GrVertexArray.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

ProjTexMesh::ProjTexMesh() = default;

ProjTexMesh::~ProjTexMesh() {
    std::free(pool);
    pool = nullptr;
}

MeshTypeInfo ProjTexMesh::typeInfo() const { return classTypeInfo(); }

// With used at zero, whatever the vertices still hold in x and y reads back as count 0 and head
// -1, so no stale index can reach the freed pool.
void ProjTexMesh::discardAfterFailedRead() {
    std::free(pool);
    pool = nullptr;
    used = capacity = 0;
    Mesh3D::discardAfterFailedRead();
}

// ---------------------------------------------------------------- list bookkeeping

int ProjTexMesh::vertexRecordCount(int v) const {
    if (!vertexArray || v < 0 || v >= vertexArray->getNumVertices()) return 0;
    // The range test runs on the double, before the cast, because converting a NaN or an oversized
    // value to int is undefined. Ordinary texture coordinates left in the vertex are thus filtered
    // by range only. A count may equal used, but a head must lie below it: with used 10, count 10
    // passes and head 10 gives -1.
    const double c = vertexArray->getTexCoord(v).x;
    return c >= 0.0 && c <= double(used) ? int(c) : 0;
}

int ProjTexMesh::vertexHead(int v) const {
    if (!vertexArray || v < 0 || v >= vertexArray->getNumVertices()) return -1;
    const double h = vertexArray->getTexCoord(v).y;
    return h >= 0.0 && h < double(used) ? int(h) : -1;
}

void ProjTexMesh::setVertexList(int v, int count, int head) {
    if (vertexArray) vertexArray->setTexCoord(v, P2D(count, head));
}

int ProjTexMesh::headOf(int index) const {
    // The prev links lead to the head; a broken chain ends the walk.
    for (int steps = 0; validRecord(index) && steps <= used; ++steps) {
        const int p = pool[index].prev;
        if (!validRecord(p)) return index;
        index = p;
    }
    return validRecord(index) ? index : -1;
}

// Guarantees that pool[used] can be written. The realloc may move the block, so each record
// pointer or reference obtained earlier must be treated as dead afterwards; indices stay good. If
// it fails, the old pool and its capacity are untouched.
bool ProjTexMesh::grow() {
    if (used < capacity) return true;
    const size_t n = size_t(capacity) + size_t(growStep);
    void* p = std::realloc(pool, n * sizeof(TexCoordRecord));
    if (!p) return false;
    pool = static_cast<TexCoordRecord*>(p);
    for (size_t i = size_t(capacity); i < n; ++i) pool[i] = TexCoordRecord();
    capacity = int(n);
    return true;
}

// Discards the existing records and reserves slots 0 to number-1, slot i belonging to vertex i
// with count 0. A number of -1 or below the vertex count is raised to the vertex count, so each
// vertex has its starting slot. Returns 1, or 0 when memory runs out, which leaves the pool empty.
int ProjTexMesh::createTexCoordList(int number) {
    const int nv = vertexCount();
    // The descriptors live in the texture coordinates, so the vertex array must have them before
    // setVertexList writes any.
    if (vertexArray && !(vertexArray->getMode() & GRV_TEXTURE))
        vertexArray->changeMode(vertexArray->getMode() | GRV_TEXTURE);
    std::free(pool);
    pool = nullptr;
    used = capacity = 0;
    if (number == -1 || number < nv) number = nv;
    pool =
        static_cast<TexCoordRecord*>(std::calloc(size_t(number) + size_t(growStep), sizeof(TexCoordRecord)));
    if (!pool) {
        KexError(7, "ProjTexMesh::createTexCoordList(int number)", "Out of memory");
        return 0;
    }
    used = number;
    capacity = number + growStep;
    for (int i = 0; i < capacity; ++i) pool[i] = TexCoordRecord();
    for (int i = 0; i < used; ++i) pool[i].vertex = i;
    for (int i = 0; i < nv; ++i) setVertexList(i, 0, i);
    return 1;
}

int ProjTexMesh::recordIndex(const TexCoordRecord* record) const {
    if (!pool || !record || record < pool || record >= pool + used) return -1;
    return int(record - pool);
}

int ProjTexMesh::texCoordCount(const TexCoordRecord* record) const {
    const int i = recordIndex(record);
    return i < 0 ? 0 : vertexRecordCount(pool[i].vertex);
}

// With data, the values join the list that record belongs to, and the record's vertex overrides
// the one in data. Without data, record is copied into a new slot that becomes a one-element list,
// and the vertex is redirected to it. Returns the index of the slot used.
int ProjTexMesh::addTexCoord(const TexCoordRecord* record, const TexCoordRecord* data) {
    const int r = recordIndex(record);
    if (r < 0) {
        KexError(4, "ProjTexMesh::addTexCoord", "no valid index");
        return 0;
    }
    // Copied before grow, because record and data may both point into the pool that grow can move.
    // From here on only the index r is used.
    TexCoordRecord d = data ? *data : pool[r];
    if (data && pool[r].vertex >= 0) d.vertex = pool[r].vertex;
    if (!grow()) {
        KexError(7, "ProjTexMesh::addTexCoord", "Out of memory");
        return 0;
    }
    const int v = d.vertex;
    if (data) {
        const int count = vertexRecordCount(v);
        // An empty list already owns a slot, so the first record fills it in place and used does
        // not change.
        if (count == 0) {
            d.next = d.prev = -1;
            pool[r] = d;
            setVertexList(v, 1, r);
            return r;
        }
        int tail = r;
        for (int steps = 0; steps < used && validRecord(pool[tail].next); ++steps) tail = pool[tail].next;
        const int head = headOf(r);
        d.prev = tail;
        d.next = -1;
        pool[used] = d;
        pool[tail].next = used;
        // The raised count must be stored before sorting, since collectIndices stops at the
        // vertex's count and would leave the new record out.
        setVertexList(v, count + 1, head);
        const int stored = used++;
        sortTexCoords(&pool[head]);
        // Sorting moves values between slots, so this slot may now hold another record's values:
        // adding picture 3 to a list 1, 5 gives 1, 3, 5, and the added slot holds 5.
        return stored;
    }
    d.next = d.prev = -1;
    pool[used] = d;
    setVertexList(v, 1, used);
    return used++;
}

int ProjTexMesh::addTexCoordToVertex(int v, const TexCoordRecord& data) {
    if (v < 0 || v >= vertexCount() || !pool) {
        KexError(4, "ProjTexMesh::addTexCoordToVertex", "no valid index");
        return 0;
    }
    TexCoordRecord d = data;
    d.vertex = v;
    int head = vertexHead(v);
    if (head < 0) head = v < used ? v : -1;
    if (head < 0) return 0;
    // deleteTexCoord leaves an emptied head slot with vertex -1, so ownership is set again before
    // the slot is refilled.
    if (vertexRecordCount(v) == 0) pool[head].vertex = v;
    return addTexCoord(&pool[head], &d);
}

// k counts from the head of the list, whichever of its records is passed in. The pointer returned
// is good only until the pool grows or is rebuilt.
TexCoordRecord* ProjTexMesh::getTexCoord(const TexCoordRecord* record, int k) {
    const int head = headOf(recordIndex(record));
    const int count = head < 0 ? 0 : vertexRecordCount(pool[head].vertex);
    if (k < 0 || k >= count) {
        KexError(4, "ProjTexMesh::getTexCoord", "no valid index");
        return nullptr;
    }
    int i = head;
    for (int s = 0; s < k && validRecord(i); ++s) i = pool[i].next;
    return validRecord(i) ? &pool[i] : nullptr;
}

TexCoordRecord* ProjTexMesh::getTexCoord(int i) {
    if (!validRecord(i)) {
        KexError(4, "ProjTexMesh::getTexCoord", "no valid index");
        return nullptr;
    }
    return &pool[i];
}

// Overwrites the k-th record's values while keeping its place in the chain. The slot's links and
// vertex are also written into the caller's data. The sort afterwards may move the new values to
// another position, so k need not find them again.
int ProjTexMesh::setTexCoord(const TexCoordRecord* record, int k, TexCoordRecord& data) {
    const int head = headOf(recordIndex(record));
    const int count = head < 0 ? 0 : vertexRecordCount(pool[head].vertex);
    if (k < 0 || k >= count) {
        KexError(4, "ProjTexMesh::setTexCoord", "no valid index");
        return 0;
    }
    int i = head;
    for (int s = 0; s < k && validRecord(i); ++s) i = pool[i].next;
    if (!validRecord(i)) return 0;
    data.next = pool[i].next;
    data.prev = pool[i].prev;
    data.vertex = pool[i].vertex;
    pool[i] = data;
    sortTexCoords(&pool[head]);
    return 1;
}

// Removes the k-th record without shrinking the pool. The head index survives each case, so only
// the count in the descriptor changes.
int ProjTexMesh::deleteTexCoord(const TexCoordRecord* record, int k) {
    const int head = headOf(recordIndex(record));
    const int v = head < 0 ? -1 : pool[head].vertex;
    const int count = head < 0 ? 0 : vertexRecordCount(v);
    if (k < 0 || k >= count) {
        KexError(4, "ProjTexMesh::deleteTexCoord", "no valid index");
        return 0;
    }
    int i = head;
    for (int s = 0; s < k && validRecord(i); ++s) i = pool[i].next;
    if (!validRecord(i)) return 0;
    if (k > 0) {
        const int p = pool[i].prev, n = pool[i].next;
        if (validRecord(p)) pool[p].next = n;
        if (validRecord(n)) pool[n].prev = p;
        pool[i].next = pool[i].prev = -1;
    } else if (!validRecord(pool[head].next)) {
        TexCoordRecord empty;
        empty.vertex = -1;
        pool[head] = empty;
    } else {
        // The head slot stays the list's head: it takes over the values of
        // the second record, which leaves the list.
        const int second = pool[head].next;
        const int after = pool[second].next;
        pool[head].picNo = pool[second].picNo;
        std::memcpy(pool[head].coord, pool[second].coord, sizeof pool[head].coord);
        std::memcpy(pool[head].dist, pool[second].dist, sizeof pool[head].dist);
        pool[head].next = after;
        if (validRecord(after)) pool[after].prev = head;
        pool[second].next = pool[second].prev = -1;
    }
    setVertexList(v, count - 1, head);
    return 1;
}

// Lists pointers to the records from the head onward, whichever record index names. Both the
// vertex's count and the validity of the links bound the walk. The pointers lead into the pool and
// do not survive its reallocation.
void ProjTexMesh::collectIndices(int index, PointerArray& list) {
    list.count = 0;
    const int head = headOf(index);
    if (head < 0) return;
    const int count = vertexRecordCount(pool[head].vertex);
    int i = head;
    for (int s = 0; s < count && validRecord(i); ++s, i = pool[i].next) list.append(&pool[i]);
}

void ProjTexMesh::collectTexCoords(int i, PointerArray& list) {
    list.count = 0;
    const int head = vertexHead(i);
    if (head < 0 || vertexRecordCount(i) == 0) return;
    collectIndices(head, list);
}

void ProjTexMesh::collectList(const TexCoordRecord* record, PointerArray& list) {
    collectIndices(recordIndex(record), list);
}

// Orders a list by ascending picNo by moving values only; links, vertex and slots stay put, so the
// head index remains correct. The stable sort keeps records of the same picture in their order of
// entry. The member scratch is overwritten, so its contents must not be relied on across a call.
void ProjTexMesh::sortTexCoords(const TexCoordRecord* record) {
    collectIndices(recordIndex(record), scratch);
    // Values are copied out first because writing them back slot by slot would overwrite records
    // not yet moved.
    std::vector<TexCoordRecord> copies;
    for (int i = 0; i < scratch.count; ++i) copies.push_back(*static_cast<TexCoordRecord*>(scratch.get(i)));
    std::stable_sort(copies.begin(), copies.end(),
                     [](const TexCoordRecord& a, const TexCoordRecord& b) { return a.picNo < b.picNo; });
    for (int i = 0; i < scratch.count; ++i) {
        TexCoordRecord* r = static_cast<TexCoordRecord*>(scratch.get(i));
        r->picNo = copies[size_t(i)].picNo;
        std::memcpy(r->coord, copies[size_t(i)].coord, sizeof r->coord);
        std::memcpy(r->dist, copies[size_t(i)].dist, sizeof r->dist);
    }
    scratch.count = 0;
}

// Rebuilds the pool so that deleted slots vanish and each vertex's records lie side by side behind
// the per-vertex slots. With 3 vertices holding 1, 0 and 2 records, the records land in slot 3 and
// slots 4 and 5, and used becomes 6.
int ProjTexMesh::compactTexCoords() {
    TexCoordRecord* old = pool;
    const int oldUsed = used;
    const int nv = vertexCount();
    std::vector<int> counts(static_cast<size_t>(nv)), heads(static_cast<size_t>(nv));
    // Counts and heads must be saved now: createTexCoordList resets the descriptors, and their
    // range checks depend on the old used.
    for (int v = 0; v < nv; ++v) {
        counts[size_t(v)] = vertexRecordCount(v);
        heads[size_t(v)] = vertexHead(v);
    }
    // Detaching the pool keeps createTexCoordList from freeing the old records, which are still to
    // be copied.
    pool = nullptr;
    used = capacity = 0;
    if (!createTexCoordList(-1)) {
        std::free(old);
        return 0;
    }
    for (int v = 0; v < nv; ++v) {
        const int c = counts[size_t(v)];
        int h = heads[size_t(v)];
        if (c <= 0 || h < 0 || h >= oldUsed) continue;
        TexCoordRecord first = old[h];
        first.vertex = v;
        // Slot v serves only as a stepping stone: the record is placed here, duplicated to the end
        // of the pool as a new head, and the slot is blanked again below. The stale links in it do
        // no harm, as the duplicate gets fresh ones.
        pool[v] = first;
        const int newHead = addTexCoord(&pool[v], nullptr);
        // The new slots begin after the per-vertex ones, so a valid index here is at least 1 and 0
        // can only mean failure.
        if (!newHead) break;
        for (int k = 1; k < c; ++k) {
            h = old[h].next;
            if (h < 0 || h >= oldUsed) break;
            if (!addTexCoord(&pool[newHead], &old[h])) break;
        }
        setVertexList(v, c, newHead);
        TexCoordRecord empty;
        empty.vertex = v;
        pool[v] = empty;
    }
    std::free(old);
    return 1;
}

// ---------------------------------------------------------------- extended information

int ProjTexMesh::writeExtendedInfo(FILE* file, int /*binary*/) {
    std::string text = "\n  EXTENDEDINFO\n";
    const int nv = vertexCount();
    for (int v = 0; v < nv; ++v) {
        const int count = pool ? vertexRecordCount(v) : 0;
        // The number written is that of the records that follow: a vertex
        // whose stored count runs past the end of its chain (read from a
        // damaged file) must still be read back as written.
        std::string records;
        int written = 0;
        int i = vertexHead(v);
        for (int s = 0; s < count && validRecord(i); ++s, i = pool[i].next, ++written) {
            const TexCoordRecord& r = pool[i];
            records += "         PicNo " + std::to_string(r.picNo) + "    (" + toC_Str(r.coord[0]).c_str() +
                       ", " + toC_Str(r.coord[1]).c_str() + ", " + toC_Str(r.coord[2]).c_str() + ", " +
                       toC_Str(r.coord[3]).c_str() + ") " + toC_Str(r.dist[0]).c_str() + " " +
                       toC_Str(r.dist[1]).c_str() + "\n";
        }
        text += "      Vertex " + std::to_string(v) + " - Number " + std::to_string(written) + "\n" + records;
        // Flushing in pieces keeps the buffer from growing with the size of the mesh.
        if (text.size() > 65536) {
            if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) return 0;
            text.clear();
        }
    }
    text += "  ENDINFO\n";
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() ? 1 : 0;
}

namespace {

// The blank-separated words of a line; '(' ',' ')' count as blanks so that a
// record line gives its word and its seven numbers.
std::vector<std::string> splitLine(const C_Str& line, bool record) {
    std::string s = line.c_str();
    if (record)
        for (char& c : s)
            if (c == '(' || c == ')' || c == ',') c = ' ';
    std::istringstream in(s);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Accepts a word only if the number uses it up entirely, so "12x" is refused.
bool toNumber(const std::string& s, double& out) {
    std::istringstream in(s);
    kex::num::ClassicStream classic(in);
    return bool(in >> out) && (in >> std::ws).eof();
}

bool isEndInfo(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    std::string w = words[0];
    // The cast is needed because toupper is undefined for negative char values.
    for (char& c : w) c = char(std::toupper(static_cast<unsigned char>(c)));
    return w == "ENDINFO";
}

}  // namespace

// Replaces the current lists with those in the file. Returns 0 on success, 8 when memory runs out
// and 256 for malformed text, including an ENDINFO that comes before every vertex has been read.
// Vertices are matched by position; the index written in the line is not compared.
int ProjTexMesh::readExtendedInfo(FILE* file, int /*binary*/) {
    const char* where = "ProjTexMesh::readExtendedInfo()";
    std::free(pool);
    pool = nullptr;
    used = capacity = 0;
    if (!createTexCoordList(-1)) return 8;
    const int nv = vertexCount();
    C_Str line;
    // Reads the next line; a line starting with ENDINFO is left for the frame.
    auto next = [&](bool record, std::vector<std::string>& words) {
        const long pos = std::ftell(file);
        if (!readDataLine(file, line)) return false;
        words = splitLine(line, record);
        if (isEndInfo(words)) {
            // Rewinding to the start of the line lets the caller read ENDINFO itself.
            if (pos >= 0) std::fseek(file, pos, SEEK_SET);
            return false;
        }
        return true;
    };
    std::vector<std::string> words;
    for (int v = 0; v < nv; ++v) {
        // "Vertex <i> - Number <n>"
        double n = 0.0;
        // "Vertex 3 - Number 2" splits into five words, which puts the count in words[4].
        if (!next(false, words) || words.size() < 5 || !toNumber(words[4], n)) {
            KexError(4, where, "Read error in texture coordinates of vertex %d", v);
            return 256;
        }
        // Written as a negated range so that NaN fails too; the upper limit keeps the cast to int
        // within range.
        if (!(n >= 0.0 && n <= 1e9)) {
            KexError(4, where, "Bad number %.0f of texture coordinates at vertex %d", n, v);
            return 256;
        }
        const int count = int(n);
        int head = -1;
        for (int k = 0; k < count; ++k) {
            double f[7];
            TexCoordRecord r;
            // A record line such as "PicNo 2 (0.5, 1, 0, 1) 0 0" yields eight words: the label,
            // the picture number, four coordinates and two distances.
            bool ok = next(true, words) && words.size() >= 8;
            for (int j = 0; ok && j < 7; ++j) ok = toNumber(words[size_t(j + 1)], f[j]);
            // The coordinates and distances are kept as floats: a value beyond
            // their range would come back as an infinity no file can hold.
            for (int j = 1; ok && j < 7; ++j) ok = std::isfinite(static_cast<float>(f[j]));
            // The picture number must be an int.
            if (!ok || !truncatedInt(f[0], r.picNo)) {
                KexError(4, where, "Read error in texture coordinates of vertex %d", v);
                return 256;
            }
            for (int j = 0; j < 4; ++j) r.coord[j] = float(f[1 + j]);
            r.dist[0] = float(f[5]);
            r.dist[1] = float(f[6]);
            // The first record goes into the slot reserved for the vertex, later ones to the end
            // of the pool. The head is held as an index because each addition may move the pool.
            if (k == 0) {
                addTexCoordToVertex(v, r);
                head = vertexHead(v);
            } else if (head >= 0 && !addTexCoord(&pool[head], &r)) {
                return 8;
            }
        }
        // For a vertex without records this stores count 0 and its own slot as head, ready for a
        // later addition.
        setVertexList(v, count, head >= 0 ? head : v);
    }
    return 0;
}
