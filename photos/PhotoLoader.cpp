/*
 * Fetches photos and their thumbnails on a worker thread and hands them to the GUI thread. In each
 * cycle the worker first asks for photos, either by the cells of a request grid or page by page,
 * and turns to thumbnails when no request was made. New photos wait in fresh_ under the
 * resultsReady_ flag: while it is set they belong to mergeFresh, otherwise to the worker.
 * Thumbnails come from a folder of cached files or from the service and are left in the photo for
 * drawing. Separate locks cover the areas and flags, the grid, the photo list and the failures,
 * and none of them is held during a download.
 */
#include "photos/PhotoLoader.h"

#include "app/ConfigManager.h"
#include "photos/Locr.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <iterator>
#include <chrono>
#include <cmath>

namespace {

// These endings must cover those that cacheName gives out; trimming and clearing find the files by
// them.
const QStringList kCachePatterns = {QStringLiteral("*.lclocr"), QStringLiteral("*.lcflickr"),
                                    QStringLiteral("*.lcnt")};

// Written with negations so that a box with a NaN edge also counts as empty.
bool emptyBox(const BBox2D& b) { return !(b.min.x <= b.max.x) || !(b.min.y <= b.max.y); }

uint32_t systemTick() {
    using namespace std::chrono;
    static const auto origin = steady_clock::now();
    // Never 0, which means "never loaded".
    return uint32_t(duration_cast<milliseconds>(steady_clock::now() - origin).count()) + 1;
}

int clampedIndex(double value, int count) {
    // With 10 cells, 12.7 gives 9 and -3 gives 0. The comparisons come before the conversion, as
    // converting a double outside int's range is undefined.
    if (!(value > 0.0)) return 0;  // also NaN
    if (value >= double(count - 1)) return count - 1;
    return int(value);
}

}  // namespace

// --- RequestGrid -------------------------------------------------------------

void RequestGrid::setup(const BBox2D& area, int columnCount, int rowCount) {
    // The old cells and their byte count go first, so a refused area leaves an empty grid, which
    // range and cellAt answer with false and -1.
    cells.clear();
    recordBytes = 0;
    gridArea = area;
    columns = std::max(columnCount, 0);
    rows = std::max(rowCount, 0);
    cellWidth = cellHeight = 0.0;
    if (columns == 0 || rows == 0 || emptyBox(area)) {
        columns = rows = 0;
        return;
    }
    cellWidth = (area.max.x - area.min.x) / columns;
    cellHeight = (area.max.y - area.min.y) / rows;
    // Extreme edges can make the difference overflow to infinity, and a tiny area can round to a
    // width of 0; both would spoil the divisions in range and cellAt.
    if (!(cellWidth > 0.0) || !(cellHeight > 0.0) || !std::isfinite(cellWidth) ||
        !std::isfinite(cellHeight)) {
        columns = rows = 0;
        return;
    }
    cells.resize(std::size_t(columns) * std::size_t(rows));
}

bool RequestGrid::range(const BBox2D& area, int& c0, int& c1, int& r0, int& r1) const {
    if (cells.empty() || emptyBox(area)) return false;
    // Computed in doubles and clamped before any conversion.
    auto first = [](double offset, double size, int count) {
        const double v = std::trunc(offset / size);
        return v < 0.0 ? 0 : (v > count ? count : int(v));
    };
    auto last = [](double offset, double size, int count) {
        // Adds one cell after the one holding the far edge. With ten cells of width 1, an area
        // from 2.3 to 4.6 gives cells 2 to 5.
        const double v = std::trunc(offset / size) + 1.0;
        return v > count - 1 ? count - 1 : (v < -1.0 ? -1 : int(v));
    };
    const double dx0 = area.min.x - gridArea.min.x, dx1 = area.max.x - gridArea.min.x;
    const double dy0 = area.min.y - gridArea.min.y, dy1 = area.max.y - gridArea.min.y;
    if (!std::isfinite(dx0) || !std::isfinite(dx1) || !std::isfinite(dy0) || !std::isfinite(dy1))
        return false;
    c0 = first(dx0, cellWidth, columns);
    c1 = last(dx1, cellWidth, columns);
    r0 = first(dy0, cellHeight, rows);
    r1 = last(dy1, cellHeight, rows);
    return c1 >= c0 && r1 >= r0;
}

void RequestGrid::dropRecords(RequestGridCell& cell) {
    uint64_t bytes = 0;
    for (const PhotoRecord& r : cell.records) bytes += estimate(r);
    // The sizes are estimates from string capacities, which may differ from those counted at
    // adding; the minimum keeps the unsigned total from wrapping below 0.
    recordBytes -= std::min(recordBytes, bytes);
    cell.records.clear();
    cell.records.shrink_to_fit();
}

// Picks the cell in the query area that was loaded longest ago. Cells with loadedAt 0 come first,
// and among equals the first one met wins. A result of -1 means there is nothing to ask now. The
// caller must hold the grid's lock, since dirty cells are emptied on the way.
int RequestGrid::cellToLoad(uint32_t now) {
    int c0, c1, r0, r1;
    if (!range(queryArea, c0, c1, r0, r1)) return -1;
    int best = -1;
    for (int c = c0; c <= c1; ++c)
        for (int r = r0; r <= r1; ++r) {
            const int index = c + r * columns;
            RequestGridCell& cell = cells[std::size_t(index)];
            // markDirty just sets the flag; the records are dropped here, once the cell lies in
            // the area being asked for. Clearing failedAt also lifts a running retry pause.
            if (cell.dirty) {
                dropRecords(cell);
                cell.loadedAt = 0;
                cell.morePending = true;
                cell.failedAt = 0;
                cell.dirty = false;
            }
            if (!cell.morePending) continue;
            // A failed cell waits before it is asked again.
            if (cell.failedAt != 0 && now - cell.failedAt < kRetryMs) continue;
            if (best < 0 || cell.loadedAt < cells[std::size_t(best)].loadedAt) best = index;
        }
    return best;
}

void RequestGrid::evict() {
    // Eviction starts at one and a half times the limit: with a limit of 10 MB, above 15 MB. A
    // negative limit counts as 0.
    const uint64_t limit = uint64_t(std::max<int64_t>(byteLimit, 0)) * 3 / 2;
    while (recordBytes > limit) {
        int oldest = -1;
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (!cells[i].records.empty() &&
                (oldest < 0 || cells[i].loadedAt < cells[std::size_t(oldest)].loadedAt))
                oldest = int(i);
        // No cell has records left, so the count must have drifted; setting it to 0 ends the loop.
        if (oldest < 0) {
            recordBytes = 0;
            return;
        }
        RequestGridCell& cell = cells[std::size_t(oldest)];
        dropRecords(cell);
        // Puts the cell back to the state of one never loaded, so it is asked for again when it
        // next lies in the query area.
        cell.loadedAt = 0;
        cell.morePending = true;
        cell.loaded = false;
    }
}

void RequestGrid::gather(std::vector<Photo*>& out) const {
    int c0, c1, r0, r1;
    if (!range(queryArea, c0, c1, r0, r1)) return;
    for (int c = c0; c <= c1; ++c)
        for (int r = r0; r <= r1; ++r)
            for (const PhotoRecord& record : cells[std::size_t(c + r * columns)].records) {
                // Makes a new object for each record, including photos the layer already has;
                // mergeFresh deletes those by their id. The receiver of the list owns the objects.
                auto* photo = new Photo();
                photo->setRecord(record);
                // A photo starts out inactive and would be skipped by drawing and by the thumbnail
                // step.
                photo->setInactive(false);
                out.push_back(photo);
            }
}

int RequestGrid::cellAt(const P2D& lonLat) const {
    if (cells.empty() || !std::isfinite(lonLat.x) || !std::isfinite(lonLat.y)) return -1;
    // A point outside the grid is counted to the nearest border cell.
    const int c = clampedIndex((lonLat.x - gridArea.min.x) / cellWidth, columns);
    const int r = clampedIndex((lonLat.y - gridArea.min.y) / cellHeight, rows);
    return c + r * columns;
}

BBox2D RequestGrid::cellBox(int index) const {
    // Undoes the index c + r * columns: with 10 columns, index 23 is column 3 of row 2.
    const int c = index % columns, r = index / columns;
    return BBox2D(P2D(gridArea.min.x + c * cellWidth, gridArea.min.y + r * cellHeight),
                  P2D(gridArea.min.x + (c + 1) * cellWidth, gridArea.min.y + (r + 1) * cellHeight));
}

uint32_t RequestGrid::estimate(const PhotoRecord& r) {
    return uint32_t(sizeof(PhotoRecord) + r.photoId.capacity() + r.name.capacity() + r.caption.capacity() +
                    r.description.capacity() + r.locationName.capacity() + r.userName.capacity() +
                    r.submitted.capacity() + r.created.capacity() + r.photoUrl.capacity() +
                    r.server.capacity() + r.path.capacity() + r.ext.capacity());
}

void RequestGrid::addRecords(int index, std::vector<PhotoRecord>&& records, int maxPerCell) {
    RequestGridCell& cell = cells[std::size_t(index)];
    for (PhotoRecord& r : records) {
        // Records beyond the cell's limit are dropped, with their bytes uncounted.
        if (cell.records.size() >= std::size_t(std::max(maxPerCell, 0))) break;
        recordBytes += estimate(r);
        cell.records.push_back(std::move(r));
    }
}

// --- PhotoLoader -------------------------------------------------------------

PhotoLoader::PhotoLoader(PhotoClient* client)
    : client_(client ? client : Locr::instance()), clock_(systemTick) {}

PhotoLoader::~PhotoLoader() {
    requestStop();
    // The worker uses the photos and the client, so it has to end before the lists are deleted.
    if (thread_.joinable()) thread_.join();
    for (Photo* p : photos_) delete p;
    for (Photo* p : replaced_) delete p;
    for (Photo* p : fresh_) delete p;
}

void PhotoLoader::start() {
    // A worker told to stop but not yet finished still counts as running, and the call does
    // nothing. The layer calls this at each draw, so the restart follows in a later frame.
    if (running_) return;
    // Needed before the assignment below: assigning to a std::thread that is still joinable
    // terminates the program.
    if (thread_.joinable()) thread_.join();  // a thread that has ended
    stopRequested_ = false;
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void PhotoLoader::run() {
    do {
        const bool worked = runCycle();
        if (stopRequested_) break;
        // A cycle that did something is followed by another after 10 ms at most; an idle one
        // sleeps longer unless woken.
        waitForWork(worked ? 10 : kIdleWaitMs);
    } while (!stopRequested_);
    running_ = false;
}

void PhotoLoader::wake() {
    {
        std::lock_guard guard(wakeLock_);
        // The flag keeps a wake that comes while the worker is busy: its next wait then returns at
        // once.
        woken_ = true;
    }
    wakeUp_.notify_all();
}

void PhotoLoader::waitForWork(uint32_t ms) {
    std::unique_lock guard(wakeLock_);
    wakeUp_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return woken_ || stopRequested_; });
    woken_ = false;
}

void PhotoLoader::requestStop() {
    stopRequested_ = true;
    wake();
}

void PhotoLoader::setFreeTextureSlots(int n) {
    // Called at each draw, so the worker is woken just when the number has changed.
    if (freeTextureSlots_.exchange(n) != n) wake();
}

bool PhotoLoader::runCycle() {
    BBox2D area;
    {
        std::lock_guard guard(stateLock_);
        area = requestedArea_;
    }
    bool queried = false;
    // While results wait for mergeFresh, fresh_ belongs to the GUI thread and no query may touch
    // it. Thumbnails can still load in that time.
    if (!resultsReady_) queried = gridMode_ ? queryGrid(area) : queryPaging(area);
    bool cleared = false;
    if (clearRequested_) {
        deleteCacheFiles();
        clearRequested_ = false;
        cleared = true;
    }
    bool tried = false;
    // A cycle with a request leaves the thumbnails to a later one, so photos and their positions
    // come first.
    if (!queried) tried = loadThumbnails();
    return queried || cleared || tried;
}

bool PhotoLoader::queryGrid(const BBox2D& area) {
    int cell = -1, generation = 0, start = 0;
    BBox2D box;
    const uint32_t now = clock_();
    {
        std::lock_guard guard(gridLock_);
        grid_.queryArea = area;
        cell = grid_.cellToLoad(now);
        if (cell >= 0) {
            // Eviction may empty the very cell just chosen. The start offset is therefore read
            // after it; an earlier reading would skip the photos that were dropped.
            grid_.evict();
            box = grid_.cellBox(cell);
            start = int(grid_.cells[std::size_t(cell)].records.size());
        }
        // The grid's lock is released during the request. The generation tells afterwards whether
        // setRequestGrid has replaced the cells meanwhile, in which case the index no longer fits
        // and the reply is discarded.
        generation = gridGeneration_;
    }
    bool more = false;
    if (cell >= 0) {
        {
            std::lock_guard guard(stateLock_);
            busy_ = true;
        }
        std::vector<PhotoRecord> records;
        const bool ok =
            client_->queryPhotoRecords(box.min.x, box.min.y, box.max.x, box.max.y, pageSize_, start, records);
        // No more than the page asked for, whatever the service sent.
        if (records.size() > std::size_t(pageSize_)) records.resize(std::size_t(pageSize_));
        const int n = int(records.size());
        std::lock_guard guard(gridLock_);
        if (generation == gridGeneration_) {
            RequestGridCell& c = grid_.cells[std::size_t(cell)];
            if (ok) {
                // A full page may have a successor, a short one ends the cell: with a page size of
                // 50, a reply of 37 photos leaves nothing pending.
                c.morePending = n == pageSize_ && n < maxPerCell_ && n != 0;
                c.failedAt = 0;
                grid_.addRecords(cell, std::move(records), maxPerCell_);
            } else {
                // Asked again once the retry time has passed.
                c.morePending = true;
                c.failedAt = clock_();
            }
            // Set after a failure too, so that other pending cells get their turn before this one.
            c.loadedAt = clock_();
            c.loaded = true;
        }
        more = true;
        std::lock_guard state(stateLock_);
        morePending_ = true;
        changed_ = true;
    }
    bool areaChanged;
    {
        std::lock_guard guard(stateLock_);
        areaChanged = areaChanged_;
        more = more || morePending_;
    }
    if (more || areaChanged) {
        {
            std::lock_guard guard(gridLock_);
            // Collects the photos of the whole query area, not just those of the cell loaded now.
            // An area whose cells are already filled is thus served without a request.
            grid_.gather(fresh_);
        }
        std::lock_guard guard(stateLock_);
        resultsReady_ = true;
        busy_ = false;
        areaChanged_ = false;
        morePending_ = false;
    }
    // True just when a cell was asked for; after mere gathering the same cycle goes on to
    // thumbnails.
    return cell >= 0;
}

bool PhotoLoader::queryPaging(const BBox2D& area) {
    int start;
    {
        std::lock_guard guard(stateLock_);
        // Asks nothing when the area is unchanged and its last page was short.
        if (!morePending_ && !areaChanged_) return false;
        busy_ = true;
        start = pageStart_;
    }
    fresh_ = client_->queryPhotos(area.min.x, area.min.y, area.max.x, area.max.y, pageSize_, start);
    while (fresh_.size() > std::size_t(pageSize_)) {  // beyond the page asked for
        delete fresh_.back();
        fresh_.pop_back();
    }
    const bool more = int(fresh_.size()) == pageSize_;
    std::lock_guard guard(stateLock_);
    // An area set meanwhile has restarted the paging from 0 and is asked next.
    const bool sameArea = requestedArea_.min == area.min && requestedArea_.max == area.max;
    if (sameArea) {
        // With a page size of 100 and a start of 200, 100 photos move the start to 300; 60 photos
        // end the paging and put it back to 0.
        pageStart_ = more ? start + pageSize_ : 0;
        areaChanged_ = false;
    }
    morePending_ = more && sameArea;
    // Set after fresh_ is complete, because from here on mergeFresh may take it. The photos are
    // handed over even if the area has changed meanwhile.
    resultsReady_ = true;
    changed_ = true;
    busy_ = false;
    return true;
}

bool PhotoLoader::retryDue(const ThumbnailFailure& failure, uint32_t now) const {
    constexpr int steps = int(std::size(kThumbnailPausesMs));
    const uint32_t since = now - failure.lastTry;
    // After the first failure the first pause applies, after the second the next one, and so on.
    // Tries must be at least 1 here, which holds because loadThumbnails creates an entry and
    // counts it up in one go.
    if (failure.tries <= steps) return since >= kThumbnailPausesMs[failure.tries - 1];
    // Once the pauses are used up, time alone brings no further try: the view must have moved
    // since the last one.
    return failure.view != viewChanges_ && since >= kThumbnailPausesMs[0];
}

int PhotoLoader::thumbnailFailures(const std::string& photoId) const {
    std::lock_guard guard(failureLock_);
    const auto f = thumbnailFailures_.find(photoId);
    return f == thumbnailFailures_.end() ? 0 : f->second.tries;
}

bool PhotoLoader::loadThumbnails() {
    std::vector<Photo*> work;
    {
        std::lock_guard guard(listLock_);
        if (photos_.empty()) return false;
        // Works on a copy, so the list is not locked during downloads. thumbStep_ makes
        // freeReplaced keep replaced photos alive, as the copy may still point to them.
        work = photos_;
        thumbStep_ = true;
    }
    int set = 0;
    bool tried = false;
    for (Photo* photo : work) {
        // Counts successes, so thumbnails that fail do not use up the cycle's share. A stop
        // request is noticed between two photos.
        if (set >= kThumbnailsPerCycle || stopRequested_) break;
        // Asked anew for each photo, as the GUI thread may have removed it or filled the cache
        // since the copy was made.
        if (!photo || photo->isInactive() || photo->textureSlot() != -1 || freeTextureSlots_ <= 0) continue;
        bool visible;
        {
            std::lock_guard guard(stateLock_);
            visible = visibleArea_.contains(P2D(photo->lon, photo->lat));
        }
        if (!visible || photo->hasImage()) continue;
        {
            std::lock_guard guard(failureLock_);
            // Failures are kept by photo id and not in the photo, so they outlast a photo that is
            // removed and later delivered again.
            const auto f = thumbnailFailures_.find(photo->photoId);
            if (f != thumbnailFailures_.end() && !retryDue(f->second, clock_())) continue;
        }
        tried = true;
        const bool ok = loadThumbnail(photo);
        std::lock_guard guard(failureLock_);
        if (ok) {
            ++set;
            // Forgets earlier failures; the pauses start from the first one if the photo fails
            // again later.
            thumbnailFailures_.erase(photo->photoId);
        } else {
            ThumbnailFailure& f = thumbnailFailures_[photo->photoId];
            ++f.tries;
            f.lastTry = clock_();
            f.view = viewChanges_;
        }
    }
    {
        std::lock_guard guard(listLock_);
        // Frees nothing itself: the replaced photos are deleted at the next mergeFresh that finds
        // the flag off.
        thumbStep_ = false;
    }
    if (set > 0) {
        std::lock_guard guard(stateLock_);
        changed_ = true;
    }
    return tried;
}

bool PhotoLoader::loadThumbnail(Photo* photo) {
    const QString file = cacheDir_ + cacheName(photo->photoId, photo->source);
    QDateTime submitted = QDateTime::fromString(QString::fromStdString(photo->submitted),
                                                QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Declares the parsed time to be UTC without shifting it, so it can be compared with the
    // file's time. A cached file older than the submission counts as outdated; without a readable
    // submission time its age is ignored.
    submitted.setTimeSpec(Qt::UTC);
    QByteArray bytes;
    bool hit = false;
    const QFileInfo info(file);
    if (!cacheDir_.isEmpty() && info.isFile() && (!submitted.isValid() || info.lastModified() >= submitted) &&
        info.size() <= Locr::kThumbnailLimit) {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly | QIODevice::ExistingOnly)) {
            bytes = in.readAll();
            hit = !bytes.isEmpty();
            // The read time orders the trim, whatever the file system keeps.
            if (hit) in.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileAccessTime);
        }
    }
    if (!hit) bytes = client_->downloadData(photo->thumbnailPath(), photo->server, Locr::kThumbnailLimit);
    if (bytes.isEmpty()) return false;
    const int w = photo->thumbWidth, h = photo->thumbHeight;
    // A cached thumbnail is only shown; a downloaded one is also kept whole.
    const QImage decoded = hit ? QImage() : QImage::fromData(bytes);
    // Bytes that are no image count as a failure and reach neither the photo nor the cache folder.
    if (!hit && decoded.isNull()) return false;
    QImage thumb = hit ? decodeScaled(bytes, w, h)
                   : decoded.size() == QSize(w, h)
                       ? decoded
                       : decoded.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (thumb.isNull()) return false;
    thumb = thumb.convertToFormat(QImage::Format_RGB888);
    if (thumb.width() != w || thumb.height() != h) return false;
    std::vector<unsigned char> rgb(std::size_t(w) * std::size_t(h) * 3);
    // Copied row by row because QImage pads its rows to multiples of 4 bytes: 50 pixels take 150
    // bytes but a row occupies 152.
    for (int y = 0; y < h; ++y)
        std::copy_n(thumb.constScanLine(y), std::size_t(w) * 3, rgb.begin() + std::ptrdiff_t(y) * w * 3);
    if (!photo->setImage(std::move(rgb), w, h)) return false;
    if (!hit && !cacheDir_.isEmpty()) {
        // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
        // leaves no half file under the cached name. The result does not matter to the caller,
        // whose photo has its thumbnail already.
        QSaveFile out(file);
        QImageWriter writer(&out, "jpeg");
        writer.setQuality(90);
        if (out.open(QIODevice::WriteOnly) && writer.write(decoded) && out.commit()) {
            cacheBytes_ += uint64_t(QFileInfo(file).size());
            trimCache();
        }
    }
    return true;
}

QImage PhotoLoader::decodeScaled(const QByteArray& bytes, int width, int height) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Lets the reader scale while decoding, which for JPEG saves unpacking the full picture. The
    // check below covers a reader that returns another size.
    reader.setScaledSize(QSize(width, height));
    QImage image = reader.read();
    if (!image.isNull() && image.size() != QSize(width, height))
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image;
}

QString PhotoLoader::cacheName(const std::string& photoId, int source) {
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    QString name = QString::fromStdString(photoId);
    // Id 12 of source 1 becomes 12.lclocr. An id such as a/b would name a file in a subfolder, so
    // the 40 hex digits of its SHA-1 hash stand in for it.
    if (!safe.match(name).hasMatch())
        name = QString::fromLatin1(
            QCryptographicHash::hash(QByteArray::fromStdString(photoId), QCryptographicHash::Sha1).toHex());
    const char* ext = source == 1 ? ".lclocr" : source == 2 ? ".lcflickr" : ".lcnt";
    return name + QLatin1String(ext);
}

void PhotoLoader::setCacheDir(const QString& folder) {
    cacheDir_ = folder;
    // File names are simply appended to the folder, so it must end in a slash. An empty folder
    // stays empty and means no caching.
    if (!cacheDir_.isEmpty() && !cacheDir_.endsWith(QLatin1Char('/'))) cacheDir_ += QLatin1Char('/');
    // The byte count belongs to the old folder; the next trimCache counts the new one afresh.
    recountNeeded_ = true;
}

void PhotoLoader::trimCache() {
    const int limit = ConfigManager::instance()->getPhotoLayerCacheSize();
    // A limit of 0 or less turns trimming off.
    if (limit <= 0 || cacheDir_.isEmpty()) return;
    const QDir dir(cacheDir_);
    // The folder is read in full once; after that loadThumbnail adds the size of what it writes,
    // which spares a listing for each new file.
    if (recountNeeded_) {
        if (!dir.exists()) return;
        uint64_t bytes = 0;
        for (const QFileInfo& f : dir.entryInfoList(kCachePatterns, QDir::Files)) bytes += uint64_t(f.size());
        cacheBytes_ = bytes;
        recountNeeded_ = false;
    }
    auto megabytes = [&] { return int64_t(cacheBytes_ / 1048576u); };
    if (megabytes() <= limit) return;
    QFileInfoList files = dir.entryInfoList(kCachePatterns, QDir::Files);
    std::stable_sort(files.begin(), files.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastRead() < b.lastRead(); });
    // The least recently read go first; the most recently read stays.
    const int64_t target = limit * 2 / 3;
    for (qsizetype i = 0; i + 1 < files.size() && megabytes() > target; ++i) {
        const uint64_t size = uint64_t(files[i].size());
        // A file that cannot be removed stays in the count, and the loop moves on to the next one.
        if (QFile::remove(files[i].filePath())) cacheBytes_ -= std::min<uint64_t>(cacheBytes_, size);
    }
}

void PhotoLoader::deleteCacheFiles(const QString& folder) {
    // QDir takes an empty path for the current directory, whose matching files would otherwise be
    // deleted.
    if (folder.isEmpty()) return;
    const QDir dir(folder);
    for (const QFileInfo& f : dir.entryInfoList(kCachePatterns, QDir::Files)) QFile::remove(f.filePath());
}

void PhotoLoader::deleteCacheFiles() {
    deleteCacheFiles(cacheDir_);
    cacheBytes_ = 0;
}

void PhotoLoader::clearCache() {
    if (running_) {
        // With the worker running the deletion is left to it, so that it does not cross with the
        // files the worker reads and writes.
        clearRequested_ = true;
        wake();
    } else {
        deleteCacheFiles();
    }
}

void PhotoLoader::setArea(const BBox2D& lonLat) {
    bool moved;
    {
        std::lock_guard guard(stateLock_);
        // An area inside the requested one needs no new query: zooming in or moving within it
        // changes just the visible area.
        if (!requestedArea_.contains(lonLat)) {
            requestedArea_ = lonLat;
            areaChanged_ = true;
            // A new area is asked from its first photo on.
            pageStart_ = 0;
        }
        moved = !(visibleArea_.min == lonLat.min && visibleArea_.max == lonLat.max);
        visibleArea_ = lonLat;
    }
    if (moved) {
        // retryDue compares this counter to allow further tries for thumbnails whose pauses are
        // used up.
        ++viewChanges_;
        wake();
    }
}

void PhotoLoader::copyAreas(BBox2D& visible, BBox2D& requested) const {
    std::lock_guard guard(stateLock_);
    visible = visibleArea_;
    requested = requestedArea_;
}

bool PhotoLoader::takeChanged() {
    std::lock_guard guard(stateLock_);
    // Read and reset under one lock, so a change reported in between is not lost.
    return std::exchange(changed_, false);
}

void PhotoLoader::freeReplaced() {
    // The caller holds the list's lock, under which loadThumbnails also sets and clears the flag.
    if (thumbStep_) return;
    for (Photo* p : replaced_) delete p;
    replaced_.clear();
}

void PhotoLoader::mergeFresh() {
    if (!resultsReady_) return;
    {
        std::lock_guard guard(stateLock_);
        // In paging mode the flags are set before busy_ is cleared; until then the merge waits for
        // a later call.
        if (!gridMode_ && busy_) return;
    }
    for (Photo* photo : fresh_) {
        // insert reports false for an id that is already in the layer or occurred earlier in the
        // same batch, so the newer copy is deleted.
        if (!knownIds_.insert(photo->photoId).second) {
            delete photo;
            continue;
        }
        std::lock_guard guard(listLock_);
        // A new photo takes the place of a removed one if there is one, so the list does not grow
        // with each change of area.
        auto place = std::find_if(photos_.begin(), photos_.end(), [](Photo* p) { return p->isInactive(); });
        if (place == photos_.end()) {
            photos_.push_back(photo);
        } else {
            // The worker may still hold the old one; it goes once it cannot.
            replaced_.push_back(*place);
            *place = photo;
        }
    }
    fresh_.clear();
    {
        std::lock_guard guard(listLock_);
        freeReplaced();
    }
    // Comes after fresh_ is emptied, because from this moment the worker may fill it again.
    resultsReady_ = false;
    wake();
}

void PhotoLoader::removePhoto(int index) {
    std::lock_guard guard(listLock_);
    if (index < 0 || std::size_t(index) >= photos_.size()) return;
    Photo* photo = photos_[std::size_t(index)];
    // Forgetting the id lets the same photo be accepted again when its area is next queried.
    if (photo->isInactive() || knownIds_.erase(photo->photoId) == 0) return;
    // The object stays in the list as an inactive place until mergeFresh puts another photo there.
    // Its index and those of the others therefore remain valid.
    photo->setInactive(true);
    const int slot = photo->textureSlot();
    photo->setTextureSlot(-1);
    if (slot >= 0 && freeSlot_) freeSlot_(slot);
}

void PhotoLoader::setRequestGrid(const BBox2D& lonLat, int columns, int rows) {
    {
        std::lock_guard guard(gridLock_);
        grid_.setup(lonLat, columns, rows);
        // Raised under the same lock as the new cells, so a request still under way sees both or
        // neither.
        ++gridGeneration_;
    }
    // Set after the grid is ready, so the worker does not turn to an unprepared one.
    gridMode_ = true;
    wake();
}

void PhotoLoader::markDirty(const std::vector<P2D>& lonLat) {
    std::lock_guard guard(gridLock_);
    for (const P2D& p : lonLat) {
        const int cell = grid_.cellAt(p);
        // Nothing is dropped yet; cellToLoad empties the cell and asks for it again once it lies
        // in the query area.
        if (cell >= 0) grid_.cells[std::size_t(cell)].dirty = true;
    }
    wake();
}
