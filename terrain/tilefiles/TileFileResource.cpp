/*
 * Loads height-field tiles by name on worker threads owned by the resource. requestTile wraps a
 * request and a future in a StoreTile and posts it; serviceLoop takes it off the queue and runs
 * its call(), which goes through loadTileOrEmpty to the concrete loadTile and sets the future.
 * open() reads the header before it starts the workers, because loadTile depends on the header
 * values. A failed load arrives as data whose valid flag is false, not as a null pointer. On
 * shutdown the workers end before the state they read is released.
 */
#include "terrain/tilefiles/TileFileResource.h"

#include <QString>

#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "UtilsLib/BlobSourceList.h"
#include "UtilsLib/XML_File.h"
#include "coords/CoordManager.h"
#include "geometry/core/NumberText.h"
#include "terrain/core/ArchiveList.h"
#include "terrain/core/DataPath.h"
#include "terrain/core/TextWords.h"
#include "terrain/files/FileKind.h"
#include "app/mapservices/RemoteTiles.h"
#include "terrain/tileservices/QuadIndex.h"

// Drops only the grids; box, grid size, geometric error and flags stay readable. The data is
// shared between holders of the future, so none of them may still be using a grid.
void HeightfieldData::freePayload() {
    heights.reset();
    derivedHeights.reset();
    normals.reset();
    derivedNormals.reset();
}

// ------------------------------------------------------- method request

namespace {

constexpr unsigned long kStopPriority = 1000;

// One queue entry. The result of call() steers serviceLoop: 1 ends the worker that ran it, 0 lets
// it go on.
class StoreTile : public ACE_Method_Request {
public:
    // A stop request has no resource and no request.
    StoreTile(CTileFileResource* resource, std::unique_ptr<TileFileRequest> request,
              const CTileFileResource::Future& future)
        : ACE_Method_Request(request ? static_cast<unsigned long>(request->priority) : kStopPriority),
          resource_(resource),
          request_(std::move(request)),
          future_(future) {}
    bool isStop() const { return resource_ == nullptr; }
    int call() override {
        if (isStop()) return 1;
        // This is the priority of the queue entry, which serviceLoop may have raised from 0 to 1,
        // not the one stored in the request.
        if (priority() == 0) {
            future_.set(std::make_shared<TileFileData>());  // dropped: valid stays false
        } else {
            future_.set(resource_->loadTileOrEmpty(request_.get()));
        }
        return 0;
    }
    // Answers without reading (the resource is going away).
    void drop() {
        if (!isStop()) future_.set(std::make_shared<TileFileData>());
    }

private:
    // Not owned. The resource has to outlive its queue entries, which is why stopWorkers empties
    // the queue.
    CTileFileResource* resource_;
    std::unique_ptr<TileFileRequest> request_;
    CTileFileResource::Future future_;
};

}  // namespace

// --------------------------------------------------------- base resource

CTileFileResource::CTileFileResource() : workers_([this] { serviceLoop(); }) { CTileFileResource::reset(); }

// Derived destructors call release() themselves, since by this point their members and their
// loadTile are gone and a running worker could no longer use them.
CTileFileResource::~CTileFileResource() { stopWorkers(); }

void CTileFileResource::reset() {
    CFileResource::reset();
    header_ = HeightfieldHeader();
    threads_ = 1;
    priority_ = -15;
    mostPending = 3;
    asyncHeader_ = false;
}

void CTileFileResource::release() {
    stopWorkers();
    CFileResource::release();
}

// The header is read before the workers start, so they see complete header values without a lock.
// The result tells whether the workers started. A threadPriority of INT_MAX keeps the current
// priority, and a threadCount below 1 becomes 1.
bool CTileFileResource::open(const FileOpenRequest& request) {
    asyncHeader_ = request.asynchronousHeader;
    threads_ = std::max(1, request.threadCount);
    if (request.threadPriority != INT_MAX) priority_ = request.threadPriority;
    setFileName(request.fileName);
    readHeader();
    return workers_.start(threads_, priority_);
}

void CTileFileResource::serviceLoop() {
    for (;;) {
        // Counted before the dequeue, so the number includes the request about to be taken.
        const size_t waiting = workers_.queued();
        ACE_Method_Request* request = workers_.queue().dequeue();
        if (!request) {
            workers_.retire();
            return;
        }
        // Spares a priority 0 request while the queue is short. With mostPending at 3, a count of
        // 3 raises it to 1 and it is loaded; a count of 4 leaves it at 0 and call() answers it
        // with empty data.
        if (request->priority() == 0 && waiting <= size_t(std::max(0, mostPending))) request->priority(1);
        const int rc = request->call();
        delete request;
        if (rc == 1) {
            workers_.retire();
            return;
        }
    }
}

void CTileFileResource::stopWorkers() {
    // One stop request per live worker, then wait for every one of them: the
    // state they read is freed only afterwards.
    for (int n = workers_.liveWorkers(); n > 0; --n)
        workers_.queue().enqueue(new StoreTile(nullptr, nullptr, Future()));
    // Must come before the drain below: a worker still running could take entries from the queue
    // between the count and the dequeue.
    workers_.waitForWorkers();
    // Whatever is left gets an empty answer, so that nobody waits forever on its future. The cast
    // relies on the queue holding nothing but StoreTile objects.
    while (workers_.queued() > 0) {
        ACE_Method_Request* request = workers_.queue().dequeue();
        if (!request) break;
        static_cast<StoreTile*>(request)->drop();
        delete request;
    }
}

CTileFileResource::Future CTileFileResource::requestTile(std::unique_ptr<TileFileRequest> request) {
    Future future;
    if (!request) {
        future.set(std::make_shared<TileFileData>());
        return future;
    }
    // A refused post is answered here, otherwise the caller would block on a future that no worker
    // will set.
    if (!workers_.post(new StoreTile(this, std::move(request), future), threads_, priority_))
        future.set(std::make_shared<TileFileData>());
    return future;
}

// The request must not be null. A null result is replaced by a plain TileFileData, which is not a
// HeightfieldData, so check valid or typeId() before casting.
CTileFileResource::Data CTileFileResource::loadTileOrEmpty(const TileFileRequest* request) {
    Data d = request->producesItself() ? request->produce() : loadTile(request);
    return d ? d : std::make_shared<TileFileData>();
}

// ----------------------------------------------------------------- QTHF

namespace {

std::string text(XML_File& xml, const char* name) {
    return xml.readString(QString::fromLatin1(name), QString()).trimmed().toStdString();
}

// Assembles the value from little-endian bytes, independent of host byte order and alignment: 00
// 00 80 3F gives 0x3F800000, which is 1.0.
float floatAt(const uint8_t* p) {
    uint32_t u = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

uint16_t u16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

void CTileFileResource::readHeightfieldHeader(XML_File& xml, HeightfieldHeader& v) {
    const P3D zero(0, 0, 0);
    v.modelBox = BBox3D(xml.readP3D(QStringLiteral("ModelBBoxMin"), zero), xml.readP3D(QStringLiteral("ModelBBoxMax"), zero));
    v.quadtreeBox = BBox3D(xml.readP3D(QStringLiteral("QTBBoxMin"), zero), xml.readP3D(QStringLiteral("QTBBoxMax"), zero));
    v.noHeightValue = xml.readDouble(QStringLiteral("NoHeightValue"), 0.0);
    v.maxQTDepth = xml.readInt(QStringLiteral("MaxQTDepth"), 0);
    // Falls back to maxQTDepth, so that value has to be read first.
    v.realQTDepth = xml.readInt(QStringLiteral("RealQTDepth"), v.maxQTDepth);
    v.coordSystem = coordSystemFromString(xml.readString(QStringLiteral("CoordSystem"), QString()).trimmed());
    v.zone = xml.readInt(QStringLiteral("Zone"), 0);
    // Only the exact word "float" selects 4-byte values; anything else, a missing entry included,
    // means 2-byte integers.
    v.heightsFloat = xml.readString(QStringLiteral("HeightFormat"), QString()).trimmed() == QLatin1String("float");
    v.normalsFloat = xml.readString(QStringLiteral("NormalFormat"), QString()).trimmed() == QLatin1String("float");
}

CHeightfieldTileFileResource::CHeightfieldTileFileResource() { reset(); }
// Releasing here stops the workers while the archives, the lock and this class's loadTile still
// exist.
CHeightfieldTileFileResource::~CHeightfieldTileFileResource() { release(); }

void CHeightfieldTileFileResource::reset() {
    CTileFileResource::reset();
    blobName_.clear();
    configPostfix_.clear();
    heightPostfix_.clear();
    normalPostfix_.clear();
    prefix_.clear();
    folder_.clear();
}

void CHeightfieldTileFileResource::release() {
    // Waits for the workers before the lock is taken. Holding the lock while waiting would
    // deadlock with a worker that needs it in loadTile.
    CTileFileResource::release();
    std::lock_guard guard(archiveLock_);
    archives_.reset();
}

std::string CHeightfieldTileFileResource::toString() const {
    return kex::num::formatC("CHeightfieldTileFileResource %p %s", static_cast<const void*>(this),
                             fileName().c_str());
}

// The caller holds archiveLock_. On failure archives_ becomes null, which loadTile treats as tile
// not available.
bool CHeightfieldTileFileResource::openArchives() {
    auto list = std::make_unique<BlobSourceList>();
    if (!addArchiveList(*list, resolveDataPath(folder_, blobName_))) {
        archives_.reset();
        return false;
    }
    archives_ = std::move(list);
    return true;
}

bool CHeightfieldTileFileResource::readHeader() {
    if (!isReadable()) {
        setError("file '%s' doesn't exist.", fileName().c_str());
        return false;
    }
    folder_ = folderOf(filePath());
    XML_File xml;
    if (xml.openForLoad(QString::fromStdString(filePath()), QStringLiteral("QTHF-File"))) {
        blobName_ = normalizeSeparators(text(xml, "Blobname"));
        configPostfix_ = text(xml, "TileConfigPostfix");
        heightPostfix_ = text(xml, "TileHeightfieldPostfix");
        normalPostfix_ = text(xml, "TileNormalmapPostfix");
        prefix_ = text(xml, "TileFilePrefix");
        readHeightfieldHeader(xml, header_);
        xml.close();
    }
    std::lock_guard guard(archiveLock_);
    return openArchives();
}

// Reads the description first, then the grids asked for. Every early return leaves valid false;
// available turns false only when the description can't be read.
CTileFileResource::Data CHeightfieldTileFileResource::loadTile(const TileFileRequest* request) {
    auto data = std::make_shared<HeightfieldData>();
    if (!request || request->typeId() != 0) return data;
    const auto* hr = static_cast<const HeightfieldFileRequest*>(request);
    // Held until the tile is decoded, so several workers still load tiles of this resource one
    // after the other.
    std::lock_guard guard(archiveLock_);
    // Reading and clearing the mark in one step makes a single worker reopen the archives for it.
    if (reloadMark.exchange(false)) openArchives();
    const std::string& k = hr->tileName;
    std::vector<uint8_t> bytes;
    // With prefix "p", key "021" and postfix ".txt" the entry is "p021_ascii.txt"; the grid
    // entries have no "_ascii" part.
    if (!archives_ || !readWholeEntry(*archives_, prefix_ + k + "_ascii" + configPostfix_, bytes, 1 << 16)) {
        data->available = false;
        return data;
    }
    const std::vector<std::string> w =
        splitWords(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    int columns = 0, rows = 0, empty = 0;
    double values[7];
    // Word order: columns, rows, geometric error, box minimum x y z, box maximum x y z, empty
    // flag.
    bool ok = w.size() >= 10 && kex::num::parseInt(w[0], columns) && kex::num::parseInt(w[1], rows);
    for (int i = 0; ok && i < 7; ++i) ok = kex::num::parseDouble(w[2 + size_t(i)], values[i]);
    ok = ok && kex::num::parseInt(w[9], empty);
    // Sizes come from the file: checked before anything is allocated.
    if (!ok || columns <= 0 || rows <= 0 || int64_t(columns) * rows > kMaxTileCells) return data;
    data->columns = columns;
    data->rows = rows;
    data->geometricError = values[0];
    data->box = BBox3D(P3D(values[1], values[2], values[3]), P3D(values[4], values[5], values[6]));
    data->empty = empty == 1;
    const int64_t cells = int64_t(columns) * rows;

    if (hr->heightsWanted) {
        // The size must match exactly because the loop below indexes without checks. A 33 x 33
        // grid has 1089 cells, so 4356 bytes as floats or 2178 as integers.
        const int64_t expected = cells * bytesPerHeight();
        if (!readWholeEntry(*archives_, prefix_ + k + heightPostfix_, bytes, expected) ||
            int64_t(bytes.size()) != expected)
            return data;
        auto grid = std::make_unique<C2DList<double>>(columns, rows);
        double* out = grid->data();
        for (int64_t i = 0; i < cells; ++i)
            out[i] = header_.heightsFloat ? double(floatAt(&bytes[size_t(i) * 4])) : double(u16At(&bytes[size_t(i) * 2]));
        data->heights = std::move(grid);
    }
    if (hr->normalsWanted) {
        const int normalBytes = bytesPerNormalComponent();
        const int64_t expected = cells * 3 * normalBytes;
        if (!readWholeEntry(*archives_, prefix_ + k + normalPostfix_, bytes, expected) ||
            int64_t(bytes.size()) != expected) {
            // A tile that fails on its normals must not hand out heights alone.
            data->heights.reset();
            return data;
        }
        auto grid = std::make_unique<C2DList<V3D>>(columns, rows);
        V3D* out = grid->data();
        for (int64_t i = 0; i < cells; ++i) {
            double c[3];
            for (int j = 0; j < 3; ++j) {
                const size_t at = size_t(i * 3 + j) * normalBytes;
                // Integer components are stored with an offset of 32768: 32768 means 0, 0 means
                // -32768 and 65535 means 32767. Their scale vanishes in the normalization below.
                c[j] = header_.normalsFloat ? double(floatAt(&bytes[at])) : double(int(u16At(&bytes[at])) - 32768);
            }
            V3D n(c[0], c[1], c[2]);
            const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // A zero vector is kept as it is, which avoids a division by zero.
            if (length > 0) n = V3D(n.x / length, n.y / length, n.z / length);
            out[i] = n;
        }
        data->normals = std::move(grid);
    }
    // Set last, once everything that was asked for is in place.
    data->valid = true;
    return data;
}

// ----------------------------------------------------------------- QTHI

CHeightfieldImageTileFileResource::CHeightfieldImageTileFileResource() { reset(); }
CHeightfieldImageTileFileResource::~CHeightfieldImageTileFileResource() { release(); }

void CHeightfieldImageTileFileResource::reset() {
    CTileFileResource::reset();
    tileFormat_.clear();
    cacheDir_.clear();
    baseUrl_.clear();
}

std::string CHeightfieldImageTileFileResource::toString() const {
    return kex::num::formatC("CHeightfieldImageTileFileResource %p %s", static_cast<const void*>(this),
                             fileName().c_str());
}

bool CHeightfieldImageTileFileResource::readHeader() {
    if (!isReadable()) {
        setError("file '%s' doesn't exist.", fileName().c_str());
        return false;
    }
    XML_File xml;
    if (xml.openForLoad(QString::fromStdString(filePath()), QStringLiteral("QTHI-File"))) {
        tileFormat_ = text(xml, "TileFileFormat");
        readHeightfieldHeader(xml, header_);
        cacheDir_ = text(xml, "CacheDirName");
        baseUrl_ = text(xml, "BaseUrl");
        xml.close();
    }
    connection_ = std::make_unique<RemoteConnection>();
    return true;
}

// Reads no file: the box comes from the key and the header, the grids are constant. A successful
// tile has valid true but available false.
CTileFileResource::Data CHeightfieldImageTileFileResource::loadTile(const TileFileRequest* request) {
    auto data = std::make_shared<HeightfieldData>();
    if (!request || request->typeId() != 0) return data;
    const auto* hr = static_cast<const HeightfieldFileRequest*>(request);
    data->available = false;
    data->geometricError = 0;
    data->columns = data->rows = 33;
    uint64_t index = 0;
    int levels = 0;
    if (!quadIndexFromString(hr->tileName, index, levels)) return data;
    const BBox2D root(P2D(header_.quadtreeBox.min.x, header_.quadtreeBox.min.y),
                      P2D(header_.quadtreeBox.max.x, header_.quadtreeBox.max.y));
    const BBox2D b = quadIndexToBox(index, levels, root);
    data->box = BBox3D(P3D(b.min.x, b.min.y, 0), P3D(b.max.x, b.max.y, 0));
    if (hr->heightsWanted) data->heights = std::make_unique<C2DList<double>>(33, 33, 0.0);
    // Normals point straight up, matching the zero heights.
    if (hr->normalsWanted) data->normals = std::make_unique<C2DList<V3D>>(33, 33, V3D(0, 0, 1));
    data->valid = true;
    return data;
}

// -------------------------------------------------------------- factories

std::unique_ptr<CTileFileResource> createHeightfieldTileResource(const std::string& name) {
    std::unique_ptr<CTileFileResource> r;
    switch (fileKindOf(name)) {
        case kKindQthf: r = createHeightfieldTileFileResource(); break;
        case kKindQthi: r = createHeightfieldImageTileFileResource(); break;
        default: return nullptr;
    }
    // Only the name is set here; open() reads the header and starts the workers.
    r->setFileName(name);
    return r;
}

std::unique_ptr<CTileFileResource> createHeightfieldTileFileResource() {
    return std::make_unique<CHeightfieldTileFileResource>();
}

std::unique_ptr<CTileFileResource> createHeightfieldImageTileFileResource() {
    return std::make_unique<CHeightfieldImageTileFileResource>();
}
